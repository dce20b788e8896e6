/*
 * Builds a row of two captioned date edits with calendar popups; callers read the chosen dates
 * through from() and to().
 */
#include "date_range_panel.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace mes::grid {

DateRangePanel::DateRangePanel(const QDate& today, const QString& fromLabel, const QString& toLabel,
                               QWidget* parent)
    : QWidget(parent), from_(new QDateEdit(this)), to_(new QDateEdit(this)) {
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    to_->setDate(today);
    // With today at 2024-03-15 the range starts as 2024-03-01 to 2024-03-15; it does not move when
    // the day changes.
    from_->setDate(QDate(today.year(), today.month(), 1));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(fromLabel, this));
    row->addWidget(from_);
    row->addWidget(new QLabel(toLabel, this));
    row->addWidget(to_);
    row->addStretch();
}

}  // namespace mes::grid
