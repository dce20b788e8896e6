// The main window's "打印条码" item: disabled until the barcode windows are
// registered, enabled after.
#include "barcode_windows.h"
#include "dm_public.h"
#include "command_table.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>

namespace {

bool crtCodeItemEnabled() {
    QTemporaryDir home;
    mes::TdmPublic dm(home.path());
    mes::TfrmMain main(dm);
    const mes::CommandTable& table = mes::CommandTable::standard();
    const int item = table.findByCaption(u"打印条码[405]..."_qs);
    EXPECT_GE(item, 0);
    QAction* a = main.menuAction(item);
    EXPECT_NE(a, nullptr);
    return a && a->isEnabled();
}

TEST(BarcodeWindows, PrintBarcodeItemEnabledOnceRegistered) {
    mes::unregisterWindow(u"TfrmCrtCode"_qs);
    EXPECT_FALSE(crtCodeItemEnabled());
    mes::production::registerBarcodeWindows();
    ASSERT_NE(mes::windowFactory(u"TfrmCrtCode"_qs), nullptr);
    EXPECT_TRUE(crtCodeItemEnabled());
    // Without a connected data module there is no window to open.
    QTemporaryDir home;
    mes::TdmPublic dm(home.path());
    mes::TfrmMain main(dm);
    mes::setDmPublic(nullptr);
    EXPECT_EQ(mes::windowFactory(u"TfrmCrtCode"_qs)->create(main, 0), nullptr);
    mes::unregisterWindow(u"TfrmCrtCode"_qs);
}

}  // namespace
