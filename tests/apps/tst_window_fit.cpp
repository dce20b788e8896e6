// Every working window of the office program, opened through its command in
// the real main window at the size of the smallest screen it is made for
// (1024 x 768), on each engine over the demo factory: each opens maximised
// in the MDI area, fits it, and shows every command of its tool bars (none
// behind the bar's "»").
#include "demo_data.h"
#include "dialog_capture.h"
#include "office_home.h"
#include "dialogs.h"
#include "dm_public.h"
#include "command_table.h"
#include "mainwin/core_windows.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "office_windows.h"
#include "password.h"
#include "qt_print.h"
#include "session.h"
#include "sql.h"
#include "test_db.h"
#include "window_context.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace mes;

namespace {

// The commands of BAR that stand behind its extension button.
QStringList hiddenCommands(QToolBar* bar) {
    // The result holds the texts of the actions, so a failed comparison with an empty list prints
    // the commands that do not fit.
    QStringList out;
    for (QAction* a : bar->actions()) {
        // Separators and actions switched off by the window have no button to press, so they
        // cannot count as lost.
        if (!a->isVisible() || a->isSeparator()) continue;
        QWidget* w = bar->widgetForAction(a);
        // A button counts as hidden when the bar made no widget for the action, when the widget is
        // not shown, or when any part of it lies outside the bar: contains() wants the whole
        // rectangle inside. Both rectangles are in the bar's own coordinates.
        if (!w || !w->isVisible() || !bar->rect().contains(w->geometry())) out << a->text();
    }
    return out;
}

// Runs once per database engine. Dialogs raised while windows open are answered with Rejected, and
// their texts are kept so that a window that fails to open can be explained.
class WindowFit : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        capture.onDialog([](QDialog&) { return int(QDialog::Rejected); });
    }
    // The login hook outlives the fixture, so it is emptied here; otherwise a later test would log
    // in with this test's administrator ID.
    void TearDown() override { mainWindowHooks().login = {}; }
    test::TestDatabase t{GetParam()};
    test::DialogCapture capture;
    // Bound to a member of capture, so it has to stay declared after it: members are initialised
    // in the order of declaration.
    QStringList& shown = capture.texts;
};

TEST_P(WindowFit, EveryWorkingWindowOpensMaximisedAndShowsAllItsCommands) {
    QTemporaryDir office;
    test::makeOfficeHome(office.path(), t.settings());
    // An ASSERT inside a helper leaves only the helper, so the test has to ask for itself whether
    // the home folder was made.
    ASSERT_FALSE(HasFatalFailure());
    TdmPublic dm(office.path());
    // The global pointer refers to a local object and is reset at the end of the test, before dm
    // goes out of scope.
    setDmPublic(&dm);
    ASSERT_TRUE(dm.DataModuleCreate());
    db::seedDemoFactory(*dm.acnDB(), hashPassword(QStringLiteral("admin123")));
    registerCoreWindows();
    registerOfficeWindows();
    const QString adminId =
        db::scalar(t.db(), QStringLiteral("SELECT ID FROM tabPower WHERE Acct = 'Admin'")).toString();
    // Stands in for the login: it fills the session with the seeded administrator and reports
    // success. It is set before FormCreate and holds the ID by value.
    mainWindowHooks().login = [adminId](TdmPublic&, QWidget*) {
        session().CurUser = QStringLiteral("Admin");
        session().CurUserID = adminId;
        return true;
    };
    auto main = std::make_unique<TfrmMain>(dm);
    ASSERT_TRUE(main->FormCreate());
    main->resize(1024, 768);
    main->show();
    // Lets the pending show and layout events run, so that the MDI area has its real size before
    // anything is measured.
    QApplication::processEvents();

    int opened = 0;
    const CommandTable& table = main->commands();
    for (int i = 0; i < table.size(); ++i) {
        const Command& c = table.at(i);
        if (c.action != CommandAction::Window && c.action != CommandAction::SchedulingList) continue;
        if (c.placement == Placement::Hidden) continue;  // the same windows as shown commands
        const WindowFactory* f = windowFactory(c.window);
        // Skips a command whose window has no factory, whose factory cannot create, or whose
        // factory does not know the kind given in the command's argument.
        if (!f || !f->create || (f->hasKind && !f->hasKind(c.arg))) continue;
        SCOPED_TRACE(c.caption.toStdString());
        main->CloseAllChildren();
        // processEvents() does not handle deletions asked for with deleteLater(), so they are sent
        // by hand. Without this the previous window could still stand in the sub-window list read
        // below.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        shown.clear();
        main->trigger(i);
        QApplication::processEvents();
        const QList<QMdiSubWindow*> subs = main->mdiArea()->subWindowList();
        if (subs.isEmpty()) {
            ADD_FAILURE() << "no window: " << shown.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        QMdiSubWindow* sub = subs.last();
        ++opened;
        QWidget* w = sub->widget();
        EXPECT_TRUE(sub->isMaximized());
        const QSize area = main->mdiArea()->viewport()->size();
        // Takes the larger value of each dimension: a hint of 900 x 700 and a set minimum of 1000
        // x 600 need 1000 x 700.
        const QSize need = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_LE(need.width(), area.width()) << "wider than the main window";
        EXPECT_LE(need.height(), area.height()) << "higher than the main window";
        for (QToolBar* bar : w->findChildren<QToolBar*>()) {
            // isVisibleTo leaves out bars hidden inside the window, such as those on a tab that is
            // not in front.
            if (!bar->isVisibleTo(w)) continue;
            EXPECT_EQ(hiddenCommands(bar), QStringList()) << "behind the tool bar's extension";
        }
    }
    // Guards the loop itself: if nearly all commands were skipped, no check above would fail, so
    // at least 41 windows must have opened.
    EXPECT_GT(opened, 40);
    main->CloseAllChildren();
    // The main window was built on dm, so it is destroyed while dm and the global pointer to it
    // are still there.
    main.reset();
    setDmPublic(nullptr);
}

MES_INSTANTIATE_ENGINES(WindowFit);

}  // namespace
