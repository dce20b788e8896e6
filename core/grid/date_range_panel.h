// The date panel of the list windows: "时间从：" a date "到" a date, both
// picked as dates, starting on the first of this month and ending today.
#pragma once

#include <QDate>
#include <QWidget>

class QDateEdit;

namespace mes::grid {

class DateRangePanel : public QWidget {
public:
    // TODAY fixes both dates; FROMLABEL and TOLABEL are the two captions.
    DateRangePanel(const QDate& today, const QString& fromLabel, const QString& toLabel, QWidget* parent = nullptr);

    QDateEdit* from() const { return from_; }
    QDateEdit* to() const { return to_; }

private:
    QDateEdit* from_;
    QDateEdit* to_;
};

}  // namespace mes::grid
