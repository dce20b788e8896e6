// The product box of the planning editors: typed text is looked up as a
// prefix of ProductNo when the box is left; one match is taken, several
// take the exact match or drop a list down. Enter moves on, '+' back.
#pragma once

#include "database.h"

#include <QLineEdit>
#include <QList>

class QListWidget;

namespace mes::production {

struct ProductHit {
    qint64 id = 0;
    QString no, name, unit;
};

// Products whose FIELD (ProductNo, ProductName or BarCode) begins with
// PREFIX, letter case aside, wildcards in PREFIX taken literally; raw
// materials left out when NORAW. By ProductNo.
QList<ProductHit> lookUpProducts(db::Database& db, const QString& prefix, bool noRaw,
                                 const QString& field = QStringLiteral("ProductNo"));

class ProductBox : public QLineEdit {
    Q_OBJECT
public:
    ProductBox(db::Database& db, QWidget* parent = nullptr);
    void setNoRaw(bool on) { noRaw_ = on; }
    void setLookupField(const QString& field) { field_ = field; }

    bool hasProduct() const { return product_.id != 0; }
    const ProductHit& product() const { return product_; }
    void setProduct(const ProductHit& p);
    void clearProduct();
    // Looks the text up now, as leaving the box does.
    void lookUp();
    QListWidget* dropDown() const { return list_; }

signals:
    void productChosen(const mes::production::ProductHit& product);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void take(const ProductHit& p);
    db::Database& db_;
    bool noRaw_ = false;
    QString field_ = QStringLiteral("ProductNo");
    ProductHit product_;
    QList<ProductHit> hits_;
    QListWidget* list_;
};

}  // namespace mes::production
