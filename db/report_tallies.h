// The pass-rate statistics' counts, kept as route records and their steps
// are written, so a year's statistics read a row per day rather than every
// step of the year:
//   tabBillTally  per day a record started and product: the records, and
//                 those with a failed step (the first-pass yield);
//   tabStepTally  per day, product, station text, next station text (NULL
//                 apart from '') and state: the records with such a step,
//                 each record once (the inspection-station rates).
//   tabSaleTally  per day and product sold (0: a line without product): the
//                 sale lines (TovicStore, WinFlag 2) and their quantity (the
//                 unpacking statistics).
//   tabFailedStep the failed steps (iState 0) of tabCodeBringSub: their ID,
//                 record, station text and remark, a narrow copy the
//                 inspection stations' failure lists read.
// Triggers on tabCodeBring, tabCodeBringSub and TovicStore keep them in the
// writer's own transaction, whichever program or window writes, and for any
// statement, also one that writes several steps of one record (on
// PostgreSQL the steps are counted per statement, see report_tallies.cpp).
#pragma once

#include "database.h"

namespace mes::db {

// Makes the tables and triggers (again) and counts every record there is.
void createReportTallies(Database& db);
// The same for the sales' counts alone, and for the failed steps' copy.
void createSaleTallies(Database& db);
void createFailedSteps(Database& db);

}  // namespace mes::db
