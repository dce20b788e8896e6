// Production-plan bookkeeping of the scheduling lists: a plan is done when
// none of its lines has more planned than started.
#pragma once

#include "database.h"

#include <QString>

namespace mes {

// Marks done (Dofin 1) every plan none of whose lines still has a planned
// number (CurNumber) above its started number (beginDoNum); a plan without
// lines counts as done. Returns the number of plans it wrote. Throws
// db::DbError.
int updatePlanFinished(db::Database& db);

// Adds N (negative to take back) to the started number of the line of
// product PRODUCT_ID in the plan numbered PLAN_NO. Returns the number of
// lines changed (0 when there is no such line). Throws db::DbError.
int addPlanSubDone(db::Database& db, const QString& planNo, int productId, int n);

}  // namespace mes
