// A line whose second station sends a product to repair with routing code
// "R999" (to the product's repair step "维修"), the station services of the
// line, and a product already sent to repair.
#pragma once

#include "check_in.h"
#include "station_fixture.h"

#include "database.h"

#include <QStringList>

namespace mes::test {

struct RepairLine {
    Factory f;
    int repairStep = 0;   // the product's unsequenced "维修" step
    QStringList codes;    // registered product barcodes
    qint64 task = 0;

    // Builds a route of STEPS stations and COUNT registered products.
    static RepairLine build(db::Database& db, int steps = 3, int count = 4);
    // The check-in service of station INDEX.
    station::CheckIn station(db::Database& db, int index) const;
    // Passes CODE through the stations before INDEX and sends it to repair
    // from station INDEX with the defect text "虚焊".
    void sendToRepair(db::Database& db, const QString& code, int index = 1) const;
    // Registers a component code of product PRODUCT and binds it into PARENT.
    static void bindComponent(db::Database& db, const QString& parent, const QString& code, int product);
};

}  // namespace mes::test
