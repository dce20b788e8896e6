/*
 * Lists, deletes and imports clients straight on tabClient, where CSFlag 0 marks the rows treated
 * as clients. The delete is all or nothing: it looks for uses of every client first and removes
 * rows only if none was found. The import works the other way, with one transaction per sheet row,
 * so that a failing row is reported and the others stay.
 */
#include "client_store.h"

#include "catalog.h"
#include "db_error.h"
#include "dbtab_store.h"
#include "ids.h"
#include "row_uses.h"
#include "sql.h"
#include "transaction.h"

#include <QSet>

namespace mes::registers {

// The column order is a contract: the client window reads the key from column 0 and formats
// columns 5 and 6 as money by position. The category name comes from a subquery rather than a
// join, so a client whose category does not exist is still listed, with that column empty.
db::ResultSet listClients(db::Database& db, qint64 category, bool all) {
    return db::query(
        db,
        QStringLiteral("SELECT ID, ClientNO AS 客户编号, ClientName AS 客户名称, "
                       "(SELECT CltName FROM tabCltType WHERE tabCltType.Id = tabClient.classID) AS 类型, "
                       "ClGrdID AS 信誉等级, COALESCE(CreditDegree, 0) AS 信誉额度, COALESCE(AccountRec, 0) AS 结余款, "
                       "ManName AS 企业代表, Phone AS 电话, Fax AS 传真, Mobile AS 移动电话, ImpInfo AS 开户行, "
                       "AccountNo AS 帐号, DutiesNo AS 税号, Address AS 送货地址, Commerce AS 商务地址, Remark AS 备注 "
                       "FROM tabClient WHERE CSFlag = 0") +
            (all ? QString() : QStringLiteral(" AND classID = :c")) + QStringLiteral(" ORDER BY ClientNO, ID"),
        all ? db::Params{} : db::Params{{":c", category}});
}

ClientDelete deleteClients(db::Database& db, const QList<qint64>& ids) {
    return db::inTransaction(db, [&] {
        ClientDelete out;
        QStringList used;
        QList<qint64> doomed;
        for (qint64 id : ids) {
            // Skipped without a message; the other ids are still processed.
            if (db::isDefaultPartner(id)) continue;
            doomed << id;
            // One use is enough to refuse. The loop goes on regardless, so that the refusal names
            // each client in use and not just the first.
            const std::optional<db::RowUse> use = db::firstUse(db, db::RowKind::Partner, id);
            if (!use) continue;
            // COALESCE is needed because joining text with NULL gives NULL, which would lose the
            // name of a client without a number.
            const QString name = db::scalar(db, QStringLiteral("SELECT COALESCE(ClientNO, '') || ' ' || "
                                                               "COALESCE(ClientName, '') FROM tabClient WHERE ID = :id"),
                                            {{":id", id}}).toString();
            used << QStringLiteral("%1（%2）").arg(name, use->text());
        }
        if (!used.isEmpty()) {
            out.refusal = QStringLiteral("这些客户已被使用，不能删除：\n") + used.join(QLatin1Char('\n'));
            return out;
        }
        // Reached only when no client is in use. The CSFlag condition keeps rows of another kind
        // even if their id was passed.
        for (qint64 id : doomed)
            out.deleted += db::exec(db, QStringLiteral("DELETE FROM tabClient WHERE ID = :id AND CSFlag = 0"), {{":id", id}});
        return out;
    });
}

ClientImport importClients(db::Database& db, const QList<QStringList>& rows, const std::function<qint64()>& tick) {
    QSet<QString> taken;
    const db::ResultSet nos = db::query(db, QStringLiteral("SELECT ClientNO FROM tabClient"));
    // Numbers are collected from the whole table, whatever the CSFlag, so an imported client does
    // not get the number of another kind of row either.
    for (int i = 0; i < nos.size(); ++i) taken.insert(nos.text(i, 0));
    ClientImport report;
    // The client sheet has the supplier sheet's columns; column 3 is the
    // credit grade here.
    const QList<dbtab::SupplierRow> clients = dbtab::mapSupplierRows(rows, taken, tick, &report.refused, QStringLiteral("信誉等级"));
    for (const dbtab::SupplierRow& s : clients) {
        try {
            // The id is reserved inside the row's own transaction. The field typeId carries the
            // credit grade from column 3 and is stored as text in ClGrdID; classID is not set
            // here, and the balance starts at 0.
            db::inTransaction(db, [&] {
                db::exec(db,
                         QStringLiteral("INSERT INTO tabClient (ID, ClientName, ClientNO, ClGrdID, CreditDegree, Rebate, "
                                        "ManName, Phone, Fax, Mobile, ImpInfo, AccountNo, DutiesNo, Address, Commerce, "
                                        "Remark, CSFlag, AccountRec) VALUES (:id, :name, :no, :grade, :credit, :rebate, "
                                        ":man, :phone, :fax, :mobile, :info, :account, :duties, :address, :commerce, "
                                        ":remark, 0, 0)"),
                         {{":id", db::reserveId(db, QStringLiteral("tabClient"))}, {":name", s.name}, {":no", s.no},
                          {":grade", QString::number(s.typeId)}, {":credit", s.credit}, {":rebate", s.rebate},
                          {":man", s.man}, {":phone", s.phone}, {":fax", s.fax}, {":mobile", s.mobile},
                          {":info", s.info}, {":account", s.account}, {":duties", s.duties}, {":address", s.address},
                          {":commerce", s.commerce}, {":remark", s.remark}});
            });
            // A DbError jumps past this line, so a row counts only after its transaction has
            // returned.
            ++report.imported;
        } catch (const db::DbError& e) {
            // The failed row is noted with its sheet line, after those the mapping has already
            // refused, and the loop continues with the next.
            report.refused << QStringLiteral("第%1行: %2").arg(s.line).arg(e.text());
        }
    }
    return report;
}

}  // namespace mes::registers
