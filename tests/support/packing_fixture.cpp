/*
 * Takes a two-step factory, turns its second step into packing by giving it function 3, then adds
 * a second line with the same product and an equally large task.
 */
#include "packing_fixture.h"

#include "sql.h"

namespace mes::test {

PackingLines PackingLines::build(db::Database& db, int planned) {
    PackingLines p;
    p.f = Factory::build(db, {.steps = 2});
    db::exec(db, "UPDATE tabModule SET moduleName = '包装入库' WHERE ID = 3");
    db::exec(db, "UPDATE tabWorkFlow SET modelNO = 3 WHERE ID = :id", {{":id", p.f.steps[1]}});
    p.line2 = static_cast<int>(
        db::scalar(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (2, '二号线') RETURNING ID").toLongLong());
    // GroupNo takes the new line's ID, not its LineNum 2; task2 below names the line the same way
    // in GrupNum.
    db::exec(db, "INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID) "
                 "VALUES ('2026-12-17 08:00:00', '0', :l, '', :p)",
             {{":l", p.line2}, {":p", p.f.product}});
    p.task1 = p.f.addTask(db, planned);
    p.task2 = db::scalar(db, "INSERT INTO tabCurTask (DuctId, sNumber, DoNumber, finish, GrupNum) "
                             "VALUES (:p, :n, 0, 0, :l) RETURNING ID",
                         {{":p", p.f.product}, {":n", planned}, {":l", p.line2}})
                  .toLongLong();
    return p;
}

}  // namespace mes::test
