/*
 * Checks and loads the rows behind the edit dialog. Each kind has an ordered rule table;
 * firstBroken walks it against the page entries and the EditState and stops at the first failure,
 * and both public checks are filters over that one walk. loadRecord fills the entries and the
 * state together, and the loaded number, name, flag and class it leaves there steer the later
 * uniqueness checks. Those checks ask a lookup given by the caller, for which valueTaken is the
 * database side. stampOf names the columns that loadRecord folds into the row's stamp, so its
 * column lists and the SELECTs here must change together.
 */
#include "edit_rules.h"

#include "dialogs.h"
#include "number_text.h"
#include "sql.h"

#include <QRegularExpression>

namespace mes::dbtab {

namespace {

const QString kMust = QStringLiteral("系统提示!");
const QString kDup = kSystemCaption;

// A quantity as typed or shown (",0.00" groups thousands); false when it
// is no number.
bool quantity(const QString& text, double& out) {
    const std::optional<double> v = parseNumber(text, true);
    // OUT becomes 0 when the text is no number, so a caller has to look at the result to tell a
    // typed 0 from a bad entry.
    out = v.value_or(0);
    return v.has_value();
}
// Zero passes and -1 fails; text that is no number fails as well, before the comparison is
// reached.
bool nonNegative(const QString& text) {
    double d = 0;
    return quantity(text, d) && d >= 0;
}

// One line of a kind's table. The field is a key into PageValues and stays blank for checks that
// read only the EditState; a blank focus names no control to return to. The message must not be
// blank, because BrokenRule::isEmpty takes a blank message as "all passed".
struct Rule {
    QString check;  // what is checked, see validatePage
    QString field;  // the control whose value is checked
    QString message;
    QString caption;
    QString focus;
};

// The rules of each kind, in the order they are checked. Checks: "default"
// (the row is the built-in one), "empty", "taken:<what>" (changed and in
// use), "number" (a number >= 0), "none" (no entry chosen), "takenNew:<what>"
// (in use, when adding), "audited", "found".
const QHash<int, QList<Rule>>& rules() {
    // Built on the first call and shared from then on. The order inside each list decides which
    // message the user sees when several entries are wrong at once.
    static const QHash<int, QList<Rule>> all = [] {
        QHash<int, QList<Rule>> r;
        const QString fixed = QStringLiteral("此记录为系统默认记录不能改变！");
        // The built-in row is refused before any entry is looked at. Each "empty" rule stands
        // before the "taken" rule of the same control, so in a full validation a blank number or
        // name is reported as blank and is not looked up.
        r[kClient] = {
            {"default", "", fixed, kMust, ""},
            {"empty", "edtCNO", QStringLiteral("客户编号不能为空!"), kMust, "edtCNO"},
            {"taken:client.no", "edtCNO", QStringLiteral("客户编号不能重复！"), kDup, "edtCNO"},
            {"empty", "edtCName", QStringLiteral("客户名称不能为空!"), kMust, "edtCName"},
            {"taken:client.name", "edtCName", QStringLiteral("客户名称不能重复！"), kDup, "edtCName"},
            {"number", "edtCCreditDegree", QStringLiteral("信誉额度非法!"), kMust, "edtCCreditDegree"},
        };
        // The same order as for clients, with the supplier page's control names and the supplier
        // lookups; there is no credit rule, since loadRecord fills a credit entry only for
        // clients.
        r[kPartner] = {
            {"default", "", fixed, kMust, ""},
            {"empty", "edtSNO", QStringLiteral("供应商编号不能为空!"), kMust, "edtSNO"},
            {"taken:supplier.no", "edtSNO", QStringLiteral("供应商编号不能重复！"), kDup, "edtSNO"},
            {"empty", "edtSName", QStringLiteral("供应商名称不能为空!"), kMust, "edtSName"},
            {"taken:supplier.name", "edtSName", QStringLiteral("供应商名称不能重复！"), kDup, "edtSName"},
        };
        r[kStation] = {
            {"empty", "edtInSubNo", QStringLiteral("工序名称不能为空!"), kMust, "edtInSubNo"},
            {"taken:station.name", "edtInSubNo", QStringLiteral("工序名称不能重复！"), kDup, "edtInSubNo"},
        };
        // Barcode and name are both tested for blanks before either is looked up, so no query runs
        // until the two are filled in.
        r[kRouting] = {
            {"empty", "Edt_RoutBarcode", QStringLiteral("工艺条码不能为空!"), kMust, "Edt_RoutBarcode"},
            {"empty", "EdtRoutname", QStringLiteral("工艺名称不能为空!"), kMust, "EdtRoutname"},
            {"taken:routing.no", "Edt_RoutBarcode", QStringLiteral("工艺条码不能重复！"), kDup, "Edt_RoutBarcode"},
            {"taken:routing.name", "EdtRoutname", QStringLiteral("工艺名称不能重复！"), kDup, "EdtRoutname"},
            {"empty", "CmbWproc", QStringLiteral("所属工序不能为空!"), kMust, ""},
            {"empty", "RoutRemark", QStringLiteral("工艺描述不能为空!"), kMust, "RoutRemark"},
            {"empty", "CmbTowork", QStringLiteral("转向工序不能为空!"), kMust, "CmbTowork"},
        };
        // An audited bill is refused whatever its entries hold. "empty" comes before "found" so
        // that a blank product box is reported as blank and not as an unknown product. The bill
        // number is looked up only when adding; changing the number of an existing bill does not
        // reach the lookup here.
        r[kErrBill] = {
            {"audited", "", QStringLiteral("是已审核不能修改"), QStringLiteral("警告"), ""},
            {"number", "ComeNum", QStringLiteral("数值非法!"), kMust, "ComeNum"},
            {"number", "errnum", QStringLiteral("数值非法!"), kMust, "errnum"},
            {"empty", "deptDuct", QStringLiteral("产品编号不能为空!"), kMust, "deptDuct"},
            {"found", "deptDuct", QStringLiteral("没有该产品编号!"), kMust, "deptDuct"},
            {"empty", "edtNo", QStringLiteral("编号不能为空!"), kMust, "edtNo"},
            {"takenNew:bill.no", "edtNo", QStringLiteral("编号不能重复请重新输入!"), kMust, ""},
        };
        return r;
    }();
    return all;
}

}  // namespace

QString editCaption(int kind) {
    switch (kind) {
    case kClient: return QStringLiteral("编辑客户");
    case kPartner: return QStringLiteral("编辑供应商");
    case kStation: return QStringLiteral("生产工序编辑");
    case kRouting: return QStringLiteral("生产工艺名称编辑");
    case kErrBill: return QStringLiteral("编辑不合格品单");
    // A kind without a page gets an empty caption.
    default: return {};
    }
}

QString nextStationText() { return QStringLiteral("转向下一工位"); }
// The order matters: loadRecord hands the stored iState to the Cmbstate drop-down, whose value is
// a position, so 1 must stay 正常, as the list query for type 19 also reads it.
QStringList routingStates() { return {QStringLiteral("异常"), QStringLiteral("正常"), QString()}; }

// The returned reference points to a function-local static, so it stays valid for the rest of the
// run. Every column named here must also be selected by loadRecord for the same kind, as rowStamp
// reads them from that result.
const StampedRow& stampOf(int kind) {
    // Clients and suppliers are rows of one table and share this entry. loadRecord also reads
    // AccountRec, Rebate and classID, but they are not part of the stamp, so a change to those
    // alone leaves it as it was.
    static const StampedRow partner{
        QStringLiteral("tabClient"),
        QStringLiteral("ID"),
        {QStringLiteral("ClientNO"), QStringLiteral("ClientName"), QStringLiteral("ClGrdID"), QStringLiteral("TypeID"),
         QStringLiteral("ManName"), QStringLiteral("Phone"), QStringLiteral("Fax"), QStringLiteral("Mobile"),
         QStringLiteral("ImpInfo"), QStringLiteral("AccountNo"), QStringLiteral("DutiesNo"), QStringLiteral("Address"),
         QStringLiteral("Commerce"), QStringLiteral("CreditDegree"), QStringLiteral("Remark"),
         QStringLiteral("CSFlag")}};
    static const StampedRow station{
        QStringLiteral("TabWorkProcedure"),
        QStringLiteral("ID"),
        {QStringLiteral("WorkName"), QStringLiteral("WholeNo"), QStringLiteral("Remark"), QStringLiteral("workFlag")}};
    // Both the text of the next station and its ID are stamped, so a change to either counts as a
    // change of the row.
    static const StampedRow routing{
        QStringLiteral("tabRouting"),
        QStringLiteral("ID"),
        {QStringLiteral("RoutNo"), QStringLiteral("Routname"), QStringLiteral("WorkTxt"), QStringLiteral("Remark"),
         QStringLiteral("ToWork"), QStringLiteral("toWorkID"), QStringLiteral("iState")}};
    // AuditFlag is included although the page does not edit it: a bill audited elsewhere after
    // loading then no longer matches the stamp taken here.
    static const StampedRow bill{
        QStringLiteral("tabErrDuct"),
        QStringLiteral("ID"),
        {QStringLiteral("DuctID"), QStringLiteral("CodeBar"), QStringLiteral("ComeNum"), QStringLiteral("errNum"),
         QStringLiteral("Reason"), QStringLiteral("Howdeal"), QStringLiteral("Clientid"), QStringLiteral("OrderNo"),
         QStringLiteral("workMan"), QStringLiteral("AuditFlag")}};
    switch (kind) {
    case kStation:
        return station;
    case kRouting:
        return routing;
    case kErrBill:
        return bill;
    default:
        // Covers kClient and kPartner, and any kind not listed above.
        return partner;
    }
}

QString changedElsewhere(int kind) {
    return kind == kErrBill ? kChangedElsewhere : QStringLiteral("该记录已被其他电脑修改或删除");
}

namespace {

// The first rule of KIND the entries break, among the rules ONLY lets through.
BrokenRule firstBroken(int kind, const PageValues& v, const EditState& state, const TakenLookup& taken,
                       const std::function<bool(const Rule&)>& only) {
    // A kind without a table yields an empty list, so nothing is checked and the result is the
    // empty BrokenRule.
    for (const Rule& r : rules().value(kind)) {
        // Filtering comes first, so a rule that is left out costs no lookup.
        if (!only(r)) continue;
        // A control missing from the page reads as blank, and so does one holding only spaces. The
        // lookups below receive the trimmed text.
        const QString value = v.value(r.field).trimmed();
        bool broken = false;
        if (r.check == QLatin1String("default")) {
            // Tests the number as loaded, not as typed: overwriting 00000 in the box does not
            // unlock the built-in row.
            broken = !state.isNew && state.loadedNo == QLatin1String("00000");
        } else if (r.check == QLatin1String("empty")) {
            broken = value.isEmpty();
        } else if (r.check == QLatin1String("number")) {
            broken = !nonNegative(value);
        } else if (r.check == QLatin1String("audited")) {
            broken = !state.isNew && state.audited;
        } else if (r.check == QLatin1String("found")) {
            // The entry's text plays no part here. The caller has to keep productFound in step
            // with the product box before validating; it starts out true and loadRecord does not
            // touch it.
            broken = !state.productFound;
        } else if (r.check.startsWith(QLatin1String("takenNew:"))) {
            // mid(9) drops "takenNew:", so "takenNew:bill.no" asks for "bill.no". For an existing
            // row the left side is false and the lookup is not run.
            broken = state.isNew && taken(r.check.mid(9), value, state);
        } else if (r.check.startsWith(QLatin1String("taken:"))) {
            // Unchanged numbers and names are not checked again.
            const bool isName = r.check.endsWith(QLatin1String(".name"));
            // The ending of the key picks the loaded text to compare with: "client.name" uses
            // loadedName, while "client.no" uses loadedNo.
            const QString loaded = isName ? state.loadedName : state.loadedNo;
            // The queries in valueTaken do not leave out the row being edited, so without this
            // comparison a row saved with its old number would collide with itself. In a new row
            // the loaded texts are empty, so whatever is typed gets looked up. mid(6) drops
            // "taken:".
            broken = value != loaded && taken(r.check.mid(6), value, state);
        }
        if (broken) return {r.message, r.caption, r.focus};
    }
    return {};
}

}  // namespace

BrokenRule validatePage(int kind, const PageValues& v, const EditState& state, const TakenLookup& taken) {
    return firstBroken(kind, v, state, taken, [](const Rule&) { return true; });
}

BrokenRule brokenUniqueRule(int kind, const PageValues& v, const EditState& state, const TakenLookup& taken) {
    // The prefix is written without its colon so that it matches both "taken:" and "takenNew:"
    // rules.
    return firstBroken(kind, v, state, taken, [](const Rule& r) { return r.check.startsWith(QLatin1String("taken")); });
}

bool valueTaken(db::Database& db, const QString& what, const QString& value, const EditState& state) {
    // The keys are what remains of a rule's check after its prefix, so a new "taken" rule needs an
    // entry here. A client number is compared with all clients, a client name only within its
    // class. Supplier lookups stay within the row's own CSFlag, so with flag 1 a supplier may
    // carry the same number as a client.
    static const QHash<QString, QString> sql{
        {QStringLiteral("client.no"), QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE CSFlag = 0 AND ClientNO = :v")},
        {QStringLiteral("client.name"),
         QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE CSFlag = 0 AND ClientName = :v AND classID = :c")},
        {QStringLiteral("supplier.no"), QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE CSFlag = :f AND ClientNO = :v")},
        {QStringLiteral("supplier.name"),
         QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE CSFlag = :f AND ClientName = :v")},
        {QStringLiteral("station.name"), QStringLiteral("SELECT COUNT(*) FROM TabWorkProcedure WHERE WorkName = :v")},
        // A routing code must not be any registered code either.
        {QStringLiteral("routing.no"), QStringLiteral("SELECT (SELECT COUNT(*) FROM tabRouting WHERE RoutNo = :v) + "
                                                      "(SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = :v)")},
        {QStringLiteral("routing.name"), QStringLiteral("SELECT COUNT(*) FROM tabRouting WHERE Routname = :v")},
        {QStringLiteral("bill.no"), QStringLiteral("SELECT COUNT(*) FROM tabErrDuct WHERE OrderNo = :v")},
    };
    const QString text = sql.value(what);
    // An unknown key counts as taken, so a misspelt rule blocks the save and shows up at once,
    // where the opposite answer would let duplicates through.
    if (text.isEmpty()) return true;
    db::Params p{{QStringLiteral(":v"), value}};
    // Only the parameters a query names are bound. This is a plain text search, so a later
    // placeholder that merely begins with ":c" or ":f" would trigger these lines too.
    if (text.contains(QLatin1String(":c"))) p.add(QStringLiteral(":c"), state.classId);
    if (text.contains(QLatin1String(":f"))) p.add(QStringLiteral(":f"), state.csFlag);
    // For "routing.no" the value is the sum of two counts, so a hit in either table is enough.
    return db::scalar(db, text, p).toLongLong() > 0;
}

// The running part does not start again with a new month or year, because the year and month of
// the old numbers are matched but not compared. With J23-12-012 and J24-01-007 on file, the next
// one in February 2024 is J24-02-013.
QString nextErrDuctNo(const QStringList& numbers, const QDate& today) {
    static const QRegularExpression form(QStringLiteral("^J\\d{2}-\\d{2}-(\\d+)$"));
    qint64 last = 0;
    for (const QString& n : numbers) {
        const QRegularExpressionMatch m = form.match(n.trimmed());
        // The parts are compared as numbers, so 1000 ranks above 999. A part too long for 64 bits
        // converts to 0 and leaves the maximum alone.
        if (m.hasMatch()) last = std::max(last, m.captured(1).toLongLong());
    }
    // The width of 3 is a minimum: 1 gives 001 and 1000 stays 1000. Without any matching number
    // the first proposal ends in 001.
    return QStringLiteral("J%1-%2-%3")
        .arg(today.toString(QStringLiteral("yy")), today.toString(QStringLiteral("MM")))
        .arg(last + 1, 3, 10, QLatin1Char('0'));
}

QString proposeErrDuctNo(db::Database& db, const QDate& today) {
    // LIKE only narrows the rows; the pattern in nextErrDuctNo decides which count. Nothing is
    // reserved by this read, so two PCs can be offered the same number, and the "takenNew:bill.no"
    // rule is asked again on OK.
    const db::ResultSet rs = db::query(db, QStringLiteral("SELECT OrderNo FROM tabErrDuct WHERE OrderNo LIKE 'J%'"));
    QStringList numbers;
    for (int i = 0; i < rs.size(); ++i) numbers << rs.text(i, 0);
    return nextErrDuctNo(numbers, today);
}

bool loadRecord(db::Database& db, int kind, qint64 id, PageValues& v, EditState& state) {
    const db::Params key{{QStringLiteral(":id"), id}};
    // Set before the row is known to exist, so after a false return the state already has isNew
    // off and the new ID.
    state.isNew = false;
    state.id = id;
    // Copies columns of the first row into the named controls, so each caller tests for an empty
    // result beforehand. Names ending in ".id" keep the stored ID beside the text the control
    // shows.
    auto put = [&](const db::ResultSet& rs, const QList<std::pair<const char*, const char*>>& map) {
        for (const auto& [control, column] : map) v[QString::fromLatin1(control)] = rs.text(0, QString::fromLatin1(column));
    };
    if (kind == kClient || kind == kPartner) {
        // kClient sees only rows with CSFlag 0. kPartner opens any row of the table, clients
        // included, which is why the flag is read back into the state below.
        const db::ResultSet rs = db::query(
            db, QStringLiteral("SELECT ID, ClientNO, ClientName, ClGrdID, TypeID, ManName, Phone, Fax, Mobile, ImpInfo, "
                               "AccountNo, DutiesNo, Address, Commerce, AccountRec, Rebate, CreditDegree, Remark, "
                               "CSFlag, classID FROM tabClient WHERE ID = :id") +
                    (kind == kClient ? QStringLiteral(" AND CSFlag = 0") : QString()),
            key);
        if (rs.isEmpty()) return false;
        const bool c = kind == kClient;
        put(rs, {{c ? "edtCNO" : "edtSNO", "ClientNO"}, {c ? "edtCName" : "edtSName", "ClientName"},
                 {c ? "edtCLevel" : "edtSLevel", "ClGrdID"}, {c ? "edtCMan" : "edtSMan", "ManName"},
                 {c ? "edtCPhone" : "edtSPhone", "Phone"}, {c ? "edtCFax" : "edtSFax", "Fax"},
                 {c ? "edtCMobile" : "edtSMobile", "Mobile"}, {c ? "edtCinfo" : "edtSinfo", "ImpInfo"},
                 {c ? "edtCAccountNo" : "edtSAccountNo", "AccountNo"}, {c ? "edtCDutiesNo" : "edtSDutiesNo", "DutiesNo"},
                 {c ? "edtCAddress" : "edtSAddress", "Address"}, {c ? "edtCCommerce" : "edtSCommerce", "Commerce"},
                 {c ? "moCRemark" : "moSupplyRemark", "Remark"}});
        // The type control is a drop-down holding a position, so a NULL type must become "-1", no
        // entry chosen, and not a blank text.
        v[c ? QStringLiteral("cbCType") : QStringLiteral("cbSType")] =
            rs.isNull(0, QStringLiteral("TypeID")) ? QStringLiteral("-1") : rs.text(0, QStringLiteral("TypeID"));
        // Up to 15 significant digits are kept and trailing zeros vanish: a stored 5000.00 is
        // shown as 5000.
        if (c) v[QStringLiteral("edtCCreditDegree")] = QString::number(rs.number(0, QStringLiteral("CreditDegree")), 'g', 15);
        // From here to the class ID are the values the rules compare with: the number for the
        // "default" rule, number and name for the "taken" rules, flag and class for the partner
        // queries.
        state.loadedNo = rs.text(0, QStringLiteral("ClientNO"));
        state.loadedName = rs.text(0, QStringLiteral("ClientName"));
        state.csFlag = static_cast<int>(rs.integer(0, QStringLiteral("CSFlag")));
        state.classId = rs.integer(0, QStringLiteral("classID"));
        // Taken from the same result as the entries, so the stamp describes exactly the row the
        // page shows; a second read could already see another PC's change.
        state.stamp = rowStamp(rs, 0, stampOf(kind).columns);
        return true;
    }
    if (kind == kStation) {
        const db::ResultSet rs = db::query(
            db, QStringLiteral("SELECT WorkName, WholeNo, Remark, workFlag FROM TabWorkProcedure WHERE ID = :id"), key);
        if (rs.isEmpty()) return false;
        put(rs, {{"edtInSubNo", "WorkName"}, {"edtInSubPrdtName", "WholeNo"}, {"edtInSubPlace", "Remark"}});
        // The flag is reduced to two states: 1 selects "1", anything else, NULL included, selects
        // "0".
        v[QStringLiteral("radBtn")] = rs.integer(0, QStringLiteral("workFlag")) == 1 ? QStringLiteral("1") : QStringLiteral("0");
        state.loadedName = rs.text(0, QStringLiteral("WorkName"));
        state.stamp = rowStamp(rs, 0, stampOf(kind).columns);
        return true;
    }
    if (kind == kRouting) {
        const db::ResultSet rs = db::query(
            db, QStringLiteral("SELECT RoutNo, Routname, WorkTxt, Remark, ToWork, toWorkID, iState FROM tabRouting "
                               "WHERE ID = :id"),
            key);
        if (rs.isEmpty()) return false;
        // Cmbstate receives iState unchanged and relies on the order of routingStates.
        put(rs, {{"Edt_RoutBarcode", "RoutNo"}, {"EdtRoutname", "Routname"}, {"CmbWproc", "WorkTxt"},
                 {"RoutRemark", "Remark"}, {"CmbTowork", "ToWork"}, {"CmbTowork.id", "toWorkID"}, {"Cmbstate", "iState"}});
        state.loadedNo = rs.text(0, QStringLiteral("RoutNo"));
        state.loadedName = rs.text(0, QStringLiteral("Routname"));
        state.stamp = rowStamp(rs, 0, stampOf(kind).columns);
        return true;
    }
    if (kind == kErrBill) {
        // Product number and client name come from subqueries, so a bill whose product or client
        // row is gone still loads, with that text empty; an inner join would report the bill as
        // missing.
        const db::ResultSet rs = db::query(
            db, QStringLiteral("SELECT ID, DuctID, (SELECT ProductNO FROM tabProduct WHERE tabProduct.ID = tabErrDuct.DuctID) "
                               "AS ProductNo, CodeBar, ComeNum, errNum, Reason, Howdeal, Clientid, "
                               "(SELECT ClientName FROM tabClient WHERE tabClient.ID = tabErrDuct.Clientid) AS ClientName, "
                               "OrderNo, workMan, AuditFlag FROM tabErrDuct WHERE ID = :id"),
            key);
        if (rs.isEmpty()) return false;
        put(rs, {{"deptDuct", "ProductNo"}, {"deptDuct.id", "DuctID"}, {"edtCodebar", "CodeBar"}, {"edtDiscr", "Reason"},
                 {"edtDeal", "Howdeal"}, {"cobClient", "ClientName"}, {"cobClient.id", "Clientid"}, {"edtNo", "OrderNo"},
                 {"ComMan", "workMan"}});
        v[QStringLiteral("ComeNum")] = QString::number(rs.number(0, QStringLiteral("ComeNum")), 'g', 15);
        v[QStringLiteral("errnum")] = QString::number(rs.number(0, QStringLiteral("errNum")), 'g', 15);
        // Any value but 0 counts as audited, and the "audited" rule then refuses the page.
        state.audited = rs.integer(0, QStringLiteral("AuditFlag")) != 0;
        state.loadedNo = rs.text(0, QStringLiteral("OrderNo"));
        state.stamp = rowStamp(rs, 0, stampOf(kind).columns);
        return true;
    }
    return false;
}

PickList stepList(db::Database& db) {
    // A step's description (工位描述) is optional: a step without one is
    // known by its station's name, or by the name the step keeps.
    const db::ResultSet rs =
        db::query(db, QStringLiteral("SELECT w.ID, w.WorkName, p.WorkName, w.WorkNo FROM tabWorkFlow w "
                                     "LEFT JOIN TabWorkProcedure p ON p.ID = w.proworkID ORDER BY w.ID"));
    // keys and texts run in parallel, one pair for each step; a step with no text in any of the
    // three columns is still added, with an empty text, so that the positions keep matching.
    PickList out;
    for (int i = 0; i < rs.size(); ++i) {
        QString text;
        // The first column with text wins: the step's own description, then its station's name,
        // then WorkNo. Columns are read by position because two of them are both called WorkName.
        for (int column : {1, 2, 3})
            if (text.isEmpty()) text = rs.text(i, column).trimmed();
        out.keys << rs.integer(i, 0);
        out.texts << text;
    }
    return out;
}

}  // namespace mes::dbtab
