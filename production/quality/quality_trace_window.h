// TfrmQuality "产品质量追溯": a barcode's tree of components (由上往下) or
// of the products it went into (由下往上), read a level at a time, its key
// parts, its product, and the purchase and sales bills that name it.
#pragma once

#include "quality_window_base.h"
#include "trace.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mes::quality {

class TfrmQuality : public QualityWindow {
public:
    explicit TfrmQuality(WindowContext ctx, QWidget* parent = nullptr);

    // 查询: the tree from the code in the edit.
    void search();
    // The product fields and bills of CODE; false when it has no product.
    bool ShowProduct(const QString& code);
    // Reads the children of ITEM once.
    void expandNode(QTreeWidgetItem* item);
    // The key-part list of CODE.
    void LoadKeyParts(const QString& code);
    // The Go buttons: WINFLAG 1 purchase, 2 sales.
    void goToBill(int winFlag);

    TraceDirection direction() const;
    QLineEdit* codeBox() const { return codeBox_; }
    QRadioButton* upButton() const { return up_; }
    QTreeWidget* tree() const { return tree_; }
    QTreeWidget* keyPartList() const { return keyParts_; }
    QLineEdit* productField(int i) const { return fields_[i]; }
    QLineEdit* supplier() const { return supplier_; }
    QLineEdit* client() const { return client_; }
    QComboBox* purchaseBox() const { return purchase_; }
    QComboBox* salesBox() const { return sales_; }

private:
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& code);

    QLineEdit* codeBox_;
    QRadioButton* down_;
    QRadioButton* up_;
    QLineEdit* fields_[4];
    QLineEdit* supplier_;
    QLineEdit* client_;
    QComboBox* purchase_;
    QComboBox* sales_;
    QPushButton* purchaseGo_;
    QPushButton* salesGo_;
    QTreeWidget* tree_;
    QTreeWidget* keyParts_;
};

}  // namespace mes::quality
