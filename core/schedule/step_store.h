// Route steps (tabWorkFlow) as the route-step editor writes them, and the
// lists the editor picks from. A route keeps at most one finishing step
// (isEnd 1): saving a finishing step clears the mark on the product's
// other steps in the same transaction, when it is new and when it changes.
#pragma once

#include "database.h"
#include "result_set.h"
#include "row_stamp.h"

#include <QList>
#include <QString>

namespace mes::schedule {

struct StepRecord {
    qint64 id = 0;  // 0: a new step
    qint64 productId = 0;
    QString productNo, productName, unit;
    int orderId = 0;
    qint64 stationId = 0;  // proworkID
    QString stationName;   // WorkNo
    QString description;   // WorkName
    QString remark;
    bool scheduled = false;  // workFlag
    bool finishing = false;  // isEnd
    double workNum = 0, minNum = 0, maxNum = 0;
    QString mUnit;
    int mNo = 0;
    qint64 moduleId = 0;  // modelNO
    QString stamp;        // the step as loaded or saved (rowStamp over stepStamp()); empty for a new one
};
// The columns of a step that the editor shows and writes.
const StampedRow& stepStamp();

struct Choice {
    qint64 id = 0;
    QString text;
};
// " SELECT ID, WorkName FROM TabWorkProcedure" and the station functions by id.
QList<Choice> stationChoices(db::Database& db);
QList<Choice> moduleChoices(db::Database& db);

bool loadStep(db::Database& db, qint64 id, StepRecord& out);

enum class StepSave { Saved, StationTaken, NotFound };
// Inserts (id 0, id set on return) or updates the step. StationTaken when
// another step of the product stands at the same station. The step takes
// the station's name as stored (WorkNo). A change over a step another PC
// changed or deleted since STEP.stamp was read, and a product or station
// another PC deleted, are refused (Refusal); nothing is written then. The
// stamp is the saved row's on return.
StepSave saveStep(db::Database& db, StepRecord& step);

// The product's steps by OrderID (ID, OrderID, WorkNo, WorkName, isEnd).
db::ResultSet productSteps(db::Database& db, qint64 productId);

}  // namespace mes::schedule
