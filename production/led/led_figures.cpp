/*
 * Counts a product's planned, finished and failed pieces from a given day on and words them as
 * board lines. The caller makes the start day with monthStartText() or dayText(), passes it to
 * countLedFigures() and gives the result to ledLines(), which needs no database. Month and day
 * figures come from the same queries and differ only in that start day.
 */
#include "led_figures.h"

#include "sql.h"

#include <QLocale>

namespace mes::production {

LedCounts countLedFigures(db::Database& db, qint64 product, const QString& from) {
    LedCounts c;
    const QVariant tasks = db::scalar(db,
        QStringLiteral("SELECT SUM(sNumber) FROM tabCurTask WHERE DuctId = :p AND NowDate >= :d"),
        {{QStringLiteral(":p"), product}, {QStringLiteral(":d"), from}});
    // SUM over no rows gives NULL, not 0. The count then stays empty, and the task line shows no
    // number at all.
    if (tasks.isValid() && !tasks.isNull()) c.tasks = tasks.toLongLong();
    c.done = db::scalar(db,
        QStringLiteral("SELECT COUNT(*) FROM tabCodeBring WHERE DuctID = :p AND CurDate >= :d AND Instore = 1"),
        {{QStringLiteral(":p"), product}, {QStringLiteral(":d"), from}}).toLongLong();
    // Failures are counted among the products counted as done, so the pass
    // rate stays between 0 and 100 (a failed product still on the line is
    // neither done nor failed yet).
    c.failures = db::scalar(db,
        QStringLiteral("SELECT COUNT(DISTINCT b.ID) FROM tabCodeBring b JOIN tabCodeBringSub s ON s.pID = b.ID "
                       "WHERE s.iState = 0 AND b.DuctID = :p AND b.CurDate >= :d AND b.Instore = 1"),
        {{QStringLiteral(":p"), product}, {QStringLiteral(":d"), from}}).toLongLong();
    return c;
}

LedLines ledLines(const LedCounts& c, bool month) {
    LedLines l;
    const QString tasks = c.tasks ? QString::number(*c.tasks) : QString();
    l.tasks = (month ? QStringLiteral("本月任务：") : QStringLiteral("今日任务：")) + tasks + QStringLiteral("套 ");
    l.done = QStringLiteral("实际完成：") + QString::number(c.done) + QStringLiteral("套 ");
    const qint64 planned = c.tasks.value_or(0);
    // Without a plan the line shows 100%, which also avoids a division by zero. Otherwise the
    // fraction is dropped: 1 of 3 gives 33%, and 12 of 10 gives 120%.
    l.completion = planned == 0 ? QStringLiteral("完成率：100%")
                                : QStringLiteral("完成率：") + QString::number(c.done * 100 / planned) + QStringLiteral("%");
    // With nothing finished there is no rate to divide out, so it is shown as 100%.
    if (c.done == 0) {
        l.passRate = QStringLiteral("合格率:100% ");
    } else {
        // With 200 done and 1 failed this is 199 * 100 / 200, shown as 99.50.
        const double rate = double(c.done - c.failures) * 100.0 / double(c.done);
        // ",0.00" groups thousands; "0.00" does not.
        const QString figure = month ? QLocale(QLocale::English).toString(rate, 'f', 2)
                                     : QString::number(rate, 'f', 2);
        l.passRate = QStringLiteral("合格率:") + figure + QStringLiteral("% ");
    }
    return l;
}

QString monthStartText(const QDate& day) { return QDate(day.year(), day.month(), 1).toString(QStringLiteral("yyyy-MM-dd")); }
QString dayText(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }
QString boardDateText(const QDate& day) { return day.toString(QStringLiteral("yyyy年MM月dd日")); }

}  // namespace mes::production
