// TfrmPopupTree, the product picker of the drop-down boxes: a product grid
// over a select of tabProduct with the caller's where clause; the chosen
// row's six texts stay in the picker.
#pragma once

#include "database.h"
#include "picker_store.h"
#include "sql.h"

#include <QFrame>
#include <QString>

#include <functional>

class QTableWidget;

namespace mes {

class TfrmPopupTree : public QFrame {
public:
    explicit TfrmPopupTree(db::Database& db, QWidget* parent = nullptr);

    // Runs the product select followed by FILTER (a where clause whose
    // values are bound through PARAMS, never pasted) and shows the rows;
    // takes the first row when rows came back. A failing select shows its
    // statement text; returns false then.
    bool QueryProducts(const QString& filter = {}, const db::Params& params = {});
    // The same over one of four selects: with the cost price, joined with
    // the stock (distinct rows when WITHPRICE).
    bool QueryProductsEx(bool withPrice, bool withStock, const QString& filter = {},
                         const db::Params& params = {});

    // Copies row ROW of the grid into the six texts.
    void takeRow(int row);
    // The grid's current row taken and the drop-down closed accepting
    // (a click or Enter), or closed cancelling (Esc).
    void choose();
    void cancel();
    // Called when the drop-down closes: true when a row was chosen. Callers
    // use the texts only then: the first row is taken at every query.
    std::function<void(bool accepted)> onClose;

    QString ID, ProductNO, ProductName, CUnit, specs, BarCode;
    QTableWidget* productGrid = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool run(ProductSelect select, const QString& filter, const db::Params& params);
    db::Database& db_;
    db::ResultSet rows_;
};

}  // namespace mes
