// The product box: a line edit with the product drop-down (TfrmPopupTree)
// under it. Leaving the box after typing looks the text up as a prefix;
// one row is taken, several take the exact match or drop the list down.
// Enter moves the focus on, '+' back. Each window keeps its own filter.
#pragma once

#include "database.h"
#include "sql.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace mes {

class TfrmPopupTree;

struct ProductHit {
    ProductHit() = default;
    ProductHit(qint64 id_, QString no_, QString name_, QString unit_ = {}, QString specs_ = {},
               QString barCode_ = {})
        : id(id_), no(std::move(no_)), name(std::move(name_)), unit(std::move(unit_)), specs(std::move(specs_)),
          barCode(std::move(barCode_)) {}
    qint64 id = 0;
    QString no, name, unit, specs, barCode;
};

class ProductBox : public QLineEdit {
public:
    // What a look-up that finds nothing does: nothing, drop the (empty)
    // narrowed list down, or widen back to the whole filter and drop down.
    enum class NoMatch { Nothing, OpenNarrowed, OpenAll };

    explicit ProductBox(db::Database& db, QWidget* parent = nullptr);

    // The window's own condition on tabProduct (values bound through
    // PARAMS, never pasted); an empty one lists every product. Undoes any
    // narrowing to a typed prefix.
    void setFilter(const QString& condition, const db::Params& params = {});
    // The column typed text is looked up in: ProductNo, ProductName or BarCode.
    void setLookupField(const QString& field);
    void setNoMatch(NoMatch what) { noMatch_ = what; }
    // Shows a product as "ProductNo[ProductName]" instead of its number.
    void setShowName(bool on) { showName_ = on; }

    bool hasProduct() const { return product_.id != 0; }
    const ProductHit& product() const { return product_; }
    // Shows P as taken, without telling the owner.
    void setProduct(const ProductHit& p);
    void clearProduct();

    // What leaving the box does: looks typed text up unless a product is
    // taken or the box is empty.
    void leave();
    // Looks the text up now.
    void lookUp();
    // Drops the list down over the filter, narrowed to the last looked-up prefix.
    void openDropDown();
    // The prefix the list is narrowed to; empty when not narrowed.
    QString narrowedTo() const { return prefix_; }
    // The product numbers the drop-down lists.
    QStringList offered() const;
    TfrmPopupTree* picker() const { return picker_; }

    // A product was taken, by the look-up or from the drop-down.
    std::function<void(const ProductHit& product, bool fromDropDown)> onChosen;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool query();
    void showDropDown();
    void take(bool fromDropDown);

    db::Database& db_;
    TfrmPopupTree* picker_;
    QString filter_;
    db::Params filterParams_;
    QString column_ = QStringLiteral("ProductNo");
    NoMatch noMatch_ = NoMatch::Nothing;
    bool showName_ = false;
    QString prefix_;
    ProductHit product_;
};

}  // namespace mes
