// The dialog "条码登记": registers existing codes, scanned or typed, for a
// product, one after the other until it is closed.
#pragma once

#include "crt_code_service.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mes {
class ProductBox;
class TfrmPopupTree;
}

namespace mes::production {

class TfrmAddCode : public QDialog {
    Q_OBJECT
public:
    // TODAY is the date the dialog starts with (this PC's). REGISTERED is
    // called after each code registered (the report centre queries again).
    TfrmAddCode(db::Database& db, const QDate& today, std::function<void()> registered = {},
                QWidget* parent = nullptr);
    ~TfrmAddCode() override;

    // "确定".
    void registerCode();
    void takeProduct(const ProductRow& product);

    // What tests look at.
    qint64 productId() const { return product_.id; }
    int kind() const;
    void setKind(int index);
    ProductBox* productBox() const { return productBox_; }
    TfrmPopupTree* picker() const;
    QLineEdit* nameBox() const { return nameBox_; }
    QComboBox* unitBox() const { return unitBox_; }
    QDateEdit* dateBox() const { return dateBox_; }
    QLineEdit* codeBox() const { return codeBox_; }
    QLabel* duplicateLabel() const { return duplicateLabel_; }

private:
    CrtCodeService service_;
    std::function<void()> registered_;
    ProductRow product_;

    ProductBox* productBox_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QComboBox* unitBox_ = nullptr;
    QDateEdit* dateBox_ = nullptr;
    QButtonGroup* kinds_ = nullptr;
    QLineEdit* codeBox_ = nullptr;
    QLabel* duplicateLabel_ = nullptr;
};

}  // namespace mes::production
