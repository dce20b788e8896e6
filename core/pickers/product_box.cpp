#include "product_box.h"

#include "dialect.h"
#include "product_picker.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>
#include <QTableWidget>

namespace mes {
namespace {

const QString kPrefixParam = QStringLiteral(":productBoxPrefix");

}  // namespace

ProductBox::ProductBox(db::Database& db, QWidget* parent)
    : QLineEdit(parent), db_(db), picker_(new TfrmPopupTree(db, this)) {
    picker_->hide();
    picker_->onClose = [this](bool accepted) {
        if (accepted) take(true);
    };
    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(drop, &QAction::triggered, this, [this] { openDropDown(); });
    // Typing drops the taken product: the box no longer names it.
    connect(this, &QLineEdit::textEdited, this, [this] { product_ = {}; });
    connect(this, &QLineEdit::editingFinished, this, [this] { leave(); });
}

void ProductBox::setFilter(const QString& condition, const db::Params& params) {
    filter_ = condition;
    filterParams_ = params;
    prefix_.clear();
}

void ProductBox::setLookupField(const QString& field) {
    // Only one of three names of ours reaches the statement, never user text.
    column_ = field == QLatin1String("ProductName") ? QStringLiteral("ProductName")
              : field == QLatin1String("BarCode")   ? QStringLiteral("BarCode")
                                                    : QStringLiteral("ProductNo");
}

void ProductBox::setProduct(const ProductHit& p) {
    product_ = p;
    setText(showName_ ? p.no + QLatin1Char('[') + p.name + QLatin1Char(']') : p.no);
    setModified(false);
}

void ProductBox::clearProduct() {
    product_ = {};
    clear();
    setModified(false);
}

bool ProductBox::query() {
    QStringList where;
    db::Params params = filterParams_;
    if (!filter_.isEmpty()) where << QLatin1Char('(') + filter_ + QLatin1Char(')');
    if (!prefix_.isEmpty()) {
        where << QStringLiteral("lower(%1) LIKE lower(%2) ESCAPE '\\'").arg(column_, kPrefixParam);
        params.add(kPrefixParam, db::Dialect::escapeLike(prefix_) + QLatin1Char('%'));
    }
    QString sql;
    if (!where.isEmpty()) sql = QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    return picker_->QueryProducts(sql + QStringLiteral("ORDER BY ProductNO"), params);
}

void ProductBox::leave() {
    // Enter and the loss of focus both come here; typed text is looked up once.
    if (isModified() && !hasProduct() && !text().trimmed().isEmpty()) lookUp();
}

void ProductBox::lookUp() {
    setModified(false);
    prefix_ = text().trimmed();
    if (prefix_.isEmpty()) return;
    if (!query()) return;  // the picker has shown the failing statement
    QTableWidget* grid = picker_->productGrid;
    const int rows = grid->rowCount();
    if (rows == 1) {
        picker_->takeRow(0);
        return take(false);
    }
    for (int r = 0; r < rows; ++r) {
        if (grid->item(r, 1)->text() == prefix_) {
            picker_->takeRow(r);
            return take(false);
        }
    }
    if (rows > 0) return showDropDown();
    switch (noMatch_) {
    case NoMatch::Nothing: return;
    case NoMatch::OpenNarrowed: return showDropDown();
    case NoMatch::OpenAll:
        prefix_.clear();
        return openDropDown();
    }
}

void ProductBox::openDropDown() {
    if (query()) showDropDown();
}

void ProductBox::showDropDown() {
    picker_->move(mapToGlobal(QPoint(0, height())));
    picker_->resize(qMax(width(), picker_->width()), picker_->height());
    picker_->show();
    picker_->productGrid->setFocus();
}

QStringList ProductBox::offered() const {
    QStringList out;
    const QTableWidget* grid = picker_->productGrid;
    for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, 1)->text();
    return out;
}

void ProductBox::take(bool fromDropDown) {
    bool ok = false;
    const qint64 id = picker_->ID.toLongLong(&ok);
    if (!ok) return;
    setProduct(ProductHit{id, picker_->ProductNO, picker_->ProductName, picker_->CUnit, picker_->specs,
                          picker_->BarCode});
    if (onChosen) onChosen(product_, fromDropDown);
}

void ProductBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        leave();
        focusNextChild();
        return;
    }
    if (event->key() == Qt::Key_Plus) {
        focusPreviousChild();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace mes
