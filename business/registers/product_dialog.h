// The product dialog "商品资料编辑": a product's fields and picture, saved
// after the question, and browsing to the previous or next product of the
// register window's list.
#pragma once

#include "product_store.h"
#include "window_context.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace mes::registers {

class TFrmPrdtEdt : public QDialog {
public:
    // BROWSE moves the register's list by -1 or +1 and returns the ID of
    // the row it reached (0 when it cannot move); SAVED follows each save.
    TFrmPrdtEdt(WindowContext context, qint64 category, std::function<qint64(int)> browse, std::function<void()> saved,
                QWidget* parent = nullptr);

    // Mode 5 (new) with empty fields, or mode 6 (change) of product ID.
    void startNew();
    void startChange(qint64 id);
    int mode() const { return id_ == 0 ? 5 : 6; }
    qint64 productId() const { return id_; }

    // "确定(&Y)": checks, asks, saves. True when saved.
    bool save();
    // "前翻", "后翻".
    void browse(int step);
    // Takes the picture of FILE; false (with a message) when it is no picture.
    bool takePicture(const QString& file);

    QLineEdit* numberBox() const { return no_; }
    QLineEdit* nameBox() const { return name_; }
    QLineEdit* barcodeBox() const { return barcode_; }
    QComboBox* classBox() const { return class_; }
    QLabel* pictureLabel() const { return picture_; }

private:
    void show(const ProductRecord& r);
    ProductRecord collect() const;

    WindowContext context_;
    qint64 category_;
    std::function<qint64(int)> browse_;
    std::function<void()> saved_;
    qint64 id_ = 0;
    ProductRecord loaded_;
    QLineEdit *no_, *name_, *barcode_, *specs_, *unit_, *ccode_, *price_, *up_, *low_, *report_;
    QComboBox *class_, *remark_, *group_, *grade_, *work_;
    QLabel* picture_;
    QByteArray pictureBytes_;
    QString pictureName_;
};

}  // namespace mes::registers
