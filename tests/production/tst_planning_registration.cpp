// The planning windows are in the window catalogue under the classes the
// main window's commands name, so their menu items are enabled.
#include "command_table.h"
#include "mainwin/window_catalogue.h"
#include "planning_windows.h"

#include <gtest/gtest.h>

using namespace mes;

TEST(PlanningRegistration, CommandsFindTheirWindows) {
    production::registerPlanningWindows();
    const QStringList numbers{QStringLiteral("101"), QStringLiteral("301"), QStringLiteral("304"), QStringLiteral("308"),
                              QStringLiteral("401"), QStringLiteral("402")};
    const CommandTable& table = CommandTable::standard();
    for (const QString& no : numbers) {
        const int i = table.findByNumber(no);
        ASSERT_GE(i, 0) << no.toStdString();
        const WindowFactory* f = windowFactory(table.at(i).window);
        ASSERT_NE(f, nullptr) << no.toStdString();
        EXPECT_TRUE(f->create || f->runModal) << no.toStdString();
    }
    EXPECT_TRUE(windowFactory(QStringLiteral("TfrmDBTabw"))->reload);
}
