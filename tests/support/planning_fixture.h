// A database with what the planning tests need: the station functions and
// helpers that add staff, stations and products.
#pragma once

#include "test_db.h"
#include "window_context.h"

#include <QDateTime>
#include <QString>

namespace mes::test {

class PlanningFixture {
public:
    explicit PlanningFixture(const std::string& engine);
    TestDatabase tdb;
    db::Database& db() { return tdb.db(); }
    WindowContext context(const QString& home = {});

    qint64 addStation(const QString& name, int workFlag = 0, int wholeNo = 0);
    qint64 addProduct(const QString& no, const QString& name, const QString& ductClass = {});
    void addStaff(const QString& id, const QString& org, const QString& name);
    qint64 addLine(const QString& name);
    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(9, 30));
};

}  // namespace mes::test
