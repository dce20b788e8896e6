/*
 * Seeds a test database with linked rows for clients, products, stations, routes, store entries,
 * route records and repair bills, and keeps the ids of the key rows in the fixture's fields for
 * the tests to use. Parents go in before children, because later inserts bind the ids that earlier
 * ones returned. The context's log callback writes to the same database that logged() and count()
 * read, so a test can check what a window recorded.
 */
#include "dbtab_fixture.h"

#include "sql.h"

#include <QDir>

namespace mes::test {

namespace {
// RETURNING ID makes the insert itself yield the new key, so no second query is needed. The
// statement passed in must therefore end where that clause can follow, and its table needs an ID
// column.
qint64 insert(db::Database& db, const QString& sql, const db::Params& p = {}) {
    return db::scalar(db, sql + QStringLiteral(" RETURNING ID"), p).toLongLong();
}
}  // namespace

QString outputPath(const QString& name) {
    // mkpath also succeeds when the folder already exists, so tests may call this in any order.
    // Only the folder is created; the file is left to the caller.
    QDir().mkpath(QStringLiteral(MES_TEST_OUTPUT_DIR));
    return QDir(QStringLiteral(MES_TEST_OUTPUT_DIR)).filePath(name);
}

DbTabFixture::DbTabFixture(const std::string& engine) : PlanningFixture(engine) {}

WindowContext DbTabFixture::context(const QString& home) {
    WindowContext c = PlanningFixture::context(home);
    // The lambda captures this, so the context and its copies must not be used after the fixture
    // is gone.
    c.log = [this](const QString& type, const QString& window, const QString& remark) {
        db::exec(db(), QStringLiteral("INSERT INTO TabOperRecord (ManID, OperType, WinFlag, Remark) VALUES ('Admin', :t, :w, :r)"),
                 {{QStringLiteral(":t"), type}, {QStringLiteral(":w"), window}, {QStringLiteral(":r"), remark}});
    };
    return c;
}

// Matches the whole remark, not a part of it, and gives 0 when nothing was logged.
int DbTabFixture::logged(const QString& remark) {
    return db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = :r"),
                      {{QStringLiteral(":r"), remark}})
        .toInt();
}

// Both arguments become SQL text as they stand, since a table name cannot be bound; values inside
// the condition need their own quotes. The two-argument arg() fills both places in one pass, so a
// %1 within the condition stays untouched.
int DbTabFixture::count(const QString& table, const QString& where) {
    return db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
}

// Meant to run once on a fresh database: nothing here looks for existing rows, and the id fields
// stay 0 until it has run.
void DbTabFixture::fill() {
    db::Database& d = db();
    for (const auto& [type, rec, code] : {std::tuple{0, 0, "普通客户"}, std::tuple{0, 1, "重要客户"},
                                          std::tuple{1, 0, "材料供应商"}, std::tuple{1, 1, "外协厂"}})
        db::exec(d, QStringLiteral("INSERT INTO TabGramCode (TypeID, RecordID, MyCode) VALUES (:t, :r, :c)"),
                 {{QStringLiteral(":t"), type}, {QStringLiteral(":r"), rec}, {QStringLiteral(":c"), QString::fromUtf8(code)}});
    // The default supplier and client hold ids 1 and 2.
    db::exec(d, QStringLiteral("INSERT INTO tabClient (ClientNO, ClientName, CSFlag) VALUES ('00000', '默认供应商', 1), "
                               "('00000', '默认客户', 0)"));
    // Must follow the default rows, or these two would take ids 1 and 2.
    client = insert(d, QStringLiteral("INSERT INTO tabClient (ClientNO, ClientName, CSFlag, TypeID) VALUES ('C01', '甲公司', 0, 1)"));
    supplier = insert(d, QStringLiteral("INSERT INTO tabClient (ClientNO, ClientName, CSFlag, TypeID) VALUES ('S01', '乙工厂', 1, 1)"));

    product = addProduct(QStringLiteral("P100"), QStringLiteral("电表"));
    otherProduct = addProduct(QStringLiteral("P200"), QStringLiteral("水表"));
    stationA = addStation(QStringLiteral("装配一"));
    stationB = addStation(QStringLiteral("检测一"), 0, 1);
    // No route step below uses this station.
    spare = addStation(QStringLiteral("备用"));
    // Returns the step's own id, which is not the station's: the station id goes into proworkID.
    // The name fills both WorkNo and WorkName.
    auto step = [&](qint64 duct, int order, qint64 station, const QString& name, int end) {
        return insert(d, QStringLiteral("INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, WorkName, isEnd, MinNum, MaxNum, "
                                        "mUnit, modelNO, proworkID) VALUES (:p, :o, :no, :n, :e, 2, 2.5, 'V', 1, :s)"),
                      {{QStringLiteral(":p"), duct}, {QStringLiteral(":o"), order}, {QStringLiteral(":no"), name},
                       {QStringLiteral(":n"), name}, {QStringLiteral(":e"), end}, {QStringLiteral(":s"), station}});
    };
    // The first product's route has two steps and only the second has isEnd 1; the other product's
    // single step is first and last at once. stationA thus serves two routes.
    stepA = step(product, 1, stationA, QStringLiteral("装配一"), 0);
    stepB = step(product, 2, stationB, QStringLiteral("检测一"), 1);
    otherStep = step(otherProduct, 1, stationA, QStringLiteral("装配一"), 1);

    // Store entries: one late on the last day of the range, one before it.
    db::exec(d, QStringLiteral("INSERT INTO tabProEnter (BarCode, FCode, EnterDate, DuctNO, DuctName) VALUES "
                               "('E1', 'F1', '2026-12-17 15:00:00', 'P100', '电表'), "
                               "('E0', 'F0', '2026-11-30 10:00:00', 'P100', '电表')"));
    record = insert(d, QStringLiteral("INSERT INTO tabCodeBring (CrtCode, DuctID, CurDate, iType) VALUES "
                                      "('B1', :p, '2026-12-17 16:00:00', 1)"), {{QStringLiteral(":p"), product}});
    record2 = insert(d, QStringLiteral("INSERT INTO tabCodeBring (CrtCode, DuctID, CurDate, iType) VALUES "
                                       "('B2', :p, '2026-12-03 08:00:00', 0)"), {{QStringLiteral(":p"), product}});
    // WorkTxt repeats the step names as text, so renaming a step above means changing it here too.
    // The first record gets two rows and the second gets one, three in all.
    for (const auto& [pid, work] : {std::pair{record, "装配一"}, std::pair{record, "检测一"}, std::pair{record2, "装配一"}})
        db::exec(d, QStringLiteral("INSERT INTO tabCodeBringSub (pID, CurDate, WorkTxt, ManName, iState) VALUES "
                                   "(:p, '2026-12-17 16:00:00', :w, 'Admin', 1)"),
                 {{QStringLiteral(":p"), pid}, {QStringLiteral(":w"), QString::fromUtf8(work)}});

    // The machine M1 came back twice; one repair record, one issue.
    comein = insert(d, QStringLiteral("INSERT INTO tabRepairComein (ComeinNO, ClientID, billman, ComeinDate, AuditFlag, Wgoto) "
                                      "VALUES ('WX-1', :c, '张三', '2026-12-17 11:00:00', 1, '退库')"),
                    {{QStringLiteral(":c"), client}});
    // Both lines belong to one bill and share the bar code M1, so a search by machine finds two
    // rows, told apart by the reason.
    for (const char* reason : {"不亮", "不走字"})
        db::exec(d, QStringLiteral("INSERT INTO tabRepairComeinSub (PID, ProductID, MachineBarCode, ClientModel, ComeReason) "
                                   "VALUES (:p, :d, 'M1', 'K-1', :r)"),
                 {{QStringLiteral(":p"), comein}, {QStringLiteral(":d"), product}, {QStringLiteral(":r"), QString::fromUtf8(reason)}});
    // Tied to the receipt lines by the bar code M1 alone; no id links them.
    repair = insert(d, QStringLiteral("INSERT INTO tabRepairRecord (BillNO, MachineBarCode, RepairType, ReDate, ClientName, WorkPlace) "
                                      "VALUES ('WXR-1', 'M1', '内修', '2026-12-17 12:00:00', '甲公司', '维修一')"));
    db::exec(d, QStringLiteral("INSERT INTO tabRepairRecordSub (PID, moduleBarcode, moduleNa, ComId, componentNum, joinnum) "
                               "VALUES (:p, 'MOD1', :a, :b, 2, '3')"),
             {{QStringLiteral(":p"), repair}, {QStringLiteral(":a"), product}, {QStringLiteral(":b"), otherProduct}});
    out = insert(d, QStringLiteral("INSERT INTO tabRepairOut (BillNO, ClientID, Gotowhere, OutDate, billMan, AuditFlag) "
                                   "VALUES ('WX-2', :c, '退厂', '2026-12-17 13:00:00', '李四', 0)"),
                 {{QStringLiteral(":c"), client}});
    db::exec(d, QStringLiteral("INSERT INTO tabRepairOutSub (PID, MachineBarCode) VALUES (:p, 'M1')"), {{QStringLiteral(":p"), out}});
    db::exec(d, QStringLiteral("INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('M1', '2026-12-01', :p, 1)"),
             {{QStringLiteral(":p"), product}});
    // toWorkID takes the id of the route step, not of the station, so stepA must already be set.
    db::exec(d, QStringLiteral("INSERT INTO tabRouting (RoutNo, Routname, WorkTxt, Remark, ToWork, toWorkID, iState) VALUES "
                               "('R900', '返修', '装配一', '退回装配', '装配一', :s, 1)"),
             {{QStringLiteral(":s"), stepA}});
    // The routing's number is also entered as a code, with the same text R900, but its DuctID of
    // -2 matches no product added here.
    db::exec(d, QStringLiteral("INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('R900', '2026-12-01', -2, 3)"));
}

}  // namespace mes::test
