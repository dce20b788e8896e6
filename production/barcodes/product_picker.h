// The product drop-down of the barcode windows: a popup list of products
// under a product box, filled by its owner with the products of the picker
// filter. Stands in for the product tree picker until that one is built.
#pragma once

#include "crt_code_service.h"

#include <QList>
#include <QListWidget>

namespace mes::production {

class ProductPicker : public QListWidget {
    Q_OBJECT
public:
    explicit ProductPicker(QWidget* owner);

    // Shows ROWS under ANCHOR; the choice comes back through chosen().
    void popup(QWidget* anchor, const QList<ProductRow>& rows);
    const QList<ProductRow>& rows() const { return rows_; }
    // Takes row INDEX as if the user had chosen it (Enter or a click).
    void choose(int index);

signals:
    void chosen(const mes::production::ProductRow& product);

private:
    QList<ProductRow> rows_;
};

// "ProductNO[ProductName]", as the product box shows a chosen product.
QString productCaption(const ProductRow& p);

}  // namespace mes::production
