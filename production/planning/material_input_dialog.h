// "上料明细定义" (TfrmMaterialInput): one material line of a process file:
// material, whole quantity, the route step that consumes it, requirement
// and the automatic tick.
#pragma once

#include "pickers/product_box.h"
#include "profile_draft.h"
#include "window_context.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace mes::production {

class TfrmMaterialInput : public QDialog {
    Q_OBJECT
public:
    // The steps offered are those of product PRODUCTID. In new mode each
    // accepted line goes to ONADD and the dialog stays open.
    TfrmMaterialInput(WindowContext ctx, qint64 productId, std::function<void(const MaterSub&)> onAdd,
                      QWidget* parent = nullptr);
    // Edit mode with LINE's values; the result is line() after Accepted.
    void setLine(const MaterSub& line);
    const MaterSub& line() const { return line_; }

    QComboBox* lookupField() const { return field_; }
    ProductBox* material() const { return material_; }
    QLineEdit* quantity() const { return quantity_; }
    QComboBox* step() const { return step_; }
    QLineEdit* requirement() const { return remark_; }
    QCheckBox* automatic() const { return auto_; }
    void confirm();

private:
    WindowContext ctx_;
    std::function<void(const MaterSub&)> onAdd_;
    bool editing_ = false;
    MaterSub line_;
    QList<QStringList> steps_;  // id, WorkNo, WorkName
    QComboBox* field_;
    ProductBox* material_;
    QLineEdit *name_, *unit_, *quantity_, *stepName_, *remark_;
    QComboBox* step_;
    QCheckBox* auto_;
};

}  // namespace mes::production
