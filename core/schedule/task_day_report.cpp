/*
 * Turns the schedule list as shown into report data: two variables for the whole report and one
 * record for each shown row.
 */
#include "task_day_report.h"

#include "grid_panel.h"

#include <QDir>

namespace mes::schedule {

QString taskDayTemplatePath(const QString& home) { return QDir(home).filePath(QStringLiteral("DB/TaskDay.html")); }

grid::ReportData taskDayData(const grid::GridPanel& g, const QDate& endDate, const QString& account) {
    grid::ReportData d;
    d.variables[QStringLiteral("MyDate")] = endDate.toString(QStringLiteral("MM月dd日"));
    d.variables[QStringLiteral("BillMan")] = account;
    const grid::GridModel* m = g.model();
    // Columns are found by caption, and these captions are the aliases in the schedule query, so
    // both must change together.
    const int no = m->columnOf(QStringLiteral("产品编号")), num = m->columnOf(QStringLiteral("生产数量"));
    const int fun = m->columnOf(QStringLiteral("任务单号")), remark = m->columnOf(QStringLiteral("备注"));
    for (int r = 0; r < g.shownRows(); ++r) {
        // The grid's sorting or filtering can make a shown row differ from its model row, and
        // shownText takes the model row.
        const int src = g.proxy()->sourceRow(r);
        d.records << QMap<QString, QString>{{QStringLiteral("DuctNo"), m->shownText(src, no)},
                                            {QStringLiteral("num"), m->shownText(src, num)},
                                            {QStringLiteral("proFun"), m->shownText(src, fun)},
                                            {QStringLiteral("Remark"), m->shownText(src, remark)}};
    }
    return d;
}

}  // namespace mes::schedule
