/*
 * Adds a repair step and a routing code that leads to it to a built factory, then brings products
 * there through the check-in service itself. build() comes first: station() and sendToRepair() use
 * the line and stations it stored.
 */
#include "repair_fixture.h"

#include "station_route.h"

#include "sql.h"

#include <stdexcept>

namespace mes::test {

RepairLine RepairLine::build(db::Database& db, int steps, int count) {
    RepairLine r;
    r.f = Factory::build(db, {.steps = steps});
    // The step goes in before the routing code, whose toWorkID needs the new ID.
    r.repairStep = static_cast<int>(
        db::scalar(db, "INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, mNO, modelNO, "
                       "proworkID) VALUES (:p, 99, '维修', '维修', 1, 0, 0, 2, 0) RETURNING ID",
                   {{":p", r.f.product}})
            .toLongLong());
    db::exec(db, "INSERT INTO tabRouting (RoutNo, Routname, Remark, ToWork, toWorkID, iState) "
                 "VALUES ('R999', '送修', '虚焊', '维修', :to, 0)",
             {{":to", r.repairStep}});
    r.codes = r.f.registerProducts(db, "RP", count);
    r.task = r.f.addTask(db, 10);
    return r;
}

station::CheckIn RepairLine::station(db::Database& db, int index) const {
    using namespace station;
    // The setup is read from the database again on each call. The user follows the index: station
    // 0 works as op1, station 1 as op2.
    const RouteLoad load = LoadStationRoute(db, f.line, QString::number(f.stations[index]));
    StationSetup s;
    s.lineId = f.line;
    s.stationId = QString::number(f.stations[index]);
    s.user = QStringLiteral("op%1").arg(index + 1);
    s.step = load.step;
    const StationProduct p = LoadProduct(db, f.line, s.stationId, s.step);
    s.product = p.product;
    s.siblings = p.siblings;
    s.materials = p.materials;
    return CheckIn(db, s);
}

// With INDEX 1, station 0 saves 0001 and station 1 saves R999; with INDEX 0 the first station
// sends the product to repair directly. A refused scan or save throws, so a test does not go on
// with a product that never reached repair.
void RepairLine::sendToRepair(db::Database& db, const QString& code, int index) const {
    for (int i = 0; i <= index; ++i) {
        station::CheckIn c = station(db, i);
        if (c.scan(code).kind != station::ScanResult::Kind::Accepted) throw std::runtime_error("scan refused");
        if (c.save(i == index ? QStringLiteral("R999") : QStringLiteral("0001")).kind != station::SaveResult::Kind::Saved)
            throw std::runtime_error("save refused");
    }
}

void RepairLine::bindComponent(db::Database& db, const QString& parent, const QString& code, int product) {
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, '2026-12-17', :p, 1)",
             {{":c", code}, {":p", product}});
    db::exec(db, "INSERT INTO tabCodeRelation (ptCode, cldCode) VALUES (:p, :c)", {{":p", parent}, {":c", code}});
}

}  // namespace mes::test
