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
    void makeCodes();    // 生成条码
    void deleteCodes();    // 删除
    void previewCodes();     // 预览条码
    void printTec();    // TEC
    void printTsc();   // TSC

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
    // How many listed codes have had their labels printed.
    int printedCount() const;
    ProductBox* productBox() const { return productBox_; }
    TfrmPopupTree* picker() const;
    QSpinBox* countBox() const { return countBox_; }
    QDateEdit* dateBox() const { return dateBox_; }
    QComboBox* copiesBox() const { return copiesBox_; }
    QComboBox* clientBox() const { return clientBox_; }
    QCheckBox* customTick() const { return customTick_; }
    QLineEdit* customCode() const { return customCode_; }
    QListWidget* codeList() const { return codeList_; }
    QGroupBox* kindGroup() const { return kindGroup_; }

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
    // The listed codes in order, from the first whose label is not printed:
    // a failed batch goes on where it stopped, so no label comes out twice.
    void printList(const std::function<QString(const QString& code)>& printOne);
    void printCustom(const std::function<QString(const QString& code)>& printOne);
    void resetAfterPrint();

    CrtCodeService service_;
    TscPrint tscPrint_;

    ProductRow product_;
    QList<ClientRow> clients_;
    // A custom code this window registered whose label did not print: a
    // retry of the same code, product and kind prints it without
    // registering it again.
    struct UnprintedCustom {
        QString code;
        qint64 productId = 0;
        int kind = -1;
    };
    UnprintedCustom unprintedCustom_;

    QGroupBox* kindGroup_ = nullptr;
    QButtonGroup* kinds_ = nullptr;
    ProductBox* productBox_ = nullptr;
    QSpinBox* countBox_ = nullptr;
    QDateEdit* dateBox_ = nullptr;
    QComboBox* copiesBox_ = nullptr;
    QComboBox* clientBox_ = nullptr;
    QCheckBox* customTick_ = nullptr;
    QLineEdit* customCode_ = nullptr;
    QListWidget* codeList_ = nullptr;
};

}  // namespace mes::production
