/*
 * Turns typed text into a product. Leaving the box or pressing Enter runs lookUp, which searches
 * by prefix and either takes one product or opens a popup list. Both ways end in take, which
 * stores the product and emits productChosen, while setProduct alone stores it without a signal.
 * The modified flag of the line edit decides whether a look-up is due.
 */
#include "product_box.h"

#include "dialect.h"
#include "sql.h"

#include <QKeyEvent>
#include <QListWidget>

namespace mes::production {

QList<ProductHit> lookUpProducts(db::Database& db, const QString& prefix, bool noRaw, const QString& field) {
    // FIELD is one of three names of ours, never user text.
    const QString column = field == QLatin1String("ProductName") ? QStringLiteral("ProductName")
                           : field == QLatin1String("BarCode")   ? QStringLiteral("BarCode")
                                                                 : QStringLiteral("ProductNo");
    QString sql = QStringLiteral(
                      "SELECT ID, ProductNo, ProductName, CUnit FROM tabProduct "
                      "WHERE lower(%1) LIKE lower(:p) || '%' ESCAPE '\\'")
                      .arg(column);
    // A NULL class would make the comparison NULL and drop the product, so it is read as empty
    // text.
    if (noRaw) sql += QStringLiteral(" AND COALESCE(DuctClass, '') <> '原材料'");
    sql += QStringLiteral(" ORDER BY ProductNo");
    const db::ResultSet rs = db::query(db, sql, {{QStringLiteral(":p"), db::Dialect::escapeLike(prefix.trimmed())}});
    QList<ProductHit> out;
    for (int i = 0; i < rs.size(); ++i)
        out << ProductHit{rs.integer(i, 0), rs.text(i, 1), rs.text(i, 2), rs.text(i, 3)};
    return out;
}

ProductBox::ProductBox(db::Database& db, QWidget* parent) : QLineEdit(parent), db_(db), list_(new QListWidget(this)) {
    list_->setWindowFlags(Qt::Popup);
    list_->hide();
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (isModified()) lookUp();
    });
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The list's rows run parallel to hits_, since lookUp fills both in the same order; the
        // row is therefore the index of the hit.
        const int i = list_->row(item);
        list_->hide();
        if (i >= 0 && i < hits_.size()) take(hits_[i]);
    });
}

void ProductBox::setProduct(const ProductHit& p) {
    product_ = p;
    setText(p.no);
    setModified(false);
}

void ProductBox::clearProduct() {
    product_ = {};
    clear();
    setModified(false);
}

void ProductBox::take(const ProductHit& p) {
    setProduct(p);
    emit productChosen(p);
}

void ProductBox::lookUp() {
    // Cleared first, so text that finds nothing is not looked up again until the user types.
    setModified(false);
    QList<ProductHit> hits;
    try {
        hits = lookUpProducts(db_, text(), noRaw_, field_);
    } catch (const std::exception&) {
        return;  // a failed look-up finds nothing
    }
    if (hits.isEmpty()) return;
    if (hits.size() == 1) return take(hits.first());
    // With A1 typed and A1, A10 and A12 found, A1 is taken without asking.
    for (const ProductHit& h : hits)
        if (h.no == text().trimmed()) return take(h);
    hits_ = hits;
    list_->clear();
    for (const ProductHit& h : hits) list_->addItem(h.no + QStringLiteral("  ") + h.name);
    list_->setCurrentRow(0);
    list_->move(mapToGlobal(QPoint(0, height())));
    list_->resize(qMax(width(), 300), 200);
    list_->show();
}

void ProductBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // lookUp clears the modified flag, so an editingFinished raised by the focus change does
        // not search a second time.
        if (isModified()) lookUp();
        focusNextChild();
        return;
    }
    if (e->text() == QLatin1String("+")) {
        focusPreviousChild();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

}  // namespace mes::production
