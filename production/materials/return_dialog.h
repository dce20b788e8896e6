// "退料定义" (TfrmOpenAddMaterial): material going back from a station's
// stock. "确定" closes the dialog only after the return is saved.
#pragma once

#include "material_service.h"
#include "window_context.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace mes::production {

class TfrmOpenAddMaterial : public QDialog {
    Q_OBJECT
public:
    TfrmOpenAddMaterial(WindowContext ctx, QWidget* parent = nullptr);

    QComboBox* edt_Line = nullptr;
    QLineEdit* edt_LineName = nullptr;
    QComboBox* edt_Work = nullptr;
    QLineEdit* edtBarCode = nullptr;
    QLineEdit* edtProductNo = nullptr;
    QLineEdit* edtProductName = nullptr;
    QLineEdit* haveNum = nullptr;
    QDoubleSpinBox* edt_Num = nullptr;

    // Enter in "原料条码：".
    void scanBatch();
    // "确定": true when the return was saved (the dialog is then accepted).
    bool confirm();

private:
    bool placeChosen();

    WindowContext ctx_;
    QList<LineChoice> lines_;
    QList<LineChoice> stations_;
    BatchStock batch_;
    QString batchCode_;
};

}  // namespace mes::production
