// A database for the list window and edit dialog tests: registers, a route,
// store entries, a route record and the repair ledgers, all dated around
// the fixture's today (2026-12-17), and a context whose log writes
// TabOperRecord.
#pragma once

#include "planning_fixture.h"

#include <QString>

namespace mes::test {

// Where the tests leave their pictures.
QString outputPath(const QString& name);

class DbTabFixture : public PlanningFixture {
public:
    explicit DbTabFixture(const std::string& engine);
    WindowContext context(const QString& home = {});
    // Fills the ledgers and registers (the rows the list tests count).
    void fill();
    // Rows of TabOperRecord with REMARK.
    int logged(const QString& remark);
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"));

    qint64 product = 0, otherProduct = 0;
    qint64 stationA = 0, stationB = 0, spare = 0;
    qint64 stepA = 0, stepB = 0, otherStep = 0;
    qint64 client = 0, supplier = 0;
    qint64 record = 0, record2 = 0, repair = 0, comein = 0, out = 0;
};

}  // namespace mes::test
