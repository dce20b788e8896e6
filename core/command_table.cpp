/*
 * Builds the fixed list of the program's commands and answers lookups in it. standardRows()
 * appends the rows through the Rows helpers, which fill in the action, window and argument that
 * rows of one sort have in common, and standard() keeps the result for the whole run. The order of
 * the rows is part of the data: both lookups return the index of the first match, and menus()
 * lists the top menus as they first appear.
 */
#include "command_table.h"

namespace mes {
namespace {

// The caption of each top menu is kept in one place because menus() tells menus apart by this text
// alone; a second spelling would come out as a further menu.
const QString kSys = QStringLiteral("系统管理(&S)");
const QString kBase = QStringLiteral("基础设置(&Z)");
const QString kRoute = QStringLiteral("工艺定义(&R)");
const QString kProd = QStringLiteral("生产管理(&M)");
const QString kQual = QStringLiteral("质量管理(&T)");
const QString kErp = QStringLiteral("ERP接口(&J)");
const QString kQuery = QStringLiteral("业务查询(&Q)");
const QString kAnalysis = QStringLiteral("质量分析(&C)");
const QString kWin = QStringLiteral("窗口管理(&W)");
const QString kHelp = QStringLiteral("帮助(&H)");

// Short names for the placement column of the rows. The lookups do not test the placement, so a
// hidden command is still found by its number.
constexpr Placement Y = Placement::Shown;
constexpr Placement H = Placement::Hidden;
constexpr Placement N = Placement::NotPlaced;

// Builds the rows; each helper appends one command.
class Rows {
public:
    std::vector<Command> out;

    // The returned reference points into the vector and holds only until the next row is added,
    // since growing may move the rows. Use it at once, as the rows that set rightNo or shortcut
    // do.
    Command& add(QStringList path, const QString& caption, const QString& no, int tag, Placement p,
                 CommandAction action, const QString& window = {}, OpenStyle style = OpenStyle::Single,
                 int arg = 0) {
        Command c;
        c.menuPath = std::move(path);
        c.caption = caption;
        c.funcNo = no;
        // The right asked for is the function number itself unless the row changes it afterwards;
        // a row without a number starts with an empty right.
        c.rightNo = no;
        c.tag = tag;
        c.placement = p;
        c.action = action;
        c.window = window;
        c.style = style;
        c.arg = arg;
        out.push_back(std::move(c));
        return out.back();
    }
    // A window that needs no argument: the tag is stored, but arg stays 0.
    Command& win(QStringList path, const QString& caption, const QString& no, int tag, Placement p,
                 const QString& window) {
        return add(std::move(path), caption, no, tag, p, CommandAction::Window, window);
    }
    // For windows that serve several commands: the tag is passed on as arg as well, so rows naming
    // the same window differ by it.
    Command& kind(QStringList path, const QString& caption, const QString& no, int tag, Placement p,
                  const QString& window, OpenStyle style) {
        return add(std::move(path), caption, no, tag, p, CommandAction::Window, window, style, tag);
    }
    // The tags count the code categories from 1 and the store counts them from 0, so tag 26 gives
    // arg 25, 不合格品描述定义.
    Command& codes(QStringList path, const QString& caption, const QString& no, int tag, Placement p) {
        return add(std::move(path), caption, no, tag, p, CommandAction::Modal, QStringLiteral("TfrmCode"),
                   OpenStyle::Single, tag - 1);
    }
    // All scheduling lists use one window and differ by the tag, which goes into arg: 0 for 401,
    // 81 for 501 and 1 for 703.
    Command& sched(QStringList path, const QString& caption, const QString& no, int tag, Placement p) {
        return add(std::move(path), caption, no, tag, p, CommandAction::SchedulingList,
                   QStringLiteral("TfrmDBTabw"), OpenStyle::KindReload, tag);
    }
    // The window, its style and its kind come from the tag through reportWindowForTag(). A tag
    // unknown there still gives a row, with the action None, so its number and caption can be
    // found.
    Command& report(QStringList path, const QString& caption, const QString& no, int tag, Placement p) {
        const ReportWindow r = reportWindowForTag(tag);
        if (r.window.isEmpty()) return add(std::move(path), caption, no, tag, p, CommandAction::None);
        return add(std::move(path), caption, no, tag, p, CommandAction::Window, r.window, r.style, r.kind);
    }
    // A tool bar row has no menu path, so menus() passes over it, and its placement is fixed as
    // Shown.
    Command& bar(const QString& caption, const QString& no, int tag, CommandAction action,
                 const QString& window = {}, OpenStyle style = OpenStyle::Single, int arg = 0) {
        Command& c = add({}, caption, no, tag, Y, action, window, style, arg);
        c.toolBar = true;
        return c;
    }
};

// Rows are added in lookup order. Moving one can change which command a number or caption finds
// when another row shares it.
std::vector<Command> standardRows() {
    Rows r;
    using A = CommandAction;
    using S = OpenStyle;
    const QString dbTab = QStringLiteral("TfrmDBTab");
    const QString grids = QStringLiteral("TfrmAddMaterialGrid");
    const QString collect = QStringLiteral("TfrmRepairCollect");
    const QString passRate = QStringLiteral("TfrmCollectOpen");

    // The tool bar. Its buttons come before the menu items in the lookup
    // order, 生产排班 ahead of 生产上料, so that 403 in the number box opens
    // the shift scheduling. The numberless buttons check the number of the
    // menu item whose window they open.
    r.bar(QStringLiteral("生产排班"), QStringLiteral("403"), 3, A::Window, QStringLiteral("TfrmSetWrkGrp"));
    // Action, window, style and arg equal those of menu item 401, so button and menu item ask for
    // the same list.
    r.bar(QStringLiteral("生产排产"), QStringLiteral("401"), 0, A::SchedulingList, QStringLiteral("TfrmDBTabw"),
          S::KindReload, 0);
    r.bar(QStringLiteral("生产上料"), QStringLiteral("403"), 0, A::Window, QStringLiteral("TfrmAddMaterial"));
    r.bar(QStringLiteral("打印条码"), QStringLiteral("405"), 0, A::Window, QStringLiteral("TfrmCrtCode"));
    r.bar(QStringLiteral("在制品查询"), QStringLiteral("701"), 0, A::Window, QStringLiteral("TfrmDoingWrk"));
    r.bar(QStringLiteral("随工单查询"), QStringLiteral("702"), 3, A::Window, QStringLiteral("TfrmWorkStep"));
    r.bar(QStringLiteral("生产维修"), QStringLiteral("507"), 0, A::Window, QStringLiteral("TfrmpRepairRecord"));
    // funcNo stays empty and only the right is set, so 604 typed as a number finds the menu item
    // 采购入库单 further down and not this button.
    r.bar(QStringLiteral("采购入库"), {}, 604, A::Window, QStringLiteral("TfrmInStore")).rightNo = QStringLiteral("604");
    r.bar(QStringLiteral("销售出库"), {}, 605, A::Window, QStringLiteral("TfrmOutStore")).rightNo = QStringLiteral("605");
    r.bar(QStringLiteral("质量追溯"), {}, 0, A::Window, QStringLiteral("TfrmQuality")).rightNo = QStringLiteral("802");
    r.bar(QStringLiteral("销售追溯"), {}, 0, A::Window, QStringLiteral("TfrmCodeSelect")).rightNo = QStringLiteral("801");
    r.bar(QStringLiteral("退出"), {}, 0, A::CloseMain);

    const QStringList sys{kSys};
    r.add(sys, QStringLiteral("初始设定[101]..."), QStringLiteral("101"), 0, Y, A::StationSetup, QStringLiteral("TfrminiSet"));
    // The rows with the action SystemFunction differ by their tag: 1 here, 2 for 103 and 3 for
    // 106. Their arg is 0 in each case.
    r.add(sys, QStringLiteral("数据备份[102]..."), QStringLiteral("102"), 1, Y, A::SystemFunction);
    r.add(sys, QStringLiteral("数据恢复[103]..."), QStringLiteral("103"), 2, Y, A::SystemFunction);
    r.add(sys, QStringLiteral("创建任务数据库[104]..."), QStringLiteral("104"), 0, H, A::RebuildTaskTable);
    r.add(sys, QStringLiteral("用户管理[100]..."), QStringLiteral("100"), 0, Y, A::UserManagement, QStringLiteral("TfrmUserSetup"));
    r.add(sys, QStringLiteral("修改密码[106]..."), QStringLiteral("106"), 3, Y, A::SystemFunction, QStringLiteral("TfrmPwd"));
    r.win(sys, QStringLiteral("发布公告[107]..."), QStringLiteral("107"), 1007, Y, QStringLiteral("TfrmSendmessage"));
    r.add(sys, QStringLiteral("查看公告[108]..."), QStringLiteral("108"), 0, Y, A::NoticeBoard, QStringLiteral("Tfrmboard"));
    r.add(sys, QStringLiteral("ERP接口"), QStringLiteral("109"), 0, H, A::None);
    r.add(sys, QStringLiteral("LED输出"), QStringLiteral("110"), 0, H, A::Modal, QStringLiteral("TfrmLED"));
    r.add(sys, QStringLiteral("退出"), {}, 0, Y, A::CloseMain);

    const QStringList cat{kBase, QStringLiteral("类别定义")};
    // These rows have neither a number nor a right and are hidden; of the lookups here, only the
    // one by caption reaches them.
    r.codes(cat, QStringLiteral("供应商类型定义..."), {}, 2, H);
    r.codes(cat, QStringLiteral("入库类别定义..."), {}, 21, H);
    r.codes(cat, QStringLiteral("出库类别定义..."), {}, 20, H);
    r.codes(cat, QStringLiteral("生产方式..."), {}, 22, H);
    r.codes(cat, QStringLiteral("物料类别"), {}, 28, H);
    r.codes(cat, QStringLiteral("采购类别"), {}, 23, H);
    r.codes(cat, QStringLiteral("销售类别..."), {}, 24, H);
    const QStringList base{kBase};
    r.add(base, QStringLiteral("车间人事管理[201]..."), QStringLiteral("201"), 0, Y, A::Window, QStringLiteral("TfrmManager"),
          S::Single, 0);
    r.win(base, QStringLiteral("商品资料表[202]..."), QStringLiteral("202"), 231, Y, QStringLiteral("TFrm_Product"));
    r.win(base, QStringLiteral("客户资料表..."), QStringLiteral("203"), 0, H, QStringLiteral("TFrm_client"));
    // The tag decides what this shared window is opened for, here 8; the other rows naming it pass
    // tags such as 11, 19 and 20.
    r.kind(base, QStringLiteral("往来单位资料表[204]"), QStringLiteral("204"), 8, Y, dbTab, S::KindReload);
    r.codes(base, QStringLiteral("不合格品描述定义[205]..."), QStringLiteral("205"), 26, Y);
    r.codes(base, QStringLiteral("不合格品处理意见定义[206]..."), QStringLiteral("206"), 27, Y);
    const QStringList repairBase{kBase, QStringLiteral("维修基础信息定义")};
    r.codes(repairBase, QStringLiteral("维修工位定义[207]..."), QStringLiteral("207"), 11, H);
    r.codes(repairBase, QStringLiteral("不合格项定义[208]..."), QStringLiteral("208"), 13, H);
    r.codes(repairBase, QStringLiteral("焊接缺陷工位定义[209]..."), QStringLiteral("209"), 15, Y);
    r.codes(repairBase, QStringLiteral("焊接缺陷工艺定义[210]..."), QStringLiteral("210"), 16, Y);
    r.codes(repairBase, QStringLiteral("焊接责任归属定义[211]..."), QStringLiteral("211"), 17, Y);

    const QStringList route{kRoute};
    r.kind(route, QStringLiteral("生产流水线定义[301]..."), QStringLiteral("301"), 0, Y, QStringLiteral("TfrmDBGrid"), S::KindFront);
    r.kind(route, QStringLiteral("生产工位定义[302]..."), QStringLiteral("302"), 11, Y, dbTab, S::KindReload);
    r.kind(route, QStringLiteral("工位功能参数定义[303]..."), QStringLiteral("303"), 20, Y, dbTab, S::KindReload);
    r.win(route, QStringLiteral("产品工艺文件定义[304]..."), QStringLiteral("304"), 0, Y, QStringLiteral("TfrmProFile"));
    r.kind(route, QStringLiteral("生产工艺路线定义[305]..."), QStringLiteral("305"), 19, Y, dbTab, S::KindReload);
    r.add(route, QStringLiteral("工艺文件审核"), QStringLiteral("306"), 0, H, A::None);
    r.add(route, QStringLiteral("工艺文件归档"), QStringLiteral("307"), 0, H, A::None);
    r.win(route, QStringLiteral("停用的工艺文件[308]..."), QStringLiteral("308"), 0, Y, QStringLiteral("TfrmDelProFile"));

    const QStringList prod{kProd};
    r.sched(prod, QStringLiteral("生产排产[401]..."), QStringLiteral("401"), 0, Y);
    r.win(prod, QStringLiteral("生产排班[402]..."), QStringLiteral("402"), 3, Y, QStringLiteral("TfrmSetWrkGrp"));
    r.win(prod, QStringLiteral("生产上料[403]..."), QStringLiteral("403"), 0, Y, QStringLiteral("TfrmAddMaterial"));
    // Five rows share this window and differ by arg: 3 for 404, 2 for 409, 0 for 410, 4 for 411
    // and 1 for 412. The numbers do not follow the order of the menu.
    r.kind(prod, QStringLiteral("生产退料[404]..."), QStringLiteral("404"), 3, Y, grids, S::KindFront);
    r.win(prod, QStringLiteral("打印条码[405]..."), QStringLiteral("405"), 0, Y, QStringLiteral("TfrmCrtCode"));
    // This names the same window that reportWindowForTag() gives for most report tags, but with
    // the style KindReload where the reports get KindFront. 227 is not among the tags known there,
    // so through report() row 407 would get the action None.
    r.kind(prod, QStringLiteral("登记条码[406]..."), QStringLiteral("406"), 218, Y, collect, S::KindReload);
    r.kind(prod, QStringLiteral("重打条码[407]..."), QStringLiteral("407"), 227, Y, collect, S::KindReload);
    r.add(prod, QStringLiteral("设备管理"), {}, 0, H, A::None);
    r.kind(prod, QStringLiteral("生产排班一览表[409]..."), QStringLiteral("409"), 2, Y, grids, S::KindFront);
    r.kind(prod, QStringLiteral("生产上料一览表[410]..."), QStringLiteral("410"), 0, Y, grids, S::KindFront);
    r.kind(prod, QStringLiteral("工位物料批次一览表[411]..."), QStringLiteral("411"), 4, Y, grids, S::KindFront);
    r.kind(prod, QStringLiteral("工位物料库存表[412]..."), QStringLiteral("412"), 1, Y, grids, S::KindFront);

    const QStringList qual{kQual};
    const QStringList trace{kQual, QStringLiteral("产品追溯维护")};
    const QStringList prodRepair{kQual, QStringLiteral("生产维修")};
    const QStringList afterSales{kQual, QStringLiteral("售后维修")};
    r.sched(qual, QStringLiteral("不合格品单[501]..."), QStringLiteral("501"), 81, Y);
    r.win(trace, QStringLiteral("增加子条码[502]..."), QStringLiteral("502"), 0, Y, QStringLiteral("TfrmCodeBring1"));
    // Both replacement rows run the same modal window with tag 0, so only arg tells them apart: 3
    // for 503 and 2 for 504.
    r.add(trace, QStringLiteral("成品条码替换[503]..."), QStringLiteral("503"), 0, Y, A::Modal, QStringLiteral("TfrmRepairEdit"),
          S::Single, 3);
    r.add(trace, QStringLiteral("非成品条码替换[504]..."), QStringLiteral("504"), 0, Y, A::Modal, QStringLiteral("TfrmRepairEdit"),
          S::Single, 2);
    // Tag 1208 is not 208: each has its own place in reportWindowForTag(), and the full number is
    // passed on as the kind.
    r.report(trace, QStringLiteral("成品条码替换一览表[505]..."), QStringLiteral("505"), 1208, Y);
    r.report(trace, QStringLiteral("非成品条码替换一览表[506]..."), QStringLiteral("506"), 1206, Y);
    // Tag 201 also stands on 509 and 512. The helper decides what it means: here only the window
    // name counts, in report() the tag picks the window, and in kind() it becomes the argument.
    r.win(prodRepair, QStringLiteral("生产维修记录[507]..."), QStringLiteral("507"), 201, Y, QStringLiteral("TfrmpRepairRecord"));
    r.kind(prodRepair, QStringLiteral("生产维修记录一览表[515]..."), QStringLiteral("515"), 515, Y, collect, S::KindReload);
    // Tags 200, 201 and 202 lead to a window of their own each, opened as Single with kind 0.
    r.report(afterSales, QStringLiteral("售后维修入库单[508]..."), QStringLiteral("508"), 200, Y);
    r.report(afterSales, QStringLiteral("售后维修记录单[509]..."), QStringLiteral("509"), 201, Y);
    r.report(afterSales, QStringLiteral("售后维修出库单[510]..."), QStringLiteral("510"), 202, Y);
    r.kind(afterSales, QStringLiteral("售后维修入库单流水[511]..."), QStringLiteral("511"), 222, Y, dbTab, S::KindReload);
    r.kind(afterSales, QStringLiteral("售后维修记录单流水[512]..."), QStringLiteral("512"), 201, Y, dbTab, S::KindReload);
    r.kind(afterSales, QStringLiteral("售后维修出库单流水[513]..."), QStringLiteral("513"), 223, Y, dbTab, S::KindReload);
    r.report(afterSales, QStringLiteral("维修库库存一览表[514]..."), QStringLiteral("514"), 1210, Y);
    r.report(qual, QStringLiteral("维修月统计"), QStringLiteral("5330"), 206, H);

    const QStringList erpBase{kErp, QStringLiteral("更新基础资料")};
    const QStringList erp{kErp};
    // The three import rows name no window and all have tag 0, so arg alone separates them: 0, 1
    // and 3, with 2 unused.
    r.add(erpBase, QStringLiteral("更新商品资料[601]..."), QStringLiteral("601"), 0, Y, A::ErpImport, {}, S::Single, 0);
    r.add(erpBase, QStringLiteral("更新往来单位资料[602].."), QStringLiteral("602"), 0, Y, A::ErpImport, {}, S::Single, 1);
    r.add(erpBase, QStringLiteral("更新全部基础资料603]..."), QStringLiteral("603"), 0, Y, A::ErpImport, {}, S::Single, 3);
    r.win(erp, QStringLiteral("采购入库单[604]..."), QStringLiteral("604"), 0, Y, QStringLiteral("TfrmInStore"));
    r.win(erp, QStringLiteral("销售出库单[605]..."), QStringLiteral("605"), 0, Y, QStringLiteral("TfrmOutStore"));
    r.kind(erp, QStringLiteral("采购入库单明细表[606]..."), QStringLiteral("606"), 0, Y, collect, S::KindReload);
    r.kind(erp, QStringLiteral("销售出库单明细表[607]..."), QStringLiteral("607"), 1, Y, collect, S::KindReload);

    const QStringList query{kQuery};
    r.win(query, QStringLiteral("在制品查询[701]..."), QStringLiteral("701"), 1, Y, QStringLiteral("TfrmDoingWrk"));
    r.win(query, QStringLiteral("随工单查询[702]..."), QStringLiteral("702"), 6, Y, QStringLiteral("TfrmWorkStep"));
    r.sched(query, QStringLiteral("生产状态查询[703]..."), QStringLiteral("703"), 1, H);
    r.kind(query, QStringLiteral("随工单流水[704]...."), QStringLiteral("704"), 78, Y, dbTab, S::KindReload);
    // Tag 219 comes again at 80016, hidden; both rows open the same window with the same kind and
    // differ only in number, caption, right and placement.
    r.report(query, QStringLiteral("生产工位汇总[705]..."), QStringLiteral("705"), 219, Y);
    r.report(query, QStringLiteral("随工单一览表[706]..."), QStringLiteral("706"), 212, Y);
    r.kind(query, QStringLiteral("入库产品一览表[707]..."), QStringLiteral("707"), 18, Y, dbTab, S::KindReload);

    const QStringList ana{kAnalysis};
    r.win(ana, QStringLiteral("产品销售追溯[801]..."), QStringLiteral("801"), 0, Y, QStringLiteral("TfrmCodeSelect"));
    r.win(ana, QStringLiteral("产品质量追溯[802]..."), QStringLiteral("802"), 0, Y, QStringLiteral("TfrmQuality"));
    // The hidden rate rows share one window and pass 301 to 305 as arg; 80010 further down adds
    // 300.
    r.kind(ana, QStringLiteral("整机检验统计..."), QStringLiteral("80003"), 301, H, passRate, S::KindReload);
    r.kind(ana, QStringLiteral("过程检合格率统计(整机)"), QStringLiteral("80004"), 302, H, passRate, S::KindReload);
    r.kind(ana, QStringLiteral("过程检合格率统计(组件)"), QStringLiteral("80005"), 303, H, passRate, S::KindReload);
    r.kind(ana, QStringLiteral("初调合格率统计"), QStringLiteral("80006"), 304, H, passRate, S::KindReload);
    r.kind(ana, QStringLiteral("老化合格率统计"), QStringLiteral("80007"), 305, H, passRate, S::KindReload);
    // reportWindowForTag() knows tag 210, but add() does not consult it, so the row keeps the
    // action None.
    r.add(ana, QStringLiteral("客户返修机维修情况"), QStringLiteral("80008"), 210, H, A::None);
    r.report(ana, QStringLiteral("开箱合格率统计[803]"), QStringLiteral("803"), 209, Y);
    r.kind(ana, QStringLiteral("开箱合格率统计"), QStringLiteral("80010"), 300, H, passRate, S::KindReload);
    r.kind(ana, QStringLiteral("一次合格率统计[804]..."), QStringLiteral("804"), 0, Y, QStringLiteral("TfrmWorkCollect"), S::KindReload);
    r.report(ana, QStringLiteral("不合格品单汇总[805]..."), QStringLiteral("805"), 211, Y);
    r.report(ana, QStringLiteral("返修机统计表[806]..."), QStringLiteral("806"), 213, Y);
    // Tag 225 lies outside the ranges of reportWindowForTag(), so this row names its window
    // itself; through report() it would have no action.
    r.win(ana, QStringLiteral("产品缺陷分析[807]..."), QStringLiteral("807"), 225, Y, QStringLiteral("TfrmCollectRepair"));
    r.add(ana, QStringLiteral("设备产能分析"), QStringLiteral("80015"), 0, H, A::None);
    r.report(ana, QStringLiteral("人员绩效分析"), QStringLiteral("80016"), 219, H);
    r.report(ana, QStringLiteral("物料损耗分析"), QStringLiteral("80017"), 1208, H);

    const QStringList win{kWin};
    // The four rows share the action Arrange and an arg of 0; their tags 0 to 3 tell them apart.
    r.add(win, QStringLiteral("窗口水平平铺"), {}, 0, Y, A::Arrange);
    r.add(win, QStringLiteral("窗口垂直平铺"), {}, 1, Y, A::Arrange);
    r.add(win, QStringLiteral("窗口重叠"), {}, 2, Y, A::Arrange);
    r.add(win, QStringLiteral("关闭所有子窗口..."), {}, 3, Y, A::Arrange);

    // Not placed, yet its path begins with the help menu, and menus() counts that: this is the
    // first row to bring the menu into the list.
    r.win({kHelp, QStringLiteral("业务功能")}, QStringLiteral("包装入库..."), {}, 4, N, QStringLiteral("TfrmPutup")).shortcut =
        QStringLiteral("Ctrl+G");
    // The caption equals that of the tool bar button 采购入库, which stands earlier, so
    // findByCaption() returns the button and not this row.
    r.win({}, QStringLiteral("采购入库"), {}, 0, N, QStringLiteral("TfrmComeInBill"));
    // Without a number of its own this row leaves 604 to the menu item, but it asks for the same
    // right.
    r.win({}, QStringLiteral("成品入库"), {}, 0, N, QStringLiteral("TfrmInStore")).rightNo = QStringLiteral("604");
    r.win({kHelp}, QStringLiteral("Oracle测试"), {}, 0, Y, QStringLiteral("TfrmOrcaletest"));
    // out is a member of r and not a local itself, so without the move the return would copy every
    // row.
    return std::move(r.out);
}

}  // namespace

// Built at the first call and kept until the program ends, so references to it and to its rows
// stay valid.
const CommandTable& CommandTable::standard() {
    static const CommandTable table(standardRows());
    return table;
}

int CommandTable::findByNumber(const QString& number) const {
    // Many rows have no number. Without this test an empty input would match the first of them,
    // the 采购入库 button.
    if (number.isEmpty()) return -1;
    for (int i = 0; i < size(); ++i)
        if (commands_[static_cast<size_t>(i)].funcNo == number) return i;
    return -1;
}

// The whole caption has to match, with its number and dots: 生产排班 finds the tool bar button,
// 生产排班[402]... the menu item. For a text used twice, such as 退出, the earlier row wins.
int CommandTable::findByCaption(const QString& caption) const {
    for (int i = 0; i < size(); ++i)
        if (commands_[static_cast<size_t>(i)].caption == caption) return i;
    return -1;
}

// Only the first part of a path counts, so a submenu adds nothing of its own. Rows without a path
// are skipped before first() is called, which needs a list that is not empty.
QStringList CommandTable::menus() const {
    QStringList out;
    for (const Command& c : commands_)
        if (!c.menuPath.isEmpty() && !out.contains(c.menuPath.first())) out << c.menuPath.first();
    return out;
}

// Turns a report tag into the window to open, how to open it and the kind to pass. An empty window
// name means that no report has this tag.
ReportWindow reportWindowForTag(int tag) {
    switch (tag) {
    case 200: return {QStringLiteral("TfrmRepairComein"), OpenStyle::Single, 0};
    case 201: return {QStringLiteral("TfrmRepairRecord"), OpenStyle::Single, 0};
    case 202: return {QStringLiteral("TfrmRepairOut"), OpenStyle::Single, 0};
    // Unlike the three above, this window is given its tag as the kind.
    case 206: return {QStringLiteral("TfrmRepirReport"), OpenStyle::Single, tag};
    default: break;
    }
    // One window serves all these tags and gets the tag as its kind, so 212 and 1206 differ only
    // by that number. The gaps count: 207, 220, 225 and 1207 fall through to the empty result.
    const bool centre = (tag >= 203 && tag <= 205) || (tag >= 208 && tag <= 219) ||
                        (tag >= 221 && tag <= 224) || tag == 226 || tag == 1206 ||
                        (tag >= 1208 && tag <= 1211);
    if (centre) return {QStringLiteral("TfrmRepairCollect"), OpenStyle::KindFront, tag};
    return {};
}

}  // namespace mes
