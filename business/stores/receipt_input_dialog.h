// "采购记录编辑" (TfrmComeInBillInput), kind 0 "采购入库记录编辑": the
// receipt's line editor. The product comes only from a scanned barcode; the
// cost price, tax rate (percent) and passed quantity are typed. New-line
// mode hands lines to AddLine, change mode to UpdateLine. And "填充条码"
// (TaddBarcode): a code given to every saved line of its product.
#pragma once

#include "database.h"
#include "receipt_service.h"

#include <QDialog>

class QLineEdit;

namespace mes::stores {

class TfrmComeInBill;

class TfrmComeInBillInput : public QDialog {
    Q_OBJECT
public:
    TfrmComeInBillInput(db::Database& db, TfrmComeInBill& receipt, QWidget* parent = nullptr);

    // Change mode on grid row ROW.
    void EditLine(int row, const ReceiptLine& line);
    // Enter in the barcode box: takes the code's product.
    bool lookUpBarcode();
    // "确定(&S)"; false with the message shown when refused.
    bool acceptLine();

    QLineEdit* barcodeBox() const { return barcode_; }
    QLineEdit* priceBox() const { return price_; }
    QLineEdit* rateBox() const { return rate_; }
    QLineEdit* quantityBox() const { return quantity_; }

private:
    db::Database& db_;
    TfrmComeInBill& receipt_;
    int row_ = -1;
    ReceiptLine line_;
    bool hasProduct_ = false;
    QLineEdit* product_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLineEdit* rate_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLineEdit* barcode_ = nullptr;
};

class TaddBarcode : public QDialog {
    Q_OBJECT
public:
    TaddBarcode(db::Database& db, TfrmComeInBill& receipt, QWidget* parent = nullptr);
    // "确定" or Enter: the code's product's saved lines take the code.
    bool fill();
    QLineEdit* codeBox() const { return code_; }

private:
    db::Database& db_;
    TfrmComeInBill& receipt_;
    QLineEdit* code_ = nullptr;
};

}  // namespace mes::stores
