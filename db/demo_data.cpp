#include "demo_data.h"

#include "ids.h"
#include "sql.h"
#include "transaction.h"

namespace mes::db {
namespace {

// Every function number a right can name: Admin may use everything.
QString allRights() {
    QString qx;
    for (int n = 1; n <= 999; ++n) qx += QString::number(n) + QLatin1Char(',');
    return qx;
}

qint64 insertReturningId(Database& db, const QString& sql, const Params& params) {
    return scalar(db, sql + QStringLiteral(" RETURNING ID"), params).toLongLong();
}

}  // namespace

bool needsFirstAccount(Database& db) {
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM tabPower")).toLongLong() == 0;
}

// Admin within the caller's transaction; false when an account exists.
// PCs that start together on a new database race here: the unique account
// name lets one of them insert and the others find it done.
// The station functions of the workstation program come with it: fixed
// ids the code relies on, not factory data.
static bool insertAdmin(Database& db, const QString& adminHash) {
    if (!needsFirstAccount(db)) return false;
    if (exec(db, QStringLiteral("INSERT INTO tabPower (Acct, Pwd, Qx, Remark, PlaceId) "
                                "VALUES ('Admin', :pwd, :qx, '系统管理员', '') ON CONFLICT DO NOTHING"),
             {{":pwd", adminHash}, {":qx", allRights()}}) != 1)
        return false;
    const QStringList modules = {QStringLiteral("无"), QStringLiteral("装配"),
                                 QStringLiteral("工序流转"), QStringLiteral("包装入库"),
                                 QStringLiteral("称重"), QStringLiteral("测高"),
                                 QStringLiteral("测高(反向)"), QStringLiteral("测电阻"),
                                 QStringLiteral("两步测电阻")};
    for (int i = 0; i < modules.size(); ++i)
        exec(db, QStringLiteral("INSERT INTO tabModule (ID, moduleName) VALUES (:id, :n) "
                                "ON CONFLICT (ID) DO NOTHING"),
             {{":id", i}, {":n", modules[i]}});
    return true;
}

void createFirstAccount(Database& db, const QString& adminHash) {
    inTransaction(db, [&] { insertAdmin(db, adminHash); });
}

void seedDemoFactory(Database& db, const QString& adminHash) {
    inTransaction(db, [&] {
        if (!insertAdmin(db, adminHash)) return;
        exec(db, QStringLiteral("INSERT INTO tabini (ID, int1, int2) VALUES (10, 7, 0) "
                                "ON CONFLICT (ID) DO NOTHING"));

        exec(db, QStringLiteral("INSERT INTO tabClient (ClientNO, ClientName, CSFlag) VALUES "
                                "('S0001', '默认供应商', 1)"));
        exec(db, QStringLiteral("INSERT INTO tabClient (ClientNO, ClientName, CSFlag) VALUES "
                                "('C0001', '默认客户', 0)"));

        // Lines, products and route steps take their ids from the allocator
        // everywhere, so the demo's rows do too.
        exec(db, QStringLiteral("INSERT INTO tabLine (ID, LineNum, lineName, Remark) "
                                "VALUES (:id, 1, '一号线', '演示生产线')"),
             {{":id", reserveId(db, QStringLiteral("tabLine"))}});

        const QStringList stations = {QStringLiteral("上料"), QStringLiteral("装配"),
                                      QStringLiteral("检测"), QStringLiteral("终检")};
        QList<qint64> stationIds;
        for (int i = 0; i < stations.size(); ++i)
            stationIds << insertReturningId(
                db, QStringLiteral("INSERT INTO TabWorkProcedure (WorkName, WholeNo, Remark) VALUES (:n, :c, '')"),
                {{":n", stations[i]}, {":c", i}});

        const qint64 material = reserveId(db, QStringLiteral("tabProduct"));
        exec(db, QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, CUnit, specs, DuctClass) "
                                "VALUES (:id, 'M001', '外壳', '个', '标准', '原材料')"),
             {{":id", material}});
        const qint64 product = reserveId(db, QStringLiteral("tabProduct"));
        exec(db, QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, CUnit, specs, DuctClass, "
                                "Is_finished_product, BarCode) VALUES (:id, 'P001', '智能电表', '台', 'DDS-1', '成品', 1, '10001')"),
             {{":id", product}});

        for (int i = 0; i < stations.size(); ++i) {
            const qint64 step = reserveId(db, QStringLiteral("tabWorkFlow"));
            exec(db, QStringLiteral(
                     "INSERT INTO tabWorkFlow (ID, DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, "
                     "mNO, modelNO, proworkID) VALUES (:id, :p, :o, :no, :name, 0, :end, :m, 2, :s)"),
                 {{":id", step}, {":p", product}, {":o", i + 1}, {":no", stations[i]},
                  {":name", stations[i]}, {":end", i + 1 == stations.size() ? 1 : 0},
                  {":m", i + 1}, {":s", stationIds[i]}});
        }
        exec(db, QStringLiteral("INSERT INTO tabRouting (RoutNo, Routname, Remark, ToWork, toWorkID, iState) "
                                "VALUES ('R001', '返修', '检测不合格', '', -1, 0)"));
    });
}

}  // namespace mes::db
