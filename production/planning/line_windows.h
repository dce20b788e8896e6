// The line register "生产流水线定义" (TfrmDBGrid) and its editor
// "编辑流水线" (TfrmAddLine). The windows only show and ask; LineStore
// does the work.
#pragma once

#include "line_store.h"
#include "window_context.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace mes::grid {
class GridPanel;
}

namespace mes::production {

class TfrmDBGrid : public QWidget {
    Q_OBJECT
public:
    TfrmDBGrid(WindowContext ctx, QWidget* parent = nullptr);
    grid::GridPanel* grid() const { return grid_; }

    void reload();
    void newLine();
    void editCurrent();
    void deleteCurrent();
    QString exportExcel();  // the written file, empty when none
    void print();

private:
    WindowContext ctx_;
    grid::GridPanel* grid_;
};

class TfrmAddLine : public QDialog {
    Q_OBJECT
public:
    // ID 0: a new line; AFTERSAVE runs after each successful new line.
    TfrmAddLine(WindowContext ctx, qint64 id, std::function<void()> afterSave, QWidget* parent = nullptr);

    QSpinBox* lineNum() const { return num_; }
    QLineEdit* lineName() const { return name_; }
    QLineEdit* remark() const { return remark_; }
    QComboBox* manName() const { return man_; }
    // "确定".
    void confirm();

private:
    void resetFields();
    WindowContext ctx_;
    qint64 id_;
    QString stamp_;  // the line as loaded
    std::function<void()> afterSave_;
    QSpinBox* num_;
    QLineEdit* name_;
    QLineEdit* remark_;
    QComboBox* man_;
};

}  // namespace mes::production
