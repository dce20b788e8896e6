// The task-day report: the template DB/TaskDay.html filled from the
// schedule list in its shown order (MyDate "MM月dd日", BillMan, and per
// row DuctNo, num, proFun, Remark).
#pragma once

#include "report_template.h"

#include <QDate>
#include <QString>

namespace mes::grid {
class GridPanel;
}

namespace mes::schedule {

// The template's path in the home folder.
QString taskDayTemplatePath(const QString& home);
grid::ReportData taskDayData(const grid::GridPanel& schedule, const QDate& endDate, const QString& account);

}  // namespace mes::schedule
