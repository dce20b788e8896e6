#include "demo_data.h"

#include "catalog.h"
#include "dialect.h"
#include "ids.h"
#include "sql.h"
#include "transaction.h"

namespace mes::db {
namespace {

// Every function number a right can name: Admin may use everything.
QString allRights() {
    QString qx;
    for (int n = 1; n <= 999; ++n) qx += QString::number(n) + QLatin1Char(',');
    // The rights above 999 that the rights pages carry (hidden boxes
    // included): the stations' port settings 10001, the repair bills'
    // audit 11001, the ERP and LED menus, the hidden boxes and the menu's
    // hidden analysis commands.
    qx += QStringLiteral("10001,11001,10009,10010,2121,2122,2123,2124,2125,2126,2127,3320,4310,5330,7210,7310,7320,"
                         "8220,8310,8320,8330,8340,8350,8360,8430,8440,8450,"
                         "80003,80004,80005,80006,80007,80008,80010,80015,80016,80017,");
    // The purchase receipt's line, audit and un-audit rights.
    qx += QStringLiteral("100001,100002,100003,");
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
// The station functions of the workstation program, the default partners
// and the category roots come with it: rows the code relies on, not
// factory data.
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
    // The default supplier and client the registers keep, under the ids
    // they are known by; the partner ids come from the allocator, which
    // counts from the largest present.
    exec(db, QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, AccountRec) VALUES "
                            "(:s, '00000', '默认供应商', 1, 0), (:c, '00000', '默认客户', 0, 0)"),
         {{":s", kDefaultSupplierId}, {":c", kDefaultClientId}});
    // The roots of the product and client category trees: the first row
    // of each table is the whole register.
    exec(db, QStringLiteral("INSERT INTO tabPrdtType (pPrdtType, prdtName) VALUES (0, '总分类')"));
    exec(db, QStringLiteral("INSERT INTO tabCltType (pCltType, CltName) VALUES (0, '总分类')"));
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

        // Lines, products and route steps take their ids from the allocator
        // everywhere, so the demo's rows do too.
        exec(db, QStringLiteral("INSERT INTO tabLine (ID, LineNum, lineName, Remark) "
                                "VALUES (:id, 1, '一号线', '演示生产线')"),
             {{":id", reserveId(db, QStringLiteral("tabLine"))}});

        const QStringList stations = {QStringLiteral("上料"), QStringLiteral("装配"),
                                      QStringLiteral("检测"), QStringLiteral("终检"),
                                      QStringLiteral("包装")};
        // WholeNo is the station's class by its place in the class list
        // (0 生产装配, 1 生产检验, 4 生产完成), not its place on the line.
        const int classes[] = {0, 0, 1, 1, 4};
        QList<qint64> stationIds;
        for (int i = 0; i < stations.size(); ++i)
            stationIds << insertReturningId(
                db, QStringLiteral("INSERT INTO TabWorkProcedure (WorkName, WholeNo, Remark) VALUES (:n, :c, '')"),
                {{":n", stations[i]}, {":c", classes[i]}});

        const qint64 material = reserveId(db, QStringLiteral("tabProduct"));
        exec(db, QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, CUnit, specs, DuctClass) "
                                "VALUES (:id, 'M001', '外壳', '个', '标准', '原材料')"),
             {{":id", material}});
        const qint64 product = reserveId(db, QStringLiteral("tabProduct"));
        exec(db, QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, CUnit, specs, DuctClass, "
                                "Is_finished_product, BarCode) VALUES (:id, 'P001', '智能电表', '台', 'DDS-1', '成品', 1, '10001')"),
             {{":id", product}});

        // The last station packs (station function 3); the others pass products on.
        for (int i = 0; i < stations.size(); ++i) {
            const qint64 step = reserveId(db, QStringLiteral("tabWorkFlow"));
            const bool last = i + 1 == stations.size();
            exec(db, QStringLiteral(
                     "INSERT INTO tabWorkFlow (ID, DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, "
                     "mNO, modelNO, proworkID) VALUES (:id, :p, :o, :no, :name, 0, :end, :m, :f, :s)"),
                 {{":id", step}, {":p", product}, {":o", i + 1}, {":no", stations[i]},
                  {":name", stations[i]}, {":end", last ? 1 : 0},
                  {":m", i + 1}, {":f", last ? 3 : 2}, {":s", stationIds[i]}});
        }
        exec(db, QStringLiteral("INSERT INTO tabRouting (RoutNo, Routname, Remark, ToWork, toWorkID, iState) "
                                "VALUES ('R001', '返修', '检测不合格', '', -1, 0)"));
        // The repair step of P001 (no station of its own) and the routing
        // code "R002" that sends a product there from any station, so
        // 生产维修记录 can take it and send it back.
        const qint64 repairStep = reserveId(db, QStringLiteral("tabWorkFlow"));
        exec(db, QStringLiteral("INSERT INTO tabWorkFlow (ID, DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, "
                                "mNO, modelNO, proworkID) VALUES (:id, :p, 99, '维修', '维修', 1, 0, 0, 2, 0)"),
             {{":id", repairStep}, {":p", product}});
        exec(db, QStringLiteral("INSERT INTO tabRouting (RoutNo, Routname, Remark, ToWork, toWorkID, iState) "
                                "VALUES ('R002', '送修', '虚焊', '维修', :to, 0)"),
             {{":to", repairStep}});

        // The organisation: a company with one workshop and its staff, so
        // shift scheduling has a department and workers to choose.
        exec(db, QStringLiteral("INSERT INTO TabOrg (OrgID, POrgID, GradeNo, OrgName, MangerID, State, Remark, ChdNum) "
                                "VALUES ('0', '', 0, '演示公司', '', '', '', 1)"));
        exec(db, QStringLiteral("INSERT INTO TabOrg (OrgID, POrgID, GradeNo, OrgName, MangerID, State, Remark, ChdNum) "
                                "VALUES ('001', '0', 1, '生产车间', '001001', '', '', 4)"));
        const QStringList staff = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                                   QStringLiteral("赵六")};
        for (int i = 0; i < staff.size(); ++i)
            exec(db, QStringLiteral("INSERT INTO TabMan (ManID, OrgID, ManName, Barcode, TypeID) "
                                    "VALUES (:id, '001', :n, :b, 1)"),
                 {{":id", QStringLiteral("001%1").arg(i + 1, 3, 10, QLatin1Char('0'))}, {":n", staff[i]},
                  {":b", QStringLiteral("YG%1").arg(i + 1, 4, 10, QLatin1Char('0'))}});

        // A production task of this month for the line, a counter per
        // station, the line's shift (one worker per station) and ten
        // registered product barcodes DEMO0001..DEMO0010 to walk the line.
        const QString now = scalar(db, QStringLiteral("SELECT ") + db.dialect().serverNow()).toString();
        const QString today = now.left(10);
        for (const QString& name : stations)
            exec(db, QStringLiteral("ALTER TABLE tabCurTask ADD COLUMN %1 INTEGER DEFAULT 0")
                         .arg(Dialect::quoteIdentifier(name)));
        const qint64 line = scalar(db, QStringLiteral("SELECT ID FROM tabLine WHERE LineNum = 1")).toLongLong();
        exec(db, QStringLiteral("INSERT INTO tabCurTask (DuctId, sNumber, DoNumber, NowDate, LastDate, proType, "
                                "Remark, finish, GrupNum) VALUES (:p, 10, 0, :d, :d2, 'RW-0001', '', 0, :l)"),
             {{":p", product}, {":d", today}, {":d2", today}, {":l", line}});
        for (int i = 0; i < stations.size(); ++i)
            exec(db, QStringLiteral("INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID, OrgName) "
                                    "VALUES (:d, :w, :l, :m, :p, '生产车间')"),
                 {{":d", now}, {":w", QString::number(stationIds[i])}, {":l", line}, {":m", staff[i % staff.size()]},
                  {":p", product}});
        // A store Admin may use, and an inspection request of 100 M001 that
        // passed, for a purchase receipt (采购入库) to take over.
        const qint64 store = scalar(db, QStringLiteral("INSERT INTO tabPlace (PlaceName, placeNo) VALUES ('原料库', '01') "
                                                       "RETURNING ID")).toLongLong();
        exec(db, QStringLiteral("UPDATE tabPower SET PlaceId = :p WHERE Acct = 'Admin'"),
             {{":p", QString::number(store) + QLatin1Char(',')}});
        const qint64 request = scalar(db, QStringLiteral("INSERT INTO tabToTest (ComeInNo) VALUES ('SJ-0001') "
                                                         "RETURNING ComeInID")).toLongLong();
        exec(db, QStringLiteral("INSERT INTO tabToTestSub (ComeInID, ProductID, RecNumber, CNumber, UPrice, TaxRate, "
                                "TolMoney) VALUES (:r, :m, 100, 0, 2.5, 0.17, 292.5)"),
             {{":r", request}, {":m", material}});
        for (int i = 1; i <= 10; ++i)
            exec(db, QStringLiteral("INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, :d, :p, 1)"),
                 {{":c", QStringLiteral("DEMO%1").arg(i, 4, 10, QLatin1Char('0'))}, {":d", today}, {":p", product}});
    });
}

}  // namespace mes::db
