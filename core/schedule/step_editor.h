// The route-step editor "编辑工艺" (TfrmAddWork): a new step, or a change
// of one loaded with LoadStep. saveStep keeps one finishing step a route.
#pragma once

#include "pickers/product_box.h"
#include "step_store.h"
#include "window_context.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace mes::schedule {

class TfrmAddWork : public QDialog {
    Q_OBJECT
public:
    // AFTERSAVE runs after each insert attempt (the route-step list re-reads).
    TfrmAddWork(WindowContext ctx, std::function<void()> afterSave, QWidget* parent = nullptr);
    void LoadStep(qint64 id);

    ProductBox* product() const { return product_; }
    QLineEdit* order() const { return order_; }
    QComboBox* station() const { return station_; }
    QLineEdit* description() const { return description_; }
    QComboBox* module() const { return module_; }
    QCheckBox* scheduled() const { return scheduled_; }
    QCheckBox* finishing() const { return finishing_; }
    void confirm();

private:
    void resetFields();
    WindowContext ctx_;
    std::function<void()> afterSave_;
    qint64 id_ = 0;
    QString stamp_;  // the loaded step's stamp
    ProductBox* product_;
    QLineEdit *productName_, *unit_, *order_, *description_, *remark_, *mUnit_;
    QComboBox *station_, *module_;
    QDoubleSpinBox *workNum_, *minNum_, *maxNum_;
    QSpinBox* mNo_;
    QCheckBox *scheduled_, *finishing_;
};

}  // namespace mes::schedule
