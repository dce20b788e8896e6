// "进仓记录编辑" (TfrmStoreInput): the line editor of the store bills.
// Mode 0 serves the in-bill ("采购入库编辑"), mode 2 the out-bill
// ("销售出库编辑"). A product is chosen in the product box or comes with a
// scanned barcode (a packing code gives one line per packed product).
#pragma once

#include "database.h"
#include "store_bill.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace mes {
class ProductBox;
}

namespace mes::stores {

class StoreBillWindow;

class TfrmStoreInput : public QDialog {
    Q_OBJECT
public:
    TfrmStoreInput(db::Database& db, StoreBillWindow& bill, QWidget* parent = nullptr);

    // New-line mode with the caption of MODE.
    void Open(int mode);
    // Change mode on grid row ROW.
    void EditLine(int row, const StoreLine& line);

    // "确定(&S)": takes the line; false with the message shown when refused.
    bool accept_line();
    // Enter in the barcode box with "联动" on.
    void scanBarcode();

    ProductBox* productBox() const { return product_; }
    QLineEdit* quantityBox() const { return quantity_; }
    QLineEdit* barcodeBox() const { return barcode_; }

private:
    void empty();
    void deliver(const StoreLine& line);

    db::Database& db_;
    StoreBillWindow& bill_;
    int mode_ = 0;
    int row_ = -1;  // change mode: the grid row; -1 new-line mode
    double price_ = 0;
    ProductBox* product_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* unit_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLineEdit* barcode_ = nullptr;
    QLineEdit* remark_ = nullptr;
    QCheckBox* linked_ = nullptr;
};

}  // namespace mes::stores
