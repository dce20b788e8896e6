/*
 * Fills an empty test database with the rows station tests start from and hands back their ids in
 * a plain struct. Factory::build has to come first, because the other methods insert rows that
 * refer to the product, line and process file ids it stored. Those methods are const: they write
 * to the database passed in and leave the struct as it was. Ids come from the database itself, so
 * tests should use the fields and not literal numbers.
 */
#include "station_fixture.h"

#include "sql.h"

namespace mes::test {
namespace {

// Gets the new row's ID in the same statement by appending RETURNING ID, so the SQL must be a
// single-row INSERT with no RETURNING clause or trailing semicolon of its own.
qint64 insertId(db::Database& db, const QString& sql, const db::Params& p = {}) {
    return db::scalar(db, sql + QStringLiteral(" RETURNING ID"), p).toLongLong();
}

}  // namespace

Factory Factory::build(db::Database& db, const FactoryOptions& options) {
    const int stepCount = options.steps;
    const int autoNeed = options.autoNeed;
    const QList<double>& stock = options.stock;
    Factory f;
    // IDs are given explicitly so that module 2 exists under that number: each step inserted below
    // carries modelNO 2.
    for (int i = 0; i <= 8; ++i)
        db::exec(db, "INSERT INTO tabModule (ID, moduleName) VALUES (:id, :n)",
                 {{":id", i}, {":n", i == 2 ? QStringLiteral("工序流转") : QStringLiteral("功能%1").arg(i)}});
    f.line = static_cast<int>(insertId(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (1, '一号线')"));
    f.product = static_cast<int>(insertId(db, "INSERT INTO tabProduct (ProductNO, ProductName, BarCode) "
                                              "VALUES ('P001', '智能电表', '')"));
    f.otherProduct = static_cast<int>(insertId(db, "INSERT INTO tabProduct (ProductNO, ProductName) VALUES ('P002', '水表')"));
    f.material = static_cast<int>(insertId(db, "INSERT INTO tabProduct (ProductNO, ProductName) VALUES ('M001', '外壳')"));
    for (int i = 0; i < stepCount; ++i) {
        const int st = static_cast<int>(insertId(db, "INSERT INTO TabWorkProcedure (WorkName) VALUES (:n)",
                                                 {{":n", QStringLiteral("工位%1").arg(i + 1)}}));
        f.stations << st;
        // OrderID goes up in tens, so four steps get 10, 20, 30 and 40 and leave room for a
        // sibling in between. isEnd is 1 on the last step only, which is G4 when stepCount is 4.
        // The lists count from 0, so steps[1] is G2 with mNO 2.
        f.steps << static_cast<int>(insertId(
            db, "INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, mNO, modelNO, proworkID) "
                "VALUES (:p, :o, :no, :name, 0, :e, :m, 2, :s)",
            {{":p", f.product}, {":o", (i + 1) * 10}, {":no", QStringLiteral("G%1").arg(i + 1)},
             {":name", QStringLiteral("工序%1").arg(i + 1)}, {":e", i + 1 == stepCount ? 1 : 0}, {":m", i + 1},
             {":s", st}}));
    }
    // The schedule rows share this one time, so just the order of insertion tells an earlier row
    // from a later one.
    const QString now = QStringLiteral("2026-12-17 08:00:00");
    if (options.sibling) {
        f.siblingStation = static_cast<int>(insertId(db, "INSERT INTO TabWorkProcedure (WorkName) VALUES ('贴标')"));
        // OrderID 21 sorts right behind the second step's 20, and mNO 2 is the second step's as
        // well; workFlag 1 sets the sibling apart from the sequenced steps, which have 0.
        f.siblingStep = static_cast<int>(insertId(
            db, "INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, mNO, modelNO, proworkID) "
                "VALUES (:p, 21, 'GS', '贴标', 1, 0, 2, 2, :s)",
            {{":p", f.product}, {":s", f.siblingStation}}));
        db::exec(db, "INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID) VALUES (:d, :w, :l, '李四', :p)",
                 {{":d", now}, {":w", QString::number(f.siblingStation)}, {":l", f.line}, {":p", f.product}});
    }
    // An older schedule row naming another product, then a newer one
    // naming none, then the line's product: the latest naming a product wins.
    db::exec(db, "INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID) VALUES (:d, '0', :l, '', :p)",
             {{":d", now}, {":l", f.line}, {":p", f.product}});
    db::exec(db, "INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID) VALUES (:d, '0', :l, 'x', NULL)",
             {{":d", now}, {":l", f.line}});
    f.fileInUse = insertId(db, "INSERT INTO tabProFile (ProfileNO, DuctID, editionNO, isdel, AuditFlag) "
                               "VALUES ('PF1', :p, 'V1.0', 0, 1)",
                           {{":p", f.product}});
    // Needs a second step because steps[1] and stations[1] are read below. With a one-step route,
    // or with autoNeed 0, the stock option is ignored and no material rows are made.
    if (autoNeed > 0 && stepCount > 1) {
        db::exec(db, "INSERT INTO tabProFileSub (PID, WorkID, DuctID, Number, isAuto) VALUES (:f, :w, :m, :n, 1)",
                 {{":f", f.fileInUse}, {":w", f.steps[1]}, {":m", f.material}, {":n", autoNeed}});
        // List order decides the batch codes: a stock of {3, 5} gives BATCH-1 with 3 and BATCH-2
        // with 5.
        for (int i = 0; i < stock.size(); ++i)
            db::exec(db, "INSERT INTO tabWorkshopDuct (LineID, ProWorkID, DuctID, SNumber, MBarCode) VALUES (:l, :s, :m, :n, :b)",
                     {{":l", f.line}, {":s", f.stations[1]}, {":m", f.material}, {":n", stock[i]},
                      {":b", QStringLiteral("BATCH-%1").arg(i + 1)}});
    }
    f.routingFail = QStringLiteral("R901");
    // ToWork repeats the first step's WorkNo and WorkName as "G1(工序1)", so it must change along
    // with the names given in the loop above. Reading steps[0] requires a route of at least one
    // step.
    db::exec(db, "INSERT INTO tabRouting (RoutNo, Routname, Remark, ToWork, toWorkID, iState) "
                 "VALUES ('R901', '返工', '外观不良', :tw, :to, 0)",
             {{":tw", QStringLiteral("G1(工序1)")}, {":to", f.steps[0]}});
    return f;
}

QStringList Factory::registerProducts(db::Database& db, const QString& prefix, int count, int kind) const {
    QStringList codes;
    for (int i = 1; i <= count; ++i) {
        // Pads the number to four digits: prefix "A" and i = 12 give A0012. Numbering restarts at
        // 1 on each call, so a second call needs another prefix to get new codes.
        const QString code = prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, '2026-12-17', :p, :k)",
                 {{":c", code}, {":p", product}, {":k", kind}});
        codes << code;
    }
    return codes;
}

void Factory::addEditions(db::Database& db) const {
    struct Edition {
        const char* file;
        const char* edition;
        int stopped;
        int audited;
    };
    for (const Edition& e : {Edition{"PF2", "V2.0", 0, 1}, Edition{"PF3", "V3.0", 1, 0}, Edition{"PF4", "V4.0", 0, 0}}) {
        const qint64 id = insertId(db, "INSERT INTO tabProFile (ProfileNO, DuctID, editionNO, isdel, AuditFlag) "
                                       "VALUES (:f, :p, :e, :s, :a)",
                                   {{":f", e.file}, {":p", product}, {":e", e.edition}, {":s", e.stopped}, {":a", e.audited}});
        // Copies the lines as they stand at this moment, so a test that changes the file in use
        // afterwards makes it differ from these editions. If build made no material line, the
        // copies are empty too.
        db::exec(db, "INSERT INTO tabProFileSub (PID, WorkID, DuctID, Number, Remark, isAuto) "
                     "SELECT :id, WorkID, DuctID, Number, Remark, isAuto FROM tabProFileSub WHERE PID = :f ORDER BY ID",
                 {{":id", id}, {":f", fileInUse}});
    }
}

// Both DoNumber and finish start at 0, so the task begins with nothing done; the returned id is
// the way to find it again.
qint64 Factory::addTask(db::Database& db, int planned) const {
    return insertId(db, "INSERT INTO tabCurTask (DuctId, sNumber, DoNumber, finish, GrupNum) VALUES (:p, :n, 0, 0, :l)",
                    {{":p", product}, {":n", planned}, {":l", line}});
}

}  // namespace mes::test
