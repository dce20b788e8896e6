// "生产上料" (TfrmAddMaterial): the store hands a material batch to a line
// for one of its open tasks; the batch is spread over the stations whose
// process-file lines use it, then saved as one loading.
#pragma once

#include "material_service.h"
#include "window_context.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QAction;

namespace mes::production {

class TfrmAddMaterial : public QWidget {
    Q_OBJECT
public:
    // OPENREGISTER opens the loadings register ("查看上料明细").
    TfrmAddMaterial(WindowContext ctx, std::function<void()> openRegister = {}, QWidget* parent = nullptr);

    QComboBox* edt_Line = nullptr;
    QLineEdit* edt_LineName = nullptr;
    QComboBox* ProductNO = nullptr;
    QLabel* lblProductName = nullptr;
    QSpinBox* edtNum = nullptr;
    QLineEdit* edtBarCode = nullptr;
    QLabel* LabErr = nullptr;
    QTableWidget* dtlMaterial = nullptr;
    QAction* actSave = nullptr;

    // Enter in the batch box.
    void scanBatch();
    // "保存"; true when the list was saved.
    bool save();
    // "刷新": first line and product again, quantity 0, empty list.
    void refresh();
    // "删除": the focused row leaves the list.
    void deleteRow();
    void print();
    const QList<LoadRow>& rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseFirst();
    void lineChosen();
    void taskChosen();
    void showRows();
    bool takeEdits(QString* why);
    void showError(const QString& text);

    WindowContext ctx_;
    std::function<void()> openRegister_;
    QList<LineChoice> lines_;
    QList<TaskChoice> tasks_;
    QList<LoadRow> rows_;
    bool maximised_ = false;
};

}  // namespace mes::production
