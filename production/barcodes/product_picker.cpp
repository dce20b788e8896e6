// Popup product list.
#include "product_picker.h"

namespace mes::production {

ProductPicker::ProductPicker(QWidget* owner) : QListWidget(owner) {
    // Qt::Popup makes the list a top-level window that closes on a click outside it; chosen() is
    // then not emitted.
    setWindowFlags(Qt::Popup);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(row(item)); });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(row(item)); });
}

void ProductPicker::popup(QWidget* anchor, const QList<ProductRow>& rows) {
    // Items are added in the order of rows_, so an item's row number is also its index here;
    // choose() relies on that.
    rows_ = rows;
    clear();
    for (const ProductRow& p : rows_) addItem(productCaption(p));
    if (!rows_.isEmpty()) setCurrentRow(0);
    resize(qMax(anchor->width(), 260), 200);
    move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    show();
    setFocus();
}

void ProductPicker::choose(int index) {
    if (index < 0 || index >= rows_.size()) return;
    // A copy, not a reference: a slot on chosen() may call popup() again, which replaces rows_.
    const ProductRow p = rows_.at(index);
    hide();
    emit chosen(p);
}

QString productCaption(const ProductRow& p) {
    return p.productNo + QLatin1Char('[') + p.productName + QLatin1Char(']');
}

}  // namespace mes::production
