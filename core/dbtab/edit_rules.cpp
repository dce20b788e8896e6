#include "edit_rules.h"

#include "db_error.h"
#include "ids.h"
#include "number_text.h"
#include "sql.h"
#include "task_table.h"
#include "transaction.h"

#include <QRegularExpression>

namespace mes::dbtab {

namespace {

const QString kMust = QStringLiteral("系统提示!");
const QString kDup = QStringLiteral("系统提示");

// A quantity as typed or shown (",0.00" groups thousands); false when it
// is no number.
bool quantity(const QString& text, double& out) {
    const std::optional<double> v = parseNumber(text, true);
    out = v.value_or(0);
    return v.has_value();
}
bool nonNegative(const QString& text) {
    double d = 0;
    return quantity(text, d) && d >= 0;
}
double number(const QString& text) {
    double d = 0;
    return quantity(text, d) ? d : 0;
}
int position(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : -1;
}
QVariant idOrNull(const QString& text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n > 0 ? QVariant(n) : QVariant(QMetaType(QMetaType::LongLong));
}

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
    static const QHash<int, QList<Rule>> all = [] {
        QHash<int, QList<Rule>> r;
        const QString fixed = QStringLiteral("此记录为系统默认记录不能改变！");
        r[kClient] = {
            {"default", "", fixed, kMust, ""},
            {"empty", "edtCNO", QStringLiteral("客户编号不能为空!"), kMust, "edtCNO"},
            {"taken:client.no", "edtCNO", QStringLiteral("客户编号不能重复！"), kDup, "edtCNO"},
            {"empty", "edtCName", QStringLiteral("客户名称不能为空!"), kMust, "edtCName"},
            {"taken:client.name", "edtCName", QStringLiteral("客户名称不能重复！"), kDup, "edtCName"},
            {"number", "edtCCreditDegree", QStringLiteral("信誉额度非法!"), kMust, "edtCCreditDegree"},
        };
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
        r[kRouting] = {
            {"empty", "Edt_RoutBarcode", QStringLiteral("工艺条码不能为空!"), kMust, "Edt_RoutBarcode"},
            {"empty", "EdtRoutname", QStringLiteral("工艺名称不能为空!"), kMust, "EdtRoutname"},
            {"taken:routing.no", "Edt_RoutBarcode", QStringLiteral("工艺条码不能重复！"), kDup, "Edt_RoutBarcode"},
            {"taken:routing.name", "EdtRoutname", QStringLiteral("工艺名称不能重复！"), kDup, "EdtRoutname"},
            {"empty", "CmbWproc", QStringLiteral("所属工序不能为空!"), kMust, ""},
            {"empty", "RoutRemark", QStringLiteral("工艺描述不能为空!"), kMust, "RoutRemark"},
            {"empty", "CmbTowork", QStringLiteral("转向工序不能为空!"), kMust, "CmbTowork"},
        };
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
    default: return {};
    }
}

QString nextStationText() { return QStringLiteral("转向下一工位"); }
QStringList routingStates() { return {QStringLiteral("异常"), QStringLiteral("正常"), QString()}; }

BrokenRule validatePage(int kind, const PageValues& v, const EditState& state, const TakenLookup& taken) {
    for (const Rule& r : rules().value(kind)) {
        const QString value = v.value(r.field).trimmed();
        bool broken = false;
        if (r.check == QLatin1String("default")) {
            broken = !state.isNew && state.loadedNo == QLatin1String("00000");
        } else if (r.check == QLatin1String("empty")) {
            broken = value.isEmpty();
        } else if (r.check == QLatin1String("number")) {
            broken = !nonNegative(value);
        } else if (r.check == QLatin1String("audited")) {
            broken = !state.isNew && state.audited;
        } else if (r.check == QLatin1String("found")) {
            broken = !state.productFound;
        } else if (r.check.startsWith(QLatin1String("takenNew:"))) {
            broken = state.isNew && taken(r.check.mid(9), value, state);
        } else if (r.check.startsWith(QLatin1String("taken:"))) {
            // Unchanged numbers and names are not checked again.
            const bool isName = r.check.endsWith(QLatin1String(".name"));
            const QString loaded = isName ? state.loadedName : state.loadedNo;
            broken = value != loaded && taken(r.check.mid(6), value, state);
        }
        if (broken) return {r.message, r.caption, r.focus};
    }
    return {};
}

bool valueTaken(db::Database& db, const QString& what, const QString& value, const EditState& state) {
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
    if (text.isEmpty()) return true;
    db::Params p{{QStringLiteral(":v"), value}};
    if (text.contains(QLatin1String(":c"))) p.add(QStringLiteral(":c"), state.classId);
    if (text.contains(QLatin1String(":f"))) p.add(QStringLiteral(":f"), state.csFlag);
    return db::scalar(db, text, p).toLongLong() > 0;
}

QString nextErrDuctNo(const QStringList& numbers, const QDate& today) {
    static const QRegularExpression form(QStringLiteral("^J\\d{2}-\\d{2}-(\\d+)$"));
    qint64 last = 0;
    for (const QString& n : numbers) {
        const QRegularExpressionMatch m = form.match(n.trimmed());
        if (m.hasMatch()) last = std::max(last, m.captured(1).toLongLong());
    }
    return QStringLiteral("J%1-%2-%3")
        .arg(today.toString(QStringLiteral("yy")), today.toString(QStringLiteral("MM")))
        .arg(last + 1, 3, 10, QLatin1Char('0'));
}

QString proposeErrDuctNo(db::Database& db, const QDate& today) {
    const db::ResultSet rs = db::query(db, QStringLiteral("SELECT OrderNo FROM tabErrDuct WHERE OrderNo LIKE 'J%'"));
    QStringList numbers;
    for (int i = 0; i < rs.size(); ++i) numbers << rs.text(i, 0);
    return nextErrDuctNo(numbers, today);
}

bool loadRecord(db::Database& db, int kind, qint64 id, PageValues& v, EditState& state) {
    const db::Params key{{QStringLiteral(":id"), id}};
    state.isNew = false;
    state.id = id;
    auto put = [&](const db::ResultSet& rs, const QList<std::pair<const char*, const char*>>& map) {
        for (const auto& [control, column] : map) v[QString::fromLatin1(control)] = rs.text(0, QString::fromLatin1(column));
    };
    if (kind == kClient || kind == kPartner) {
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
        v[c ? QStringLiteral("cbCType") : QStringLiteral("cbSType")] =
            rs.isNull(0, QStringLiteral("TypeID")) ? QStringLiteral("-1") : rs.text(0, QStringLiteral("TypeID"));
        if (c) v[QStringLiteral("edtCCreditDegree")] = QString::number(rs.number(0, QStringLiteral("CreditDegree")), 'g', 15);
        state.loadedNo = rs.text(0, QStringLiteral("ClientNO"));
        state.loadedName = rs.text(0, QStringLiteral("ClientName"));
        state.csFlag = static_cast<int>(rs.integer(0, QStringLiteral("CSFlag")));
        state.classId = rs.integer(0, QStringLiteral("classID"));
        return true;
    }
    if (kind == kStation) {
        const db::ResultSet rs = db::query(
            db, QStringLiteral("SELECT WorkName, WholeNo, Remark, workFlag FROM TabWorkProcedure WHERE ID = :id"), key);
        if (rs.isEmpty()) return false;
        put(rs, {{"edtInSubNo", "WorkName"}, {"edtInSubPrdtName", "WholeNo"}, {"edtInSubPlace", "Remark"}});
        v[QStringLiteral("radBtn")] = rs.integer(0, QStringLiteral("workFlag")) == 1 ? QStringLiteral("1") : QStringLiteral("0");
        state.loadedName = rs.text(0, QStringLiteral("WorkName"));
        return true;
    }
    if (kind == kRouting) {
        const db::ResultSet rs = db::query(
            db, QStringLiteral("SELECT RoutNo, Routname, WorkTxt, Remark, ToWork, toWorkID, iState FROM tabRouting "
                               "WHERE ID = :id"),
            key);
        if (rs.isEmpty()) return false;
        put(rs, {{"Edt_RoutBarcode", "RoutNo"}, {"EdtRoutname", "Routname"}, {"CmbWproc", "WorkTxt"},
                 {"RoutRemark", "Remark"}, {"CmbTowork", "ToWork"}, {"CmbTowork.id", "toWorkID"}, {"Cmbstate", "iState"}});
        state.loadedNo = rs.text(0, QStringLiteral("RoutNo"));
        state.loadedName = rs.text(0, QStringLiteral("Routname"));
        return true;
    }
    if (kind == kErrBill) {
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
        state.audited = rs.integer(0, QStringLiteral("AuditFlag")) != 0;
        state.loadedNo = rs.text(0, QStringLiteral("OrderNo"));
        return true;
    }
    return false;
}

QString saveRecord(db::Database& db, int kind, const PageValues& v, EditState& state, const QDate& today) {
    auto t = [&](const char* control) { return v.value(QString::fromLatin1(control)).trimmed(); };
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    return db::inTransaction(db, [&]() -> QString {
        if (kind == kClient || kind == kPartner) {
            const bool c = kind == kClient;
            db::Params p{{QStringLiteral(":no"), t(c ? "edtCNO" : "edtSNO")},
                         {QStringLiteral(":name"), t(c ? "edtCName" : "edtSName")},
                         {QStringLiteral(":grade"), t(c ? "edtCLevel" : "edtSLevel")},
                         {QStringLiteral(":type"), position(t(c ? "cbCType" : "cbSType"))},
                         {QStringLiteral(":man"), t(c ? "edtCMan" : "edtSMan")},
                         {QStringLiteral(":phone"), t(c ? "edtCPhone" : "edtSPhone")},
                         {QStringLiteral(":fax"), t(c ? "edtCFax" : "edtSFax")},
                         {QStringLiteral(":mobile"), t(c ? "edtCMobile" : "edtSMobile")},
                         {QStringLiteral(":info"), t(c ? "edtCinfo" : "edtSinfo")},
                         {QStringLiteral(":account"), t(c ? "edtCAccountNo" : "edtSAccountNo")},
                         {QStringLiteral(":duties"), t(c ? "edtCDutiesNo" : "edtSDutiesNo")},
                         {QStringLiteral(":address"), t(c ? "edtCAddress" : "edtSAddress")},
                         {QStringLiteral(":commerce"), t(c ? "edtCCommerce" : "edtSCommerce")},
                         {QStringLiteral(":remark"), v.value(c ? QStringLiteral("moCRemark") : QStringLiteral("moSupplyRemark"))}};
            const QString who = c ? QStringLiteral("客户") : QStringLiteral("供应商");
            const QString name = t(c ? "edtCName" : "edtSName");
            if (state.isNew) {
                p.add(QStringLiteral(":credit"), c ? number(t("edtCCreditDegree")) : 0.0);
                p.add(QStringLiteral(":flag"), c ? 0 : 1);
                p.add(QStringLiteral(":class"), c && state.classId > 0 ? QVariant(state.classId) : QVariant(QMetaType(QMetaType::LongLong)));
                state.id = db::reserveId(db, QStringLiteral("tabClient"));
                p.add(QStringLiteral(":id"), state.id);
                db::exec(db, QStringLiteral(
                    "INSERT INTO tabClient (ID, ClientNO, ClientName, ClGrdID, TypeID, ManName, Phone, Fax, Mobile, ImpInfo, "
                    "AccountNo, DutiesNo, Address, Commerce, CreditDegree, AccountRec, Remark, CSFlag, classID) VALUES "
                    "(:id, :no, :name, :grade, :type, :man, :phone, :fax, :mobile, :info, :account, :duties, :address, "
                    ":commerce, :credit, 0, :remark, :flag, :class)"), p);
                return QStringLiteral("增加") + who + name;
            }
            p.add(QStringLiteral(":id"), state.id);
            QString set = QStringLiteral(
                "UPDATE tabClient SET ClientNO = :no, ClientName = :name, ClGrdID = :grade, TypeID = :type, "
                "ManName = :man, Phone = :phone, Fax = :fax, Mobile = :mobile, ImpInfo = :info, AccountNo = :account, "
                "DutiesNo = :duties, Address = :address, Commerce = :commerce, Remark = :remark");
            if (c) {
                set += QStringLiteral(", CreditDegree = :credit");
                p.add(QStringLiteral(":credit"), number(t("edtCCreditDegree")));
            }
            if (db::exec(db, set + QStringLiteral(" WHERE ID = :id"), p) == 0)
                throw db::DbError(db::DbError::Kind::Statement, QStringLiteral("该记录已不存在"));
            return QStringLiteral("修改编号为%1名称为%2的%3").arg(t(c ? "edtCNO" : "edtSNO"), name, who);
        }
        if (kind == kStation) {
            db::Params p{{QStringLiteral(":name"), t("edtInSubNo")},
                         {QStringLiteral(":class"), std::max(0, position(t("edtInSubPrdtName")))},
                         {QStringLiteral(":remark"), v.value(QStringLiteral("edtInSubPlace"))},
                         {QStringLiteral(":flag"), t("radBtn") == QLatin1String("1") ? 1 : 0}};
            if (state.isNew) {
                state.id = db::reserveId(db, QStringLiteral("TabWorkProcedure"));
                p.add(QStringLiteral(":id"), state.id);
                db::exec(db, QStringLiteral("INSERT INTO TabWorkProcedure (ID, WorkName, WholeNo, Remark, workFlag) "
                                            "VALUES (:id, :name, :class, :remark, :flag)"), p);
                // The tasks count at the new station from now on.
                SyncStationColumn(db, QString(), t("edtInSubNo"), t("radBtn") != QLatin1String("1"));
                return QStringLiteral("增加生产工序") + t("edtInSubNo");
            }
            p.add(QStringLiteral(":id"), state.id);
            // The name as stored now, not as the dialog loaded it: another PC
            // may have renamed the station since.
            const QVariant stored = db::scalar(
                db, QStringLiteral("SELECT WorkName FROM TabWorkProcedure WHERE ID = :id") + db.dialect().forUpdate(),
                {{QStringLiteral(":id"), state.id}});
            if (!stored.isValid() ||
                db::exec(db, QStringLiteral("UPDATE TabWorkProcedure SET WorkName = :name, WholeNo = :class, "
                                            "Remark = :remark, workFlag = :flag WHERE ID = :id"), p) == 0)
                throw db::DbError(db::DbError::Kind::Statement, QStringLiteral("该记录已不存在"));
            // The station's counts in every task follow its new name.
            SyncStationColumn(db, stored.toString(), t("edtInSubNo"), t("radBtn") != QLatin1String("1"));
            return QStringLiteral("修改生产工序") + t("edtInSubNo");
        }
        if (kind == kRouting) {
            bool ok = false;
            const qint64 toWork = t("CmbTowork.id").toLongLong(&ok);
            db::Params p{{QStringLiteral(":no"), t("Edt_RoutBarcode")}, {QStringLiteral(":name"), t("EdtRoutname")},
                         {QStringLiteral(":step"), t("CmbWproc")}, {QStringLiteral(":remark"), v.value(QStringLiteral("RoutRemark"))},
                         {QStringLiteral(":to"), t("CmbTowork")}, {QStringLiteral(":toid"), ok ? toWork : -1},
                         {QStringLiteral(":state"), position(t("Cmbstate"))}};
            if (state.isNew) {
                state.id = db::reserveId(db, QStringLiteral("tabRouting"));
                p.add(QStringLiteral(":id"), state.id);
                db::exec(db, QStringLiteral("INSERT INTO tabRouting (ID, RoutNo, Routname, WorkTxt, Remark, ToWork, toWorkID, "
                                            "iState) VALUES (:id, :no, :name, :step, :remark, :to, :toid, :state)"), p);
                // Registered with its row, in the same transaction: the
                // register's unique code refuses one that is a barcode already.
                db::exec(db, QStringLiteral("INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, :d, -2, 3)"),
                         {{QStringLiteral(":c"), t("Edt_RoutBarcode")}, {QStringLiteral(":d"), day}});
                return QStringLiteral("增加生产工艺") + t("EdtRoutname");
            }
            p.add(QStringLiteral(":id"), state.id);
            if (db::exec(db, QStringLiteral("UPDATE tabRouting SET RoutNo = :no, Routname = :name, WorkTxt = :step, "
                                            "Remark = :remark, ToWork = :to, toWorkID = :toid, iState = :state "
                                            "WHERE ID = :id"), p) == 0)
                throw db::DbError(db::DbError::Kind::Statement, QStringLiteral("该记录已不存在"));
            return QStringLiteral("修改生产工艺") + t("EdtRoutname");
        }
        if (kind == kErrBill) {
            db::Params p{{QStringLiteral(":duct"), idOrNull(t("deptDuct.id"))}, {QStringLiteral(":code"), t("edtCodebar")},
                         {QStringLiteral(":come"), number(t("ComeNum"))}, {QStringLiteral(":err"), number(t("errnum"))},
                         {QStringLiteral(":reason"), t("edtDiscr")}, {QStringLiteral(":deal"), t("edtDeal")},
                         {QStringLiteral(":client"), idOrNull(t("cobClient.id"))}, {QStringLiteral(":no"), t("edtNo")},
                         {QStringLiteral(":man"), t("ComMan")}};
            if (state.isNew) {
                p.add(QStringLiteral(":day"), day);
                state.id = db::reserveId(db, QStringLiteral("tabErrDuct"));
                p.add(QStringLiteral(":id"), state.id);
                db::exec(db, QStringLiteral("INSERT INTO tabErrDuct (ID, DuctID, CodeBar, ComeNum, errNum, Reason, Howdeal, "
                                            "Clientid, OrderNo, curDate, workMan) VALUES (:id, :duct, :code, :come, :err, "
                                            ":reason, :deal, :client, :no, :day, :man)"), p);
                return QStringLiteral("不合格品开单");
            }
            p.add(QStringLiteral(":id"), state.id);
            // An audited bill is no longer changed, even when audited meanwhile.
            if (db::exec(db, QStringLiteral("UPDATE tabErrDuct SET DuctID = :duct, CodeBar = :code, ComeNum = :come, "
                                            "errNum = :err, Reason = :reason, Howdeal = :deal, Clientid = :client, "
                                            "OrderNo = :no, workMan = :man WHERE ID = :id AND AuditFlag = 0"), p) == 0)
                throw db::DbError(db::DbError::Kind::Statement, QStringLiteral("该单据已审核或已不存在"));
            return {};
        }
        throw db::DbError(db::DbError::Kind::Misuse, QStringLiteral("没有这种编辑页: %1").arg(kind));
    });
}

PickList stepList(db::Database& db) {
    const db::ResultSet rs = db::query(db, QStringLiteral("SELECT ID, WorkName FROM tabWorkFlow ORDER BY ID"));
    PickList out;
    for (int i = 0; i < rs.size(); ++i) {
        out.keys << rs.integer(i, 0);
        out.texts << rs.text(i, 1);
    }
    return out;
}

PickList partnerList(db::Database& db) {
    const db::ResultSet rs = db::query(db, QStringLiteral("SELECT ID, ClientName FROM tabClient ORDER BY ClientName, ID"));
    PickList out;
    for (int i = 0; i < rs.size(); ++i) {
        out.keys << rs.integer(i, 0);
        out.texts << rs.text(i, 1);
    }
    return out;
}

QStringList staffNames(db::Database& db) {
    const db::ResultSet rs = db::query(db, QStringLiteral("SELECT ManName FROM TabMan ORDER BY OrgID, ManID"));
    QStringList out;
    for (int i = 0; i < rs.size(); ++i) out << rs.text(i, 0);
    return out;
}

}  // namespace mes::dbtab
