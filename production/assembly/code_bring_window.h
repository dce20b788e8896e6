// "增加子条码" (TfrmCodeBring1): a product already in production is
// scanned, its components are scanned into the scan-list dialog, and
// "Save" (or Ctrl+S later) binds them to the product in one transaction.
#pragma once

#include "scan_list.h"

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QTimer;
class QTreeWidget;

namespace mes::assembly {

class TfrmCodeBring1 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCodeBring1(db::Database& db, QWidget* parent = nullptr);

    QLineEdit* edtCode = nullptr;
    QLabel* lblProductNo = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblSpeaker = nullptr;
    QTreeWidget* componentList = nullptr;
    QTimer* warningTimer = nullptr;
    QAction* actScan = nullptr;    // "确定"
    QAction* actDelete = nullptr;  // "删除"
    QAction* actReset = nullptr;
    QAction* actSave = nullptr;    // "保存生产组装记录..." (Ctrl+S)

    // Enter in the scan box.
    void scanProduct();
    // Binds the list to the kept product; true when bound (window reset).
    bool bindList();
    void deleteFocused();
    void reset();
    void showComponents();

    const QString& keptBarcode() const { return barcode_; }
    const ScanList& components() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void warn(const QString& text);
    void forgetProduct();

    db::Database& db_;
    DbCodeLookup lookup_;
    ScanList list_{ScanMode::Assembly};
    QString barcode_;
    int productId_ = 0;
    QString productNo_;
    bool maximised_ = false;
};

}  // namespace mes::assembly
