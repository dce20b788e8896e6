/*
 * Describes the list windows as data and runs their queries. buildSpecs makes one ListSpec for
 * each list type, with its SQL, grid layout and allowed actions; specs keeps them for the whole
 * run, listSpec finds one by type, and runList and runDetail bind its parameters and execute it.
 * Widths, hidden columns, footers and display functions refer to columns by their position in the
 * SELECT, counted from 0, so adding or moving a column means adjusting those numbers as well. A
 * few stored codes are turned into words by the display functions at the top and by
 * stationClassText at the end.
 */
#include "list_specs.h"

#include "sql.h"

#include <QHash>

namespace mes::dbtab {

namespace {

const QString kRecords = QStringLiteral("记录数为: #");
const QString kItems = QStringLiteral("共计为:# 项");
const QString kSum = QStringLiteral("合计:# ");

// 审核: 1 or -1 is a tick, anything else nothing.
QString auditText(const QVariant& v) {
    // NULL and text that is no number convert to 0 and so show nothing.
    const int n = v.toInt();
    return n == 1 || n == -1 ? QStringLiteral(" √") : QString();
}

// A limit arrives as "<number>|<unit>" so that every engine's number text
// (2, 2.0, 2.0000) is shown alike: "2" and the unit. A NULL unit shows nothing.
QString limitText(const QVariant& v) {
    // In SQL, joining text with NULL gives NULL, so a missing limit and a missing unit both arrive
    // here as null.
    if (v.isNull()) return {};
    const QString s = v.toString();
    const int bar = s.lastIndexOf(QLatin1Char('|'));
    // Without a separator the text is shown as it came.
    if (bar < 0) return s;
    bool ok = false;
    const double d = s.left(bar).toDouble(&ok);
    // "2.0000|mm" becomes "2mm". A left part that does not parse is kept as stored, so an odd
    // value remains visible.
    return (ok ? QString::number(d, 'g', 15) : s.left(bar)) + s.mid(bar + 1);
}

// Produces the text limitText takes apart. The %1 takes the column name, MinNum or MaxNum, when
// the query for type 20 is put together.
const char* const kLimit = "CAST(tabWorkFlow.%1 AS VARCHAR(40)) || '|' || tabWorkFlow.mUnit";

// The order of the blocks is the order in which listTypes reports the types.
QList<ListSpec> buildSpecs() {
    QList<ListSpec> out;

    ListSpec s;
    s.type = 8;
    s.caption = QStringLiteral("往来单位资料表");
    // A partner's type is read in its own category: clients (CSFlag 0) keep
    // their positions in category 0, suppliers in category 1.
    s.sql = QStringLiteral(
        "SELECT tabClient.ID, tabClient.ClientNO AS 单位编号, tabClient.ClientName AS 单位名称, "
        "tabClient.ClGrdID AS 信誉等级, (SELECT MyCode FROM TabGramCode WHERE TabGramCode.TypeID = "
        "tabClient.CSFlag AND TabGramCode.RecordID = tabClient.TypeID ORDER BY TabGramCode.ID LIMIT 1) AS 类型, "
        "tabClient.ManName AS 企业代表, tabClient.Phone AS 电话, tabClient.Fax AS 传真, "
        "tabClient.Mobile AS 电子信箱, tabClient.ImpInfo AS 开户行, tabClient.AccountNo AS 帐号, "
        "tabClient.DutiesNo AS 条码编号, tabClient.Address AS 送货地址, tabClient.Commerce AS 商务地址, "
        "tabClient.Remark AS 备注 FROM tabClient ORDER BY tabClient.ID");
    // One width for each selected column, in SELECT order, with 0 for the ID. A column added to
    // the query needs its width inserted at the same place.
    s.grid.widths = {0, 80, 120, 70, 80, 70, 70, 80, 80, 70, 80, 80, 80, 80, 80};
    s.grid.footers = {{1, false, kRecords}};
    // The lists edited with Dialog have the types 8, 11 and 19, the same numbers as kPartner,
    // kStation and kRouting in edit_rules.h; keep the two sets equal.
    s.edit = EditWith::Dialog;
    s.canDelete = true;
    s.importButton = true;
    // The same text as a column alias in the query above, so the two have to be renamed together.
    s.logName = QStringLiteral("单位名称");
    out << s;

    // Starting from a fresh ListSpec keeps buttons, footers or a detail query of the previous list
    // from leaking into this one.
    s = ListSpec();
    s.type = 11;
    s.caption = QStringLiteral("生产工位定义");
    s.sql = QStringLiteral("SELECT ID, WorkName AS 工位名称, WholeNo AS 工序分类, Remark AS 工位描述 "
                           "FROM TabWorkProcedure ORDER BY ID");
    s.grid.widths = {0, 140, 80, 220};
    s.grid.footers = {{1, false, kRecords}};
    // Column 2 is WholeNo, stored as a position in stationClasses and shown as its word.
    s.grid.displays = {{2, stationClassText}};
    s.multiSelect = true;
    s.edit = EditWith::Dialog;
    s.canDelete = true;
    s.logName = QStringLiteral("工位名称");
    out << s;

    s = ListSpec();
    s.type = 18;
    s.caption = QStringLiteral("入库产品一览表");
    s.sql = QStringLiteral("SELECT ID, FCode AS 包装箱条码, EnterDate AS 入库时间, tabProEnter.BarCode AS 商品条码, "
                           "tabProEnter.DuctNO AS 商品编号, DuctName AS 商品名称 FROM tabProEnter "
                           "WHERE EnterDate >= :from AND EnterDate < :to ORDER BY ID");
    // A non-empty date column is what makes runList bind :from and :to, so this field and the two
    // placeholders in the query must be added or removed together.
    s.dateColumn = QStringLiteral("EnterDate");
    s.grid.widths = {0, 120, 100, 120, 100, 140};
    s.grid.footers = {{1, false, kRecords}};
    s.hint = false;
    out << s;

    s = ListSpec();
    s.type = 19;
    s.caption = QStringLiteral("生产工艺路线定义");
    // Every iState other than 1, NULL included, is listed as 异常.
    s.sql = QStringLiteral("SELECT ID, RoutNo AS 工艺条码, Routname AS 工艺名称, ToWork AS 转向工序, "
                           "Remark AS 描述, CASE iState WHEN 1 THEN '正常' ELSE '异常' END AS 状态 "
                           "FROM tabRouting ORDER BY ID");
    s.grid.widths = {0, 100, 120, 90, 200, 90};
    s.grid.footers = {{1, false, kRecords}};
    s.edit = EditWith::Dialog;
    s.canDelete = true;
    s.labelButton = true;
    s.logName = QStringLiteral("工艺名称");
    out << s;

    s = ListSpec();
    s.type = 20;
    s.caption = QStringLiteral("工位功能参数定义");
    // The limit template is filled in twice: first its own %1 with the column name, then the two
    // finished expressions into %1 and %2 of the query. The inner join leaves out steps whose
    // product no longer exists, while the left join keeps steps without a module.
    s.sql = QStringLiteral(
                "SELECT tabWorkFlow.ID, tabWorkFlow.DuctID, tabProduct.ProductNO AS 商品编号, "
                "tabProduct.ProductName AS 商品名称, tabWorkFlow.OrderID AS 序号, tabWorkFlow.WorkNo AS 工位, "
                "tabWorkFlow.WorkName AS 工位描述, tabWorkFlow.workNum AS 工时, %1 AS 测量下限, %2 AS 测量上限, "
                "CASE tabWorkFlow.workFlag WHEN 1 THEN '是' ELSE '否' END AS 排班, "
                "CASE tabWorkFlow.isEnd WHEN 1 THEN '是' ELSE '否' END AS 完工工位, tabWorkFlow.mNO AS 控制点号, "
                "tabModule.moduleName AS 功能模块, tabWorkFlow.Remark AS 备注, tabWorkFlow.proworkID "
                "FROM tabWorkFlow INNER JOIN tabProduct ON tabProduct.ID = tabWorkFlow.DuctID "
                "LEFT JOIN tabModule ON tabModule.ID = tabWorkFlow.modelNO "
                "ORDER BY tabProduct.ProductNO, tabWorkFlow.OrderID")
                .arg(QString::fromLatin1(kLimit).arg(QStringLiteral("MinNum")),
                     QString::fromLatin1(kLimit).arg(QStringLiteral("MaxNum")));
    s.grid.widths = {0, 100, 100, 120, 60, 90, 100, 80, 80, 80, 80, 60, 100, 60, 80, 80};
    // The product ID in column 1 and the station ID in column 15 are fetched with each row but not
    // displayed. The record count sits under column 2 because that is the first visible one.
    s.grid.hidden = {0, 1, 15};
    s.grid.footers = {{2, false, kRecords}};
    // Columns 8 and 9 are the lower and upper limit, which hold "number|unit" until limitText
    // rewrites them.
    s.grid.displays = {{8, limitText}, {9, limitText}};
    s.edit = EditWith::StepEditor;
    s.canDelete = true;
    s.logName = QStringLiteral("工位描述");
    out << s;

    s = ListSpec();
    s.type = 78;
    s.caption = QStringLiteral("随工单流水");
    // substr cuts the start time to its first 10 characters for display only; the range test and
    // the bound values work on the full CurDate.
    s.sql = QStringLiteral(
        "SELECT tabCodeBring.ID, tabCodeBring.CrtCode AS 条码, substr(tabCodeBring.CurDate, 1, 10) AS 开始时间, "
        "CASE WHEN tabCodeBring.iType = 1 THEN '完成' ELSE '未完成' END AS 状态, "
        "tabProduct.ProductNO AS 产品编号, tabProduct.ProductName AS 产品名称 "
        "FROM tabCodeBring INNER JOIN tabProduct ON tabCodeBring.DuctID = tabProduct.ID "
        "WHERE tabCodeBring.CurDate >= :from AND tabCodeBring.CurDate < :to ORDER BY tabCodeBring.ID");
    s.dateColumn = QStringLiteral("CurDate");
    s.grid.widths = {0, 120, 100, 80, 120, 180};
    s.grid.footers = {{1, false, kRecords}};
    s.multiSelect = true;
    s.exportButton = false;
    // :key is the ID of the chosen row in the main list, bound by runDetail. The main query must
    // therefore keep its ID as the value handed on as the key.
    s.detailSql = QStringLiteral(
        "SELECT ID, CurDate AS 日期, ManName AS 操作员, CASE WHEN iState = 1 THEN '正常' ELSE '异常' END AS 状态, "
        "WorkTxt AS 工位名称, RoutNo AS 工艺条码, Remark AS 备注, ToWork AS 转向工位 "
        "FROM tabCodeBringSub WHERE pID = :key ORDER BY ID");
    s.detail.widths = {0, 100, 100, 100, 100, 100, 100, 100};
    s.detail.footers = {{1, false, kRecords}};
    out << s;

    s = ListSpec();
    s.type = 201;
    s.caption = QStringLiteral("售后维修记录单流水");
    // One row per record: the receipt line of its machine (the latest when
    // the machine came back more than once) gives the product and the fault.
    s.sql = QStringLiteral(
        "SELECT tabRepairRecord.ID AS 单号, tabRepairRecord.BillNO AS 维修记录单号, "
        "tabRepairRecord.MachineBarCode AS 条码, tabRepairRecord.ClientName AS 客户名称, "
        "(SELECT tabProduct.ProductNO FROM tabRepairComeinSub INNER JOIN tabProduct ON tabProduct.ID = "
        "tabRepairComeinSub.ProductID WHERE tabRepairComeinSub.MachineBarCode = tabRepairRecord.MachineBarCode "
        "ORDER BY tabRepairComeinSub.ID DESC LIMIT 1) AS 编号, "
        "tabRepairRecord.ReDate AS 维修日期, tabRepairRecord.WorkPlace AS 工位, "
        "tabRepairRecord.RepairType AS 维修类型, tabRepairRecord.Remark AS 备注, "
        "(SELECT tabRepairComeinSub.ComeReason FROM tabRepairComeinSub WHERE tabRepairComeinSub.MachineBarCode = "
        "tabRepairRecord.MachineBarCode ORDER BY tabRepairComeinSub.ID DESC LIMIT 1) AS 不合格现象 "
        "FROM tabRepairRecord WHERE EXISTS (SELECT 1 FROM tabRepairComeinSub WHERE "
        "tabRepairComeinSub.MachineBarCode = tabRepairRecord.MachineBarCode) "
        "AND tabRepairRecord.ReDate >= :from AND tabRepairRecord.ReDate < :to ORDER BY tabRepairRecord.ID");
    // The EXISTS in the query above leaves out repair records whose machine has no receipt line at
    // all.
    s.dateColumn = QStringLiteral("ReDate");
    s.grid.widths = {0, 100, 120, 80, 100, 100, 80, 80, 120, 100};
    s.grid.footers = {{1, false, kRecords}};
    s.multiSelect = true;
    // tabProduct is read twice for different things: the subquery gives the number of the module,
    // the join gives name and number of the component. Both leave a line in the list when its
    // product is missing.
    s.detailSql = QStringLiteral(
        "SELECT tabRepairRecordSub.ID, tabRepairRecordSub.PID, tabRepairRecordSub.ComId, "
        "tabRepairRecordSub.moduleBarcode AS 组件条码, (SELECT p2.ProductNO FROM tabProduct p2 WHERE p2.ID = "
        "tabRepairRecordSub.moduleNa) AS 组件编号, tabRepairRecordSub.reDate AS 维修日期, "
        "tabProduct.ProductName AS 元件名称, tabProduct.ProductNO AS 元件编号, "
        "tabRepairRecordSub.componentWork AS 元件工位, tabRepairRecordSub.combarcode AS 元件条码, "
        "tabRepairRecordSub.componentNum AS 数量, tabRepairRecordSub.joinWork AS 焊接工位, "
        "tabRepairRecordSub.joindescribe AS 工艺缺陷, tabRepairRecordSub.errorReason AS 责任归属, "
        "tabRepairRecordSub.joinnum AS 焊接数量 FROM tabRepairRecordSub "
        "LEFT JOIN tabProduct ON tabRepairRecordSub.ComId = tabProduct.ID "
        "WHERE tabRepairRecordSub.PID = :key ORDER BY tabRepairRecordSub.ID");
    s.detail.widths = {0, 0, 0, 80, 80, 100, 100, 100, 100, 100, 100, 100, 120, 100, 100};
    s.detail.hidden = {0, 1, 2};
    // The count stands under column 3, the first visible one. Columns 10 and 14 are the two
    // quantities, 数量 and 焊接数量, and are totalled instead of counted.
    s.detail.footers = {{3, false, kItems}, {10, true, kSum}, {14, true, kSum}};
    out << s;

    // Shared ending of the next two detail queries, with the detail table's name put in for %1.
    // The leading space is needed: without it the text would run on from ":key" and change the
    // parameter's name.
    const QString repairDetailTail = QStringLiteral(" ORDER BY %1.ID");
    s = ListSpec();
    s.type = 222;
    s.caption = QStringLiteral("售后维修入库单流水");
    // The left join keeps a receipt whose client is missing; its client cell is then empty.
    s.sql = QStringLiteral(
        "SELECT tabRepairComein.ID, tabRepairComein.AuditFlag AS 审核, tabRepairComein.ComeinNO AS 单号, "
        "tabClient.ClientName AS 客户, tabRepairComein.billman AS 经手人, tabRepairComein.ComeinDate AS 时间, "
        "tabRepairComein.Remark AS 备注, tabRepairComein.Wgoto AS 去向 FROM tabRepairComein "
        "LEFT JOIN tabClient ON tabRepairComein.ClientID = tabClient.ID "
        "WHERE tabRepairComein.ComeinDate >= :from AND tabRepairComein.ComeinDate < :to ORDER BY tabRepairComein.ID");
    s.dateColumn = QStringLiteral("ComeinDate");
    s.grid.widths = {0, 100, 100, 100, 100, 100, 100, 120};
    s.grid.footers = {{1, false, kItems}};
    // Column 1 is AuditFlag, shown as a tick or left blank.
    s.grid.displays = {{1, auditText}};
    s.multiSelect = true;
    s.detailSql = QStringLiteral(
                      "SELECT tabRepairComeinSub.ID, tabProduct.ProductName AS 商品名称, tabProduct.ProductNO AS 商品编号, "
                      "tabRepairComeinSub.MachineBarCode AS 条码, tabRepairComeinSub.ClientModel AS 客户编号, "
                      "tabRepairComeinSub.ComeReason AS 维修原因, tabRepairComeinSub.remark AS 备注, "
                      "tabRepairComeinSub.FinFlag AS 状态, tabRepairComeinSub.isok AS 开箱合格 FROM tabRepairComeinSub "
                      "LEFT JOIN tabProduct ON tabRepairComeinSub.ProductID = tabProduct.ID "
                      "WHERE tabRepairComeinSub.PID = :key") +
                  repairDetailTail.arg(QStringLiteral("tabRepairComeinSub"));
    s.detail.widths = {0, 100, 100, 100, 100, 60, 60, 100, 100};
    s.detail.footers = {{1, false, kItems}};
    out << s;

    s = ListSpec();
    s.type = 223;
    s.caption = QStringLiteral("售后维修出库单流水");
    // Laid out column for column like the receipts of type 222, so widths, footer and tick column
    // carry the same positions.
    s.sql = QStringLiteral(
        "SELECT tabRepairOut.ID, tabRepairOut.AuditFlag AS 审核, tabRepairOut.BillNO AS 单号, "
        "tabClient.ClientName AS 客户, tabRepairOut.billMan AS 经手人, tabRepairOut.OutDate AS 时间, "
        "tabRepairOut.Remark AS 备注, tabRepairOut.Gotowhere AS 去向 FROM tabRepairOut "
        "LEFT JOIN tabClient ON tabRepairOut.ClientID = tabClient.ID "
        "WHERE tabRepairOut.OutDate >= :from AND tabRepairOut.OutDate < :to ORDER BY tabRepairOut.ID");
    s.dateColumn = QStringLiteral("OutDate");
    s.grid.widths = {0, 100, 100, 100, 100, 100, 100, 120};
    s.grid.footers = {{1, false, kItems}};
    s.grid.displays = {{1, auditText}};
    s.multiSelect = true;
    // A machine that came back twice has two receipt lines: the latest tells.
    s.detailSql = QStringLiteral(
                      "SELECT tabRepairOutSub.ID, tabProduct.ProductName AS 商品名称, tabProduct.ProductNO AS 商品编号, "
                      "tabRepairOutSub.MachineBarCode AS 条码, (SELECT c.ClientModel FROM tabRepairComeinSub c WHERE "
                      "c.MachineBarCode = tabRepairOutSub.MachineBarCode ORDER BY c.ID DESC LIMIT 1) AS 客户编号, "
                      "(SELECT c.ComeReason FROM tabRepairComeinSub c WHERE c.MachineBarCode = "
                      "tabRepairOutSub.MachineBarCode ORDER BY c.ID DESC LIMIT 1) AS 维修原因, "
                      "tabRepairOutSub.remark AS 备注 FROM tabRepairOutSub LEFT JOIN tabProduct ON tabProduct.ID = "
                      "(SELECT k.DuctID FROM tabCrtCode k WHERE k.TmpCode = tabRepairOutSub.MachineBarCode "
                      "ORDER BY k.ID LIMIT 1) WHERE tabRepairOutSub.PID = :key") +
                  repairDetailTail.arg(QStringLiteral("tabRepairOutSub"));
    // The detail query above gets the product through the machine's barcode: the first
    // registration of that code in tabCrtCode names the product. Lines with an unregistered code
    // stay in the list, with empty product columns.
    s.detail.widths = {0, 100, 100, 100, 100, 60, 60, 100, 100};
    s.detail.footers = {{1, false, kItems}};
    out << s;
    return out;
}

const QList<ListSpec>& specs() {
    // Built on first use and not changed afterwards, so the pointers listSpec gives out stay valid
    // for the rest of the run.
    static const QList<ListSpec> all = buildSpecs();
    return all;
}

}  // namespace

QList<int> listTypes() {
    QList<int> out;
    for (const ListSpec& s : specs()) out << s.type;
    return out;
}

// Returns null for an unknown type, which the caller has to test. The result points into the
// shared list and must not be deleted.
const ListSpec* listSpec(int type) {
    for (const ListSpec& s : specs())
        if (s.type == type) return &s;
    return nullptr;
}

db::ResultSet runList(db::Database& db, const ListSpec& spec, const DateRange& range) {
    // Lists without a date column ignore RANGE altogether.
    if (spec.dateColumn.isEmpty()) return db::query(db, spec.sql);
    // The range is half open: a row exactly at from is included and one exactly at toAfter is not,
    // so rows late on the last day are found without naming a last moment.
    return db::query(db, spec.sql, {{QStringLiteral(":from"), range.from}, {QStringLiteral(":to"), range.toAfter}});
}

db::ResultSet runDetail(db::Database& db, const ListSpec& spec, const QVariant& key) {
    // With no row chosen the key becomes -1. The query still runs, so the result keeps its columns
    // and has no rows unless a line carries -1 as its parent. SPEC must have a detail query; only
    // types 78, 201, 222 and 223 do.
    const qint64 k = key.isValid() && !key.isNull() ? key.toLongLong() : -1;
    return db::query(db, spec.detailSql, {{QStringLiteral(":key"), k}});
}

// The position of a word is the value stored in WholeNo, so new words belong at the end;
// reordering would relabel existing stations.
QStringList stationClasses() {
    return {QStringLiteral("生产装配"), QStringLiteral("生产检验"), QStringLiteral("生产维护"), QStringLiteral("生产维修"),
            QStringLiteral("生产完成")};
}

QString stationClassText(const QVariant& v) {
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    const QStringList words = stationClasses();
    // "1" gives 生产检验. A number outside the list, such as 5 or -1, and text that is no number are
    // shown as stored, so an unexpected value is not hidden.
    return ok && n >= 0 && n < words.size() ? words.at(n) : v.toString();
}

}  // namespace mes::dbtab
