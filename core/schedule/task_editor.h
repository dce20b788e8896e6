// The task editor (TfrmTestFlow): a new task, or a change of one loaded
// with LoadTask. Saving goes through saveTask, which decides the finish
// flag from the counts as they stand.
#pragma once

#include "pickers/product_box.h"
#include "task_store.h"
#include "window_context.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;

namespace mes::schedule {

class TfrmTestFlow : public QDialog {
    Q_OBJECT
public:
    // AFTERINSERT runs after each new task (the schedule list re-reads).
    TfrmTestFlow(WindowContext ctx, std::function<void()> afterInsert, QWidget* parent = nullptr);

    void LoadTask(qint64 id);

    QComboBox* line() const { return line_; }
    QLineEdit* lineRemark() const { return lineRemark_; }
    ProductBox* product() const { return product_; }
    QLineEdit* productName() const { return productName_; }
    QSpinBox* planned() const { return planned_; }
    QDateEdit* issued() const { return issued_; }
    QDateEdit* due() const { return due_; }
    QLineEdit* taskNo() const { return taskNo_; }
    QLineEdit* remark() const { return remark_; }
    // "确定".
    void confirm();

private:
    void resetFields();
    WindowContext ctx_;
    std::function<void()> afterInsert_;
    qint64 id_ = 0;
    QString stamp_;  // the loaded task's stamp
    QList<LineChoice> lines_;
    QComboBox* line_;
    QLineEdit* lineRemark_;
    ProductBox* product_;
    QLineEdit* productName_;
    QSpinBox* planned_;
    QDateEdit *issued_, *due_;
    QLineEdit *taskNo_, *remark_;
};

}  // namespace mes::schedule
