/*
 * Seeds the station functions when the constructor finds none, then lets a test add the rows it
 * needs one at a time. The helpers that return an ID reserve it first and insert the row under it,
 * so the caller can refer to the row at once. context() ties a window to this database and to the
 * fixture's own clock.
 */
#include "planning_fixture.h"
#include "window_context_builder.h"

#include "ids.h"
#include "sql.h"

namespace mes::test {

PlanningFixture::PlanningFixture(const std::string& engine) : tdb(engine) {
    // A database that already has functions keeps them. Otherwise the IDs 0 to 3 are written out,
    // because steps refer to a function by its number.
    if (db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabModule")).toInt() == 0) {
        const char* names[] = {"无", "装配", "检验", "包装"};
        for (int i = 0; i < 4; ++i)
            db::exec(db(), QStringLiteral("INSERT INTO tabModule (ID, moduleName) VALUES (:id, :n)"),
                     {{QStringLiteral(":id"), i}, {QStringLiteral(":n"), QString::fromUtf8(names[i])}});
    }
}

WindowContext PlanningFixture::context(const QString& home) {
    WindowContext c = windowContext(db(), home, QStringLiteral("Admin"), {}, allRights());
    // NOW is read at each call, so a test may move the clock after the context is made. The lambda
    // holds this fixture's address, so the fixture must outlive the context.
    c.serverNow = [this] { return now; };
    return c;
}

qint64 PlanningFixture::addStation(const QString& name, int workFlag, int wholeNo) {
    const qint64 id = db::reserveId(db(), QStringLiteral("TabWorkProcedure"));
    db::exec(db(), QStringLiteral("INSERT INTO TabWorkProcedure (ID, WorkName, WholeNo, workFlag) VALUES (:id, :n, :w, :f)"),
             {{QStringLiteral(":id"), id}, {QStringLiteral(":n"), name}, {QStringLiteral(":w"), wholeNo},
              {QStringLiteral(":f"), workFlag}});
    return id;
}

qint64 PlanningFixture::addProduct(const QString& no, const QString& name, const QString& ductClass) {
    const qint64 id = db::reserveId(db(), QStringLiteral("tabProduct"));
    db::exec(db(), QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, CUnit, DuctClass) "
                                  "VALUES (:id, :no, :n, '台', :c)"),
             {{QStringLiteral(":id"), id}, {QStringLiteral(":no"), no}, {QStringLiteral(":n"), name},
              {QStringLiteral(":c"), ductClass}});
    return id;
}

void PlanningFixture::addStaff(const QString& id, const QString& org, const QString& name) {
    db::exec(db(), QStringLiteral("INSERT INTO TabMan (ManID, OrgID, ManName) VALUES (:id, :o, :n)"),
             {{QStringLiteral(":id"), id}, {QStringLiteral(":o"), org}, {QStringLiteral(":n"), name}});
}

qint64 PlanningFixture::addLine(const QString& name) {
    // A row as the line register writes one: the fixture stays below
    // production/, so the tests of core/ may take it.
    const qint64 id = db::reserveId(db(), QStringLiteral("tabLine"));
    db::exec(db(),
             QStringLiteral("INSERT INTO tabLine (ID, LineNum, lineName, Remark, manName) VALUES (:id, 1, :n, '', '')"),
             {{QStringLiteral(":id"), id}, {QStringLiteral(":n"), name}});
    return id;
}

}  // namespace mes::test
