/*
 * Builds the table of report kinds once and runs their queries. Each row pairs a SELECT with lists
 * of column positions, counted from 0 in the order of the SELECT list, so adding or moving a
 * column means changing widths, hidden, sums and the other lists with it. The date and station
 * settings decide which parameters runReport binds, so they must agree with the placeholders in
 * the SQL. The remaining functions read the station list and the saved column choice for the
 * report window.
 */
#include "report_kinds.h"

#include "pass_rates.h"
#include "sql.h"

namespace mes::quality {
namespace {

// Field i is given captions[i] as its name, the first pair being s.billNO AS 入库单号, so there must
// be as many captions as fields, 14, in the same order. XFLAG picks the movement, 1 for the
// in-store list and -1 for the sales out-list. A line without a client stays through the LEFT
// JOIN, while a line without a product drops out.
QString storeBills(int xFlag, const QStringList& captions) {
    static const QStringList fields{"s.billNO", "s.Curdate", "s.PlaceID", "c.ClientName", "s.InOutType", "s.man",
                                    "s.Remark", "p.ProductNO", "p.ProductName", "p.CUnit", "p.specs", "s.BarCode",
                                    "s.number", "s.uPrice"};
    QStringList cols;
    for (int i = 0; i < fields.size(); ++i) cols << fields[i] + QStringLiteral(" AS ") + captions[i];
    return QStringLiteral("SELECT %1 FROM TovicStore s INNER JOIN tabProduct p ON p.ID = s.DuctID "
                          "LEFT JOIN tabClient c ON c.ID = s.ClientID "
                          "WHERE s.xFlag = %2 AND s.Curdate >= :f AND s.Curdate < :t ORDER BY s.ID")
        .arg(cols.join(QStringLiteral(", ")))
        .arg(xFlag);
}

// QList takes the count first and the value second: repeat(80, 10) is ten columns of width 80.
QList<int> repeat(int width, int n) { return QList<int>(n, width); }

QList<ReportSpec> buildSpecs() {
    QList<ReportSpec> all;
    const QStringList in{"入库单号", "入库时间", "仓库", "往来单位", "入库类别", "库管", "备注",
                         "原料编号", "原料名称", "单位", "规格", "条码批次", "数量", "价格"};
    const QStringList out{"出库单号", "出库时间", "仓库", "往来单位", "出库类别", "库管", "备注",
                          "商品编号", "商品名称", "单位", "规格", "条码", "数量", "价格"};
    const QList<int> billWidths = QList<int>{100, 80, 80, 100} + repeat(80, 10);
    {
        ReportSpec s{0, QStringLiteral("采购入库单明细表"), storeBills(1, in)};
        s.widths = billWidths;
        // InOutType, man, Remark and uPrice of storeBills; position 12 below is the quantity.
        s.hidden = {4, 5, 6, 13};
        s.wholeNumbers = {12};
        s.sums = {12};
        all << s;
        // The list already holds its own copy of kind 0, so S can be turned into kind 1, which
        // keeps the widths, hidden columns, number format and sum set above.
        s.kind = 1;
        s.caption = QStringLiteral("销售出库单明细表");
        s.sql = storeBills(-1, out);
        all << s;
    }
    {
        // 返修数量 counts the returns that passed unpacking (ISoK 0); the
        // rate subtracts the machines that failed at unpacking (ISoK 1), as
        // the unpacking statistics do, so both reports give one rate; no
        // rate when nothing was sold.
        ReportSpec s{209, QStringLiteral("开箱合格率统计"),
                     QStringLiteral(
                         "SELECT p.grouptype AS 产品分类, p.ProductNO AS 产品编号, p.ProductName AS 产品名称, "
                         "COALESCE(SUM(x.n), 0) AS 销售数量, "
                         "COALESCE(SUM(x.passed), 0) AS 返修数量, "
                         "CASE WHEN COALESCE(SUM(x.n), 0) = 0 THEN NULL ELSE "
                         "(SUM(x.n) - SUM(x.isok)) * 100.0 / SUM(x.n) "
                         "END AS \"开箱合格率%\", "
                         "(SELECT MAX(t.OpenOk) FROM tabTestType t WHERE t.typeName = p.grouptype) AS \"质量目标%\" "
                         "FROM tabProduct p INNER JOIN (%1) x ON x.DuctID = p.ID "
                         "GROUP BY p.ID, p.grouptype, p.ProductNO, p.ProductName HAVING SUM(x.lines) > 0 "
                         "ORDER BY p.ProductNO")
                         .arg(soldAndReturned())};
        // The rate by example: 200 sold and an isok sum of 3 give (200 - 3) * 100.0 / 200 = 98.5,
        // shown as 98.50; the 100.0 keeps the division from being cut to whole numbers.
        s.widths = {100, 120, 100, 100, 100, 100, 100};
        s.sums = {3, 4, 5, 6};
        s.rates = {5, 6};
        all << s;
    }
    {
        ReportSpec s{211, QStringLiteral("不合格品单汇总"),
                     QStringLiteral(
                         "SELECT e.OrderNo AS 单号, p.grouptype AS 类别, p.ProductNO AS 产品编号, p.ProductName AS 产品名称, "
                         "p.DuctClass AS 产品类别, e.CodeBar AS 条码或批次, e.ComeNum AS 总数量, e.errNum AS 不合格数量, "
                         "e.Reason AS 不合格描述, e.Howdeal AS 处理意见, c.ClientName AS 往来单位 "
                         "FROM tabErrDuct e INNER JOIN tabProduct p ON p.ID = e.DuctID "
                         "LEFT JOIN tabClient c ON c.ID = e.Clientid "
                         "WHERE e.curDate >= :f AND e.curDate < :t ORDER BY e.ID")};
        s.widths = {100, 60, 100, 120, 80, 90, 80, 80, 100, 120, 100};
        s.sums = {6, 7};
        all << s;
    }
    {
        // One line for each step of a bill. The range is tested on the bill's date, so a step done
        // later still shows under its bill's day. A step whose WorkID is not in tabWorkFlow keeps
        // its line with an empty 工时.
        ReportSpec s{212, QStringLiteral("随工单一览表"),
                     QStringLiteral(
                         "SELECT p.ID, p.ProductNO AS 产品编号, p.ProductName AS 产品名称, b.CrtCode AS 条码, "
                         "b.GroupNo AS 流水线, substr(b.CurDate, 1, 10) AS 时间, s.WorkTxt AS 工作工位, "
                         "s.ManName AS 人员, w.workNum AS 工时, s.Remark AS 备注, s.ToWork AS 转向工序, "
                         "CASE WHEN s.iState = 1 THEN '合格' ELSE '不合格' END AS 状态, "
                         "CASE b.iType WHEN 1 THEN '已完成' WHEN 2 THEN '已报废' ELSE '未完成' END AS 是否完成, "
                         "s.RoutNo AS 工艺条码 "
                         "FROM tabCodeBring b INNER JOIN tabCodeBringSub s ON s.pID = b.ID "
                         "INNER JOIN tabProduct p ON p.ID = b.DuctID LEFT JOIN tabWorkFlow w ON w.ID = s.WorkID "
                         "WHERE b.CurDate >= :f AND b.CurDate < :t ORDER BY b.ID, s.ID")};
        s.widths = {0, 100, 150, 120, 80, 80, 160, 80, 80, 200, 140, 80, 80, 80};
        s.hidden = {0};
        s.columnChooser = true;
        all << s;
    }
    {
        // A repair with three detail rows gives three lines, and one with none still gives one
        // line through the LEFT JOIN; ComId is then null and 元件编号 shows the repair's remark
        // instead. A repair whose bar code is not in tabCrtCode is left out.
        ReportSpec s{213, QStringLiteral("返修机统计表"),
                     QStringLiteral(
                         "SELECT r.MachineBarCode AS 条码, r.ClientName AS 客户, p.ProductNO AS 产品编号, "
                         "p.ProductName AS 产品名称, p.grouptype AS 产品类别, r.RepairType AS 维修类别, r.Remark AS 备注, "
                         "r.ReDate AS 日期, d.moduleBarcode AS 组件条码, mp.ProductNO AS 组件编号, r.WorkPlace AS 维修人, "
                         "CASE WHEN d.ComId IS NULL THEN r.Remark ELSE cp.ProductNO END AS 元件编号, "
                         "d.componentWork AS 元件工位, d.combarcode AS 元件条码, d.componentNum AS 数量, "
                         "d.joinWork AS 焊接工位, d.joindescribe AS 工艺缺陷, d.errorReason AS 责任归属 "
                         "FROM tabRepairRecord r INNER JOIN tabCrtCode c ON c.TmpCode = r.MachineBarCode "
                         "INNER JOIN tabProduct p ON p.ID = c.DuctID LEFT JOIN tabRepairRecordSub d ON d.PID = r.ID "
                         "LEFT JOIN tabProduct mp ON mp.ID = d.moduleNa LEFT JOIN tabProduct cp ON cp.ID = d.ComId "
                         "WHERE r.ReDate >= :f AND r.ReDate < :t ORDER BY r.ID, d.ID")};
        s.widths = QList<int>{120, 100} + repeat(80, 15) + QList<int>{120};
        all << s;
    }
    {
        ReportSpec s{218, QStringLiteral("登记条码"),
                     QStringLiteral("SELECT p.ProductNO AS 商品编号, p.ProductName AS 商品名称, p.DuctClass AS 商品类别, "
                                    "substr(c.CrtDate, 1, 10) AS 打印时间, c.TmpCode AS 条码 "
                                    "FROM tabCrtCode c INNER JOIN tabProduct p ON p.ID = c.DuctID "
                                    "WHERE c.DuctID > 0 AND c.Printdate >= :f AND c.Printdate < :t ORDER BY c.ID")};
        s.widths = {120, 150, 120, 120, 150};
        s.newCodes = true;
        all << s;
    }
    {
        // A code counts once per group however often it passed the station: two visits on one bill
        // under one man give 1, but visits under two men give 1 in each line and 2 in the footer.
        // The range tests the step's date, the grouping uses the bill's.
        ReportSpec s{219, QStringLiteral("生产工位汇总"),
                     QStringLiteral(
                         "SELECT p.ProductNO AS 产品编号, p.ProductName AS 产品名称, substr(b.CurDate, 1, 10) AS 时间, "
                         "s.WorkTxt AS 工作工位, s.ManName AS 人员, COUNT(DISTINCT b.CrtCode) AS 数量 "
                         "FROM tabCodeBring b INNER JOIN tabCodeBringSub s ON s.pID = b.ID "
                         "INNER JOIN tabProduct p ON p.ID = b.DuctID "
                         "WHERE s.WorkID = :w AND s.CurDate >= :f AND s.CurDate < :t "
                         "GROUP BY s.WorkTxt, s.ManName, substr(b.CurDate, 1, 10), p.ProductName, p.ProductNO "
                         "ORDER BY substr(b.CurDate, 1, 10), p.ProductNO, s.WorkTxt, s.ManName")};
        s.widths = repeat(100, 6);
        s.widths[0] = 120;
        s.wholeNumbers = {5};
        s.sums = {5};
        s.stationPicker = true;
        all << s;
    }
    {
        ReportSpec s{227, QStringLiteral("重打条码"),
                     QStringLiteral(
                         "SELECT p.ProductNO AS 商品编号, p.ProductName AS 商品名称, p.DuctClass AS 商品类别, "
                         "substr(c.CrtDate, 1, 10) AS 条码时间, c.TmpCode AS 条码, "
                         "CASE c.iflag WHEN 0 THEN '原料' WHEN 1 THEN '成品' WHEN 2 THEN '包装' ELSE '其他' END AS 条码类别, "
                         "c.iflag AS iFlag, c.Printdate AS 生成时间 "
                         "FROM tabCrtCode c INNER JOIN tabProduct p ON p.ID = c.DuctID "
                         "WHERE c.DuctID > 0 AND c.Printdate >= :f AND c.Printdate < :t ORDER BY c.ID"),
                     ReportDates::PrintShift};
        s.widths = {120, 150, 120, 120, 150, 120, 120, 120};
        // 商品类别 and iFlag; iFlag has to stay in the query because the label printing reads it from
        // the focused row.
        s.hidden = {2, 6};
        s.printCodes = true;
        all << s;
    }
    {
        ReportSpec s{515, QStringLiteral("生产维修记录一览表"),
                     QStringLiteral(
                         "SELECT r.BillNO AS 单号, r.RepairType AS 类型, c.TmpCode AS 条码, p.ProductNO AS 产品编号, "
                         "p.ProductName AS 产品名称, r.reason AS 描述, r.Remark AS 备注, r.ReDate AS 维修时间, "
                         "r.reMan AS 维修人 FROM tabRepairRecord r INNER JOIN tabCrtCode c ON c.TmpCode = r.MachineBarCode "
                         "INNER JOIN tabProduct p ON p.ID = c.DuctID "
                         "WHERE r.ReDate >= :f AND r.ReDate < :t ORDER BY r.ID")};
        s.widths = {100, 60, 120, 80, 140, 120, 180, 80, 80};
        all << s;
    }
    // A scalar subquery with the column for %1 still open. An unregistered code gives NULL and the
    // line stays, where an inner join would drop it; the xc and xp aliases keep clear of the outer
    // c and p.
    const QString productOf =
        QStringLiteral("(SELECT xp.ProductNO FROM tabCrtCode xc INNER JOIN tabProduct xp ON xp.ID = xc.DuctID "
                       "WHERE xc.TmpCode = %1)");
    {
        // Flags other than 0 and 1 show their own number, since the query does not filter on
        // iFlag. The new code must be registered, the parent code need not be.
        ReportSpec s{1206, QStringLiteral("非成品条码替换一览表"),
                     QStringLiteral(
                         "SELECT r.fuCode AS 父条码, %1 AS 父产品编号, r.rpDate AS 换件日期, p.ProductNO AS 元件编号, "
                         "p.ProductName AS 元件名称, r.oldCode AS 旧条码, r.newCode AS 新条码, "
                         "CASE r.iFlag WHEN 0 THEN '过程维修' WHEN 1 THEN '售后维修' ELSE CAST(r.iFlag AS TEXT) END AS 类别 "
                         "FROM tabReplaceCode r INNER JOIN tabCrtCode c ON c.TmpCode = r.newCode "
                         "INNER JOIN tabProduct p ON p.ID = c.DuctID "
                         "WHERE r.rpDate >= :f AND r.rpDate < :t ORDER BY r.ID")
                         .arg(productOf.arg(QStringLiteral("r.fuCode")))};
        s.widths = repeat(120, 6) + QList<int>{100, 100};
        all << s;
    }
    {
        // Takes only rows with iFlag 2. Neither code has to be registered; its product number is
        // then empty.
        ReportSpec s{1208, QStringLiteral("成品条码替换一览表"),
                     QStringLiteral("SELECT r.rpDate AS 换件日期, r.oldCode AS 旧条码, %1 AS 旧产品编号, "
                                    "r.newCode AS 新条码, %2 AS 新产品编号 FROM tabReplaceCode r "
                                    "WHERE r.iFlag = 2 AND r.rpDate >= :f AND r.rpDate < :t ORDER BY r.ID")
                         .arg(productOf.arg(QStringLiteral("r.oldCode")), productOf.arg(QStringLiteral("r.newCode")))};
        s.widths = repeat(120, 5);
        all << s;
    }
    {
        // Counts the rows whose FinFlag is 0 at the time of the query. The SQL has no :f or :t,
        // hence ReportDates::None, which also hides the date panel.
        ReportSpec s{1210, QStringLiteral("维修库库存一览表"),
                     QStringLiteral("SELECT p.ProductNO AS 产品编号, p.ProductName AS 产品名称, COUNT(*) AS 数量 "
                                    "FROM tabRepairComeinSub s INNER JOIN tabProduct p ON p.ID = s.ProductID "
                                    "WHERE s.FinFlag = 0 GROUP BY p.ProductNO, p.ProductName ORDER BY p.ProductNO"),
                     ReportDates::None};
        s.widths = {100, 150, 80};
        s.sums = {2};
        s.plainSums = true;
        all << s;
    }
    return all;
}

}  // namespace

// Built at the first call and not changed afterwards, so pointers to its rows, such as the report
// window's spec_, stay valid until the program ends.
const QList<ReportSpec>& reportSpecs() {
    static const QList<ReportSpec> specs = buildSpecs();
    return specs;
}

const ReportSpec* reportSpec(int kind) {
    for (const ReportSpec& s : reportSpecs())
        if (s.kind == kind) return &s;
    return nullptr;
}

bool reportKindAvailable(int kind) {
    const ReportSpec* s = reportSpec(kind);
    return s && s->missing.isEmpty();
}

db::ResultSet runReport(db::Database& db, const ReportSpec& spec, const QDate& from, const QDate& to, int stepId) {
    db::Params p;
    if (spec.dates != ReportDates::None) {
        const DayRange r = dayRange(from, to);
        if (spec.dates == ReportDates::PrintShift) {
            // The days are put in order before they are moved. From 1 May to 3 May binds 2 May and
            // 5 May: print dates of 2, 3 and 4 May, which less one day are 1 to 3 May.
            const QDate a = std::min(from, to), b = std::max(from, to);
            p.add(QStringLiteral(":f"), a.addDays(1).toString(Qt::ISODate));
            p.add(QStringLiteral(":t"), b.addDays(2).toString(Qt::ISODate));
        } else {
            p.add(QStringLiteral(":f"), r.from);
            p.add(QStringLiteral(":t"), r.toNext);
        }
    }
    if (spec.stationPicker) p.add(QStringLiteral(":w"), stepId);
    return db::query(db, spec.sql, p);
}

QList<QPair<int, QString>> reportStations(db::Database& db) {
    const db::ResultSet r = db::query(db, QStringLiteral("SELECT ID, WorkNo, WorkName FROM tabWorkFlow ORDER BY ID"));
    QList<QPair<int, QString>> out;
    // Both values go in with one arg call, so a percent sign in a work number is not taken for a
    // placeholder. WorkNo 10 and WorkName 焊接 become 10(焊接).
    for (int i = 0; i < r.size(); ++i)
        out << qMakePair(int(r.integer(i, 0)), QStringLiteral("%1(%2)").arg(r.text(i, 1), r.text(i, 2)));
    return out;
}

QSet<int> parseColumnChoice(const QString& text) {
    QSet<int> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        // The text "3, 5,,x,0,3" gives 3 and 5: blanks are trimmed, empty and non-numeric parts
        // skipped, repeats merged. 0 is refused, so column 0 is never part of a choice.
        if (ok && n > 0) out.insert(n);
    }
    return out;
}

std::optional<QSet<int>> savedColumnChoice(db::Database& db, int kind) {
    const QVariant v = db::scalar(db, QStringLiteral("SELECT Colflag FROM tabvisible WHERE WinFlag = :k"), {{":k", kind}});
    if (!v.isValid()) return std::nullopt;
    // A choice of no column reads as none saved, as the chooser reads it.
    const QSet<int> chosen = parseColumnChoice(v.toString());
    // An empty set would make the report window hide every column but the first.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

}  // namespace mes::quality
