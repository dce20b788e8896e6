#include "record_save.h"

#include "action.h"
#include "db_error.h"
#include "ids.h"
#include "number_text.h"
#include "row_stamp.h"
#include "sql.h"
#include "task_table.h"
#include "transaction.h"

namespace mes::dbtab {

namespace {

// A quantity as typed or shown (",0.00" groups thousands); 0 when it is no
// number (the page's checks refused that already).
double number(const QString& text) { return parseNumber(text, true).value_or(0); }
// A drop-down list's position; -1 when none.
int position(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : -1;
}
// A chosen row's key; 0 when none.
qint64 key(const QString& text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}
QVariant keyOrNull(qint64 id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong)); }

// The trimmed entry of CONTROL.
QString entry(const PageValues& v, const char* control) { return v.value(QString::fromLatin1(control)).trimmed(); }

[[noreturn]] void gone(const QString& message = QStringLiteral("该记录已不存在")) {
    throw db::DbError(db::DbError::Kind::Statement, message);
}

// A change is written only over the row as the page loaded it: refused
// when another PC changed or deleted it since. Locks the row.
void checkLoaded(db::Database& db, int kind, const EditState& state) {
    checkStamp(db, stampOf(kind), state.id, state.stamp, changedElsewhere(kind));
}

// The stamp of row STATE.id of KIND as just written, read in the save's
// transaction: a page that stays open keeps saving over its own save.
void restamp(db::Database& db, int kind, EditState& state) {
    state.stamp = lockedStamp(db, stampOf(kind), state.id).value_or(QString());
}

// The texts that copy station ID's name take its new name with it, in the
// rename's transaction: its route steps' WorkNo (which the shift window and
// the station program show), and the routing codes' step texts where a step
// of the station, having no description, goes by the station's name. The
// route records keep the name they were saved under.
void renameStationCopies(db::Database& db, qint64 id, const QString& oldName, const QString& name) {
    if (oldName == name) return;
    const db::Params p{{QStringLiteral(":id"), id}, {QStringLiteral(":old"), oldName}, {QStringLiteral(":new"), name}};
    db::exec(db, QStringLiteral("UPDATE tabWorkFlow SET WorkNo = :new WHERE proworkID = :id"), p);
    const QString bare =
        QStringLiteral("SELECT ID FROM tabWorkFlow WHERE proworkID = :id AND COALESCE(WorkName, '') = ''");
    db::exec(db,
             QStringLiteral("UPDATE tabRouting SET ToWork = :new WHERE ToWork = :old AND toWorkID IN (%1)").arg(bare),
             p);
    db::exec(db, QStringLiteral("UPDATE tabRouting SET WorkTxt = :new WHERE WorkTxt = :old AND EXISTS (%1)").arg(bare),
             p);
}

}  // namespace

PartnerFields partnerFields(int kind, const PageValues& v) {
    const bool c = kind == kClient;
    PartnerFields f;
    f.client = c;
    f.no = entry(v, c ? "edtCNO" : "edtSNO");
    f.name = entry(v, c ? "edtCName" : "edtSName");
    f.grade = entry(v, c ? "edtCLevel" : "edtSLevel");
    f.type = position(entry(v, c ? "cbCType" : "cbSType"));
    f.man = entry(v, c ? "edtCMan" : "edtSMan");
    f.phone = entry(v, c ? "edtCPhone" : "edtSPhone");
    f.fax = entry(v, c ? "edtCFax" : "edtSFax");
    f.mobile = entry(v, c ? "edtCMobile" : "edtSMobile");
    f.info = entry(v, c ? "edtCinfo" : "edtSinfo");
    f.account = entry(v, c ? "edtCAccountNo" : "edtSAccountNo");
    f.duties = entry(v, c ? "edtCDutiesNo" : "edtSDutiesNo");
    f.address = entry(v, c ? "edtCAddress" : "edtSAddress");
    f.commerce = entry(v, c ? "edtCCommerce" : "edtSCommerce");
    f.remark = v.value(c ? QStringLiteral("moCRemark") : QStringLiteral("moSupplyRemark"));
    if (c) f.credit = number(entry(v, "edtCCreditDegree"));
    return f;
}

QString savePartner(db::Database& db, const PartnerFields& f, EditState& state) {
    return db::inTransaction(db, [&]() -> QString {
        db::Params p{{QStringLiteral(":no"), f.no},           {QStringLiteral(":name"), f.name},
                     {QStringLiteral(":grade"), f.grade},     {QStringLiteral(":type"), f.type},
                     {QStringLiteral(":man"), f.man},         {QStringLiteral(":phone"), f.phone},
                     {QStringLiteral(":fax"), f.fax},         {QStringLiteral(":mobile"), f.mobile},
                     {QStringLiteral(":info"), f.info},       {QStringLiteral(":account"), f.account},
                     {QStringLiteral(":duties"), f.duties},   {QStringLiteral(":address"), f.address},
                     {QStringLiteral(":commerce"), f.commerce}, {QStringLiteral(":remark"), f.remark}};
        const QString who = f.client ? QStringLiteral("客户") : QStringLiteral("供应商");
        if (state.isNew) {
            p.add(QStringLiteral(":credit"), f.client ? f.credit : 0.0);
            p.add(QStringLiteral(":flag"), f.client ? 0 : 1);
            p.add(QStringLiteral(":class"), keyOrNull(f.client ? state.classId : 0));
            state.id = db::reserveId(db, QStringLiteral("tabClient"));
            p.add(QStringLiteral(":id"), state.id);
            db::exec(db, QStringLiteral(
                "INSERT INTO tabClient (ID, ClientNO, ClientName, ClGrdID, TypeID, ManName, Phone, Fax, Mobile, ImpInfo, "
                "AccountNo, DutiesNo, Address, Commerce, CreditDegree, AccountRec, Remark, CSFlag, classID) VALUES "
                "(:id, :no, :name, :grade, :type, :man, :phone, :fax, :mobile, :info, :account, :duties, :address, "
                ":commerce, :credit, 0, :remark, :flag, :class)"), p);
            return QStringLiteral("增加") + who + f.name;
        }
        checkLoaded(db, f.client ? kClient : kPartner, state);
        p.add(QStringLiteral(":id"), state.id);
        QString set = QStringLiteral(
            "UPDATE tabClient SET ClientNO = :no, ClientName = :name, ClGrdID = :grade, TypeID = :type, "
            "ManName = :man, Phone = :phone, Fax = :fax, Mobile = :mobile, ImpInfo = :info, AccountNo = :account, "
            "DutiesNo = :duties, Address = :address, Commerce = :commerce, Remark = :remark");
        if (f.client) {
            set += QStringLiteral(", CreditDegree = :credit");
            p.add(QStringLiteral(":credit"), f.credit);
        }
        if (db::exec(db, set + QStringLiteral(" WHERE ID = :id"), p) == 0) gone();
        restamp(db, f.client ? kClient : kPartner, state);
        return QStringLiteral("修改编号为%1名称为%2的%3").arg(f.no, f.name, who);
    });
}

StationFields stationFields(const PageValues& v) {
    StationFields f;
    f.name = entry(v, "edtInSubNo");
    f.wholeNo = std::max(0, position(entry(v, "edtInSubPrdtName")));
    f.remark = v.value(QStringLiteral("edtInSubPlace"));
    f.free = entry(v, "radBtn") == QLatin1String("1");
    return f;
}

QString saveStation(db::Database& db, const StationFields& f, EditState& state) {
    return db::inTransaction(db, [&]() -> QString {
        db::Params p{{QStringLiteral(":name"), f.name}, {QStringLiteral(":class"), f.wholeNo},
                     {QStringLiteral(":remark"), f.remark}, {QStringLiteral(":flag"), f.free ? 1 : 0}};
        if (!state.isNew) checkLoaded(db, kStation, state);
        // The name becomes a task column: one rule on both engines.
        const QString fault = stationNameFault(db, f.name, state.isNew ? 0 : state.id);
        if (!fault.isEmpty()) throw Refusal(fault);
        if (state.isNew) {
            state.id = db::reserveId(db, QStringLiteral("TabWorkProcedure"));
            p.add(QStringLiteral(":id"), state.id);
            db::exec(db, QStringLiteral("INSERT INTO TabWorkProcedure (ID, WorkName, WholeNo, Remark, workFlag) "
                                        "VALUES (:id, :name, :class, :remark, :flag)"), p);
            // The tasks count at the new station from now on.
            SyncStationColumn(db, QString(), f.name, !f.free);
            return QStringLiteral("增加生产工序") + f.name;
        }
        p.add(QStringLiteral(":id"), state.id);
        // The name as stored now (the stamp check locked the row).
        const QVariant stored = db::scalar(db, QStringLiteral("SELECT WorkName FROM TabWorkProcedure WHERE ID = :id"),
                                           {{QStringLiteral(":id"), state.id}});
        if (!stored.isValid() ||
            db::exec(db, QStringLiteral("UPDATE TabWorkProcedure SET WorkName = :name, WholeNo = :class, "
                                        "Remark = :remark, workFlag = :flag WHERE ID = :id"), p) == 0)
            gone();
        renameStationCopies(db, state.id, stored.toString(), f.name);
        // The station's counts in every task follow its new name.
        SyncStationColumn(db, stored.toString(), f.name, !f.free);
        restamp(db, kStation, state);
        return QStringLiteral("修改生产工序") + f.name;
    });
}

RoutingFields routingFields(const PageValues& v) {
    RoutingFields f;
    f.no = entry(v, "Edt_RoutBarcode");
    f.name = entry(v, "EdtRoutname");
    f.step = entry(v, "CmbWproc");
    f.remark = v.value(QStringLiteral("RoutRemark"));
    f.toWork = entry(v, "CmbTowork");
    bool ok = false;
    const qint64 toWork = entry(v, "CmbTowork.id").toLongLong(&ok);
    f.toWorkId = ok ? toWork : -1;
    f.state = position(entry(v, "Cmbstate"));
    return f;
}

QString saveRouting(db::Database& db, const RoutingFields& f, EditState& state, const QDate& today) {
    return db::inTransaction(db, [&]() -> QString {
        db::Params p{{QStringLiteral(":no"), f.no},         {QStringLiteral(":name"), f.name},
                     {QStringLiteral(":step"), f.step},     {QStringLiteral(":remark"), f.remark},
                     {QStringLiteral(":to"), f.toWork},     {QStringLiteral(":toid"), f.toWorkId},
                     {QStringLiteral(":state"), f.state}};
        // The step the code turns to must stay while the code is saved.
        if (f.toWorkId > 0) requireRow(db, db::RowKind::RouteStep, f.toWorkId);
        if (state.isNew) {
            state.id = db::reserveId(db, QStringLiteral("tabRouting"));
            p.add(QStringLiteral(":id"), state.id);
            db::exec(db, QStringLiteral("INSERT INTO tabRouting (ID, RoutNo, Routname, WorkTxt, Remark, ToWork, toWorkID, "
                                        "iState) VALUES (:id, :no, :name, :step, :remark, :to, :toid, :state)"), p);
            // Registered with its row, in the same transaction: the
            // register's unique code refuses one that is a barcode already.
            db::exec(db, QStringLiteral("INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, :d, -2, 3)"),
                     {{QStringLiteral(":c"), f.no}, {QStringLiteral(":d"), today.toString(QStringLiteral("yyyy-MM-dd"))}});
            return QStringLiteral("增加生产工艺") + f.name;
        }
        checkLoaded(db, kRouting, state);
        p.add(QStringLiteral(":id"), state.id);
        if (db::exec(db, QStringLiteral("UPDATE tabRouting SET RoutNo = :no, Routname = :name, WorkTxt = :step, "
                                        "Remark = :remark, ToWork = :to, toWorkID = :toid, iState = :state "
                                        "WHERE ID = :id"), p) == 0)
            gone();
        restamp(db, kRouting, state);
        return QStringLiteral("修改生产工艺") + f.name;
    });
}

ErrBillFields errBillFields(const PageValues& v) {
    ErrBillFields f;
    f.productId = key(entry(v, "deptDuct.id"));
    f.codeBar = entry(v, "edtCodebar");
    f.comeNum = number(entry(v, "ComeNum"));
    f.errNum = number(entry(v, "errnum"));
    f.reason = entry(v, "edtDiscr");
    f.deal = entry(v, "edtDeal");
    f.clientId = key(entry(v, "cobClient.id"));
    f.no = entry(v, "edtNo");
    f.man = entry(v, "ComMan");
    return f;
}

QString saveErrBill(db::Database& db, const ErrBillFields& f, EditState& state, const QDate& today) {
    return db::inTransaction(db, [&]() -> QString {
        db::Params p{{QStringLiteral(":duct"), keyOrNull(f.productId)}, {QStringLiteral(":code"), f.codeBar},
                     {QStringLiteral(":come"), f.comeNum},                {QStringLiteral(":err"), f.errNum},
                     {QStringLiteral(":reason"), f.reason},               {QStringLiteral(":deal"), f.deal},
                     {QStringLiteral(":client"), keyOrNull(f.clientId)},  {QStringLiteral(":no"), f.no},
                     {QStringLiteral(":man"), f.man}};
        // The product and partner the bill names stay while it is saved.
        if (f.productId > 0) requireRow(db, db::RowKind::Product, f.productId);
        if (f.clientId > 0) requireRow(db, db::RowKind::Partner, f.clientId);
        if (state.isNew) {
            p.add(QStringLiteral(":day"), today.toString(QStringLiteral("yyyy-MM-dd")));
            state.id = db::reserveId(db, QStringLiteral("tabErrDuct"));
            p.add(QStringLiteral(":id"), state.id);
            db::exec(db, QStringLiteral("INSERT INTO tabErrDuct (ID, DuctID, CodeBar, ComeNum, errNum, Reason, Howdeal, "
                                        "Clientid, OrderNo, curDate, workMan) VALUES (:id, :duct, :code, :come, :err, "
                                        ":reason, :deal, :client, :no, :day, :man)"), p);
            return QStringLiteral("不合格品开单");
        }
        checkLoaded(db, kErrBill, state);
        p.add(QStringLiteral(":id"), state.id);
        // An audited bill is no longer changed, even when audited meanwhile.
        if (db::exec(db, QStringLiteral("UPDATE tabErrDuct SET DuctID = :duct, CodeBar = :code, ComeNum = :come, "
                                        "errNum = :err, Reason = :reason, Howdeal = :deal, Clientid = :client, "
                                        "OrderNo = :no, workMan = :man WHERE ID = :id AND AuditFlag = 0"), p) == 0)
            gone(QStringLiteral("该单据已审核或已不存在"));
        restamp(db, kErrBill, state);
        return {};
    });
}

QString saveRecord(db::Database& db, int kind, const PageValues& v, EditState& state, const QDate& today) {
    const EditState before = state;
    try {
        switch (kind) {
        case kClient:
        case kPartner:
            return db::inTransaction(db, [&] {
                // No unique index guards a partner's number or name (old
                // data and imports may hold twins): partner saves take turns
                // on the partners' id counter and ask the page's check again
                // inside, where another PC's save is seen.
                db::lockIds(db, QStringLiteral("tabClient"));
                const BrokenRule r = brokenUniqueRule(
                    kind, v, state, [&db](const QString& what, const QString& value, const EditState& s) {
                        return valueTaken(db, what, value, s);
                    });
                if (!r.isEmpty()) throw Refusal(r.message, r.caption);
                return savePartner(db, partnerFields(kind, v), state);
            });
        case kStation:
            return saveStation(db, stationFields(v), state);
        case kRouting:
            return saveRouting(db, routingFields(v), state, today);
        case kErrBill:
            return saveErrBill(db, errBillFields(v), state, today);
        default:
            throw db::DbError(db::DbError::Kind::Misuse, QStringLiteral("没有这种编辑页: %1").arg(kind));
        }
    } catch (const db::DbError& e) {
        if (e.kind() != db::DbError::Kind::Constraint) throw;
        // Another PC took the number or name between the page's check and
        // this save, and the unique index refused it: say it as the check
        // would have said it.
        state = before;
        const BrokenRule r =
            brokenUniqueRule(kind, v, state, [&db](const QString& what, const QString& value, const EditState& s) {
                return valueTaken(db, what, value, s);
            });
        if (r.isEmpty()) throw;
        throw Refusal(r.message, r.caption);
    }
}

}  // namespace mes::dbtab
