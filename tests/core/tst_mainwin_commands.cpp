// The command table and the rights: pure logic, no widgets, no database.
#include "command_table.h"
#include "mainwin/rights.h"

#include <gtest/gtest.h>

using namespace mes;

namespace {

// Indexes from indexOf, Rights and NumberBoxResult all point into this one table, so they can be
// passed from one to the other.
const CommandTable& table() { return CommandTable::standard(); }

// Returns the first entry whose caption and bar flag both match, or -1. The flag is needed because
// a caption such as 采购入库 stands both in a menu and on the tool bar.
int indexOf(const QString& caption, bool toolBar = false) {
    for (int i = 0; i < table().size(); ++i)
        if (table().at(i).caption == caption && table().at(i).toolBar == toolBar) return i;
    return -1;
}

TEST(RightsText, OnlyPiecesEndedByACommaCount) {
    struct Row {
        const char* text;
        QStringList expected;
    } rows[] = {
        {"401,402", {"401"}},
        {"401,402,", {"401", "402"}},
        {"401, 402,", {"401", " 402"}},  // pieces are not trimmed: " 402" grants nothing
        {"", {}},
        {"100,101,401,", {"100", "101", "401"}},
    };
    for (const Row& r : rows) EXPECT_EQ(parseRights(QString::fromUtf8(r.text)), r.expected) << r.text;
}

TEST(Rights, RevokedCommandsStayRevokedWhenRightsComeBack) {
    Rights rights;
    // Three calls on one object trace the rule. The first lacks 103, so restore is revoked; the
    // second grants it but restore stays revoked; the third drops 102, which revokes backup.
    rights.apply("102,401,", table());
    const int backup = indexOf("数据备份[102]...");
    const int restore = indexOf("数据恢复[103]...");
    const int exit = indexOf("退出");
    ASSERT_GE(backup, 0);
    EXPECT_FALSE(rights.revoked(backup));
    EXPECT_TRUE(rights.revoked(restore));
    EXPECT_FALSE(rights.revoked(exit));  // no number: open to all
    rights.apply("102,103,401,", table());
    EXPECT_TRUE(rights.revoked(restore)) << "a granted right takes effect at the next start";
    // The two queries answer differently on purpose: contains() follows the latest rights text,
    // while revoked() keeps what earlier calls took away.
    EXPECT_TRUE(rights.contains("103"));
    rights.apply("401,", table());
    EXPECT_TRUE(rights.revoked(backup)) << "a removed right takes effect at once";
}

TEST(Rights, NumberlessToolBarButtonsNeedTheirMenuItemsNumber) {
    struct Row {
        const char* caption;
        const char* number;
    } rows[] = {{"采购入库", "604"}, {"销售出库", "605"}, {"质量追溯", "802"}, {"销售追溯", "801"}};
    for (const Row& r : rows) {
        const int i = indexOf(QString::fromUtf8(r.caption), true);
        ASSERT_GE(i, 0) << r.caption;
        EXPECT_TRUE(table().at(i).funcNo.isEmpty()) << "the box never finds " << r.caption;
        // Two separate objects are needed because revocation sticks: if one object had first been
        // given "100,", adding the number later would not bring the button back.
        Rights without, with;
        without.apply("100,", table());
        // The comma ends the piece; without it parseRights would drop the number and the button
        // would be revoked.
        with.apply(QString::fromUtf8(r.number) + ",", table());
        EXPECT_TRUE(without.revoked(i)) << r.caption;
        EXPECT_FALSE(with.revoked(i)) << r.caption;
    }
}

TEST(NumberBox, ResolvesInTableOrder) {
    Rights rights;
    // 102 is left out and gives NoRight. 999 is granted but still ends in NotHeld, so holding a
    // number is not enough to trigger something.
    rights.apply("401,402,403,405,507,701,702,104,999,", table());
    struct Row {
        const char* text;
        NumberBoxResult::Outcome outcome;
        const char* caption;  // of the command triggered
        bool toolBar;
    } rows[] = {
        {"", NumberBoxResult::Empty, "", false},
        {"403", NumberBoxResult::Trigger, "生产排班", true},  // the tool bar button comes first
        {" 403 ", NumberBoxResult::Trigger, "生产排班", true},
        {"402", NumberBoxResult::Trigger, "生产排班[402]...", false},
        {"401", NumberBoxResult::Trigger, "生产排产", true},
        {"104", NumberBoxResult::Trigger, "创建任务数据库[104]...", false},  // hidden items work too
        {"102", NumberBoxResult::NoRight, "", false},
        {"999", NumberBoxResult::NotHeld, "", false},
        {"   ", NumberBoxResult::NoRight, "", false},
    };
    for (const Row& r : rows) {
        // Only a text of no characters is Empty. " 403 " works like "403", but blanks alone end in
        // NoRight, so the test for empty comes before the trimming.
        const NumberBoxResult got = resolveNumberBox(QString::fromUtf8(r.text), rights, table());
        EXPECT_EQ(got.outcome, r.outcome) << '"' << r.text << '"';
        // Index and caption are compared for triggered rows alone; the empty captions of the other
        // rows are fillers.
        if (r.outcome == NumberBoxResult::Trigger) {
            ASSERT_GE(got.index, 0);
            EXPECT_EQ(table().at(got.index).caption, QString::fromUtf8(r.caption)) << r.text;
            EXPECT_EQ(table().at(got.index).toolBar, r.toolBar) << r.text;
        }
    }
}

TEST(CommandTable, MenusAndReportTags) {
    // The list is compared in order, and the ampersands that mark the access keys belong to the
    // captions.
    EXPECT_EQ(table().menus(),
              QStringList({"系统管理(&S)", "基础设置(&Z)", "工艺定义(&R)", "生产管理(&M)", "质量管理(&T)",
                           "ERP接口(&J)", "业务查询(&Q)", "质量分析(&C)", "窗口管理(&W)", "帮助(&H)"}));
    struct Row {
        int tag;
        const char* window;
        OpenStyle style;
    } rows[] = {
        {200, "TfrmRepairComein", OpenStyle::Single}, {201, "TfrmRepairRecord", OpenStyle::Single},
        {202, "TfrmRepairOut", OpenStyle::Single},    {206, "TfrmRepirReport", OpenStyle::Single},
        {203, "TfrmRepairCollect", OpenStyle::KindFront}, {207, "", OpenStyle::Single},
        {219, "TfrmRepairCollect", OpenStyle::KindFront}, {220, "", OpenStyle::Single},
        {226, "TfrmRepairCollect", OpenStyle::KindFront}, {1207, "", OpenStyle::Single},
        {1211, "TfrmRepairCollect", OpenStyle::KindFront}, {1212, "", OpenStyle::Single},
    };
    for (const Row& r : rows) {
        // Tags 203, 219, 226 and 1211 share one window class and are opened as KindFront. Tags
        // such as 207 and 1212 must give an empty name, which means no window.
        const ReportWindow w = reportWindowForTag(r.tag);
        EXPECT_EQ(w.window, QString::fromUtf8(r.window)) << r.tag;
        // Without a window the style has no meaning, so the Single in those rows is not checked.
        if (!w.window.isEmpty()) {
            EXPECT_EQ(w.style, r.style) << r.tag;
        }
    }
    // Every command that can be placed by hand is enabled work, never a hidden one.
    for (const char* caption : {"包装入库...", "采购入库", "成品入库"}) {
        // The default flag picks the menu entry, which matters for 采购入库 because a tool bar button
        // has the same caption.
        const int i = indexOf(QString::fromUtf8(caption));
        ASSERT_GE(i, 0) << caption;
        EXPECT_EQ(table().at(i).placement, Placement::NotPlaced) << caption;
    }
    EXPECT_EQ(table().at(indexOf("包装入库...")).shortcut, "Ctrl+G");
}

}  // namespace
