// A small factory for the station tests: a line, stations, a product with a
// route of sequenced steps (each on its own station, station function 2),
// optional sibling steps and automatic materials, schedule rows, tasks and
// registered barcodes.
#pragma once

#include "database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mes::test {

// What Factory::build makes besides the line, the products and the route.
struct FactoryOptions {
    int steps = 4;             // sequenced steps of the route, one station each
    bool sibling = false;      // a sibling step at the second step, on a station of its own
    int autoNeed = 0;          // > 0: the second step consumes that many materials per product
    QList<double> stock = {};  // ... from these stock rows of the material
};

struct Factory {
    int line = 0;
    int product = 0;
    int otherProduct = 0;
    int material = 0;
    QList<int> stations;  // station of each sequenced step
    QList<int> steps;     // tabWorkFlow ids of the sequenced steps
    int siblingStep = 0;  // a sibling of steps[1] on a station of its own, when made
    int siblingStation = 0;
    QString routingFail;  // a routing code back to the first step, state 0
    qint64 fileInUse = 0; // the product's process file the stations work by (V1.0)

    // Builds the line, its products and a route as OPTIONS say.
    static Factory build(db::Database& db, const FactoryOptions& options = {});
    // Registers COUNT product barcodes PREFIX0001.. of the line's product.
    QStringList registerProducts(db::Database& db, const QString& prefix, int count, int kind = 1) const;
    // A production task of the line's product with planned count PLANNED.
    qint64 addTask(db::Database& db, int planned) const;
    // Gives the product more editions of its process file beside the one in
    // use: a newer audited one, a stopped one and a draft, each with a copy
    // of every line the file in use holds now. Only the file in use counts.
    void addEditions(db::Database& db) const;
};

}  // namespace mes::test
