// Production-plan updates.
#include "plan_updates.h"

#include "sql.h"

namespace mes {
namespace {

const QString kUpdatePlanFinished = QStringLiteral(
    "UPDATE tabProducePlan SET Dofin = 1 WHERE NOT EXISTS ("
    "SELECT 1 FROM tabProducePlanSub s "
    "WHERE s.Pid = tabProducePlan.ID AND s.CurNumber > s.beginDoNum)");

// A portable UPDATE: no UPDATE ... FROM, the plan found by a subquery.
const QString kAddPlanSubDone = QStringLiteral(
    "UPDATE tabProducePlanSub SET beginDoNum = beginDoNum + :n "
    "WHERE ProductId = :product "
    "AND Pid IN (SELECT ID FROM tabProducePlan WHERE PlanNO = :plan)");

}  // namespace

int updatePlanFinished(db::Database& db) {
    return db::exec(db, kUpdatePlanFinished);
}

int addPlanSubDone(db::Database& db, const QString& planNo, int productId, int n) {
    return db::exec(db, kAddPlanSubDone, {{":n", n}, {":product", productId}, {":plan", planNo}});
}

}  // namespace mes
