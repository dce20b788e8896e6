// The window "打印条码": makes and registers codes for one product, lists
// them and prints their labels on a TEC or a TSC printer; a code typed by
// hand is registered first and printed after. Register work goes through
// CrtCodeService, labels through tec_print_barcode.h and tsc_print.h.
#pragma once

#include "crt_code_service.h"

#include <QWidget>

#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace mes {
class ProductBox;
class TfrmPopupTree;
}

namespace mes::production {

class TfrmCrtCode : public QWidget {
    Q_OBJECT
public:
    // The TSC print routine; tests replace it. Returns an empty text on
    // success, else what failed.
    using TscPrint = std::function<QString(int copies, const QString& text, const QString& code)>;

    // SERVER_DATE is the print date the window starts with (the server's).
    TfrmCrtCode(db::Database& db, const QDate& serverDate, QWidget* parent = nullptr);
    ~TfrmCrtCode() override;

    void setTscPrint(TscPrint print) { tscPrint_ = std::move(print); }

    // The tool-bar actions.
    void tbSumbitClick();    // 生成条码
    void tbDeleteClick();    // 删除
    void previewClick();     // 预览条码
    void tbLeadInClick();    // TEC
    void btnPrint2Click();   // TSC

    // Chooses kind item INDEX (0..4) as a click would; refused while the
    // list holds codes.
    void chooseKind(int index);
    // Takes PRODUCT as the picker's choice would.
    void takeProduct(const ProductRow& product);
    // Enter in the client box: finds the typed text (or its pinyin initials).
    void clientBoxEnter();

    // What tests look at.
    int kind() const;
    const ProductRow& product() const { return product_; }
    QStringList codes() const;
    ProductBox* productBox() const { return cBoxDuct_; }
    TfrmPopupTree* picker() const;
    QSpinBox* countBox() const { return spedtNum_; }
    QDateEdit* dateBox() const { return PrintDate_; }
    QComboBox* copiesBox() const { return cxcomBarnum_; }
    QComboBox* clientBox() const { return ClientBox_; }
    QCheckBox* customTick() const { return rbtnType_; }
    QLineEdit* customCode() const { return edtBarname_; }
    QListWidget* codeList() const { return lstBoxCard_; }
    QGroupBox* kindGroup() const { return rgCodeType_; }

private:
    void buildForm();
    void loadClients();
    void productTextChanged();
    void clearCodes();
    void addCode(const QString& code);
    void codesChanged();
    const ClientRow* currentClient() const;
    int copies() const;
    // The shared steps of the two prints; PRINT_ONE prints one label and
    // returns an empty text or what failed.
    void printAll(const std::function<QString(const QString& code)>& printOne);
    void resetAfterPrint();

    CrtCodeService service_;
    TscPrint tscPrint_;

    ProductRow product_;
    QList<ClientRow> clients_;

    QGroupBox* rgCodeType_ = nullptr;
    QButtonGroup* kinds_ = nullptr;
    ProductBox* cBoxDuct_ = nullptr;
    QSpinBox* spedtNum_ = nullptr;
    QDateEdit* PrintDate_ = nullptr;
    QComboBox* cxcomBarnum_ = nullptr;
    QComboBox* ClientBox_ = nullptr;
    QCheckBox* rbtnType_ = nullptr;
    QLineEdit* edtBarname_ = nullptr;
    QListWidget* lstBoxCard_ = nullptr;
};

}  // namespace mes::production
