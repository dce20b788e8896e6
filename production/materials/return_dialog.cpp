/*
 * A modal form that takes material back from a station's stock in two steps. scanBatch() looks up
 * the typed batch for the chosen line and station and keeps the result in batch_ and batchCode_;
 * confirm() then passes both with the quantity to returnMaterial(). Each step first asks
 * placeChosen() for a line and station. batchCode_ is empty unless the last lookup found a batch,
 * which is how confirm() knows there is something to return.
 */
#include "return_dialog.h"

#include "action.h"
#include "dialog_buttons.h"
#include "dialogs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace mes::production {

TfrmOpenAddMaterial::TfrmOpenAddMaterial(WindowContext ctx, QWidget* parent) : QDialog(parent), ctx_(std::move(ctx)) {
    setWindowTitle(QStringLiteral("退料定义"));
    auto* form = new QFormLayout;
    edt_Line = new QComboBox(this);
    edt_LineName = new QLineEdit(this);
    edt_LineName->setReadOnly(true);
    edt_Work = new QComboBox(this);
    edtBarCode = new QLineEdit(this);
    edtProductNo = new QLineEdit(this);
    edtProductNo->setReadOnly(true);
    edtProductName = new QLineEdit(this);
    edtProductName->setReadOnly(true);
    haveNum = new QLineEdit(this);
    haveNum->setReadOnly(true);
    edt_Num = new QDoubleSpinBox(this);
    // Negative figures cannot be entered, but zero can, and it is also the starting value;
    // confirm() answers it through ReturnResult::NotPositive.
    edt_Num->setRange(0, 1e9);
    edt_Num->setDecimals(2);
    form->addRow(QStringLiteral("流 水 线："), edt_Line);
    form->addRow(QStringLiteral("流水线描述："), edt_LineName);
    form->addRow(QStringLiteral("工    位："), edt_Work);
    form->addRow(QStringLiteral("原料条码："), edtBarCode);
    form->addRow(QStringLiteral("产品编号："), edtProductNo);
    form->addRow(QStringLiteral("产品名称："), edtProductName);
    form->addRow(QStringLiteral("已有数量："), haveNum);
    form->addRow(QStringLiteral("退料数量："), edt_Num);
    const DialogButtons buttons =
        layOutWithButtons(this, form, QStringLiteral("确定"), [this] { confirm(); }, QStringLiteral("取消"));
    // Enter in the scan box reads the batch; it must press neither "确定"
    // nor "取消", which a dialog would otherwise make its default button.
    for (QPushButton* b : {buttons.ok, buttons.close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(edtBarCode, &QLineEdit::returnPressed, this, &TfrmOpenAddMaterial::scanBatch);
    // The combo index is used directly as an index into lines_, so the items must be added in the
    // order of lines_ and never sorted apart from it. Index -1 empties the description.
    connect(edt_Line, &QComboBox::currentIndexChanged, this, [this](int i) {
        edt_LineName->setText(i >= 0 && i < lines_.size() ? lines_[i].remark : QString());
    });
    // When this read fails the dialog still opens, but a box left without items stays at index -1
    // and placeChosen() refuses to go on.
    runAction(this, QStringLiteral("流水线和工位读取失败！"), [&] {
        lines_ = materialLines(*ctx_.db);
        stations_ = materialStations(*ctx_.db);
    });
    for (const LineChoice& l : lines_) edt_Line->addItem(l.name, l.id);
    for (const LineChoice& s : stations_) edt_Work->addItem(s.name, s.id);
    // Qt selects the first item added to an empty combo box. Going back to -1 makes the user
    // choose a line and station instead of booking against the first ones by accident.
    edt_Line->setCurrentIndex(-1);
    edt_Work->setCurrentIndex(-1);
}

bool TfrmOpenAddMaterial::placeChosen() {
    if (edt_Line->currentIndex() < 0) {
        Dialogs::information(this, material_text::caption, material_text::chooseLine);
        edt_Line->setFocus();
        return false;
    }
    if (edt_Work->currentIndex() < 0) {
        Dialogs::information(this, material_text::caption, material_text::chooseStation);
        edt_Work->setFocus();
        return false;
    }
    return true;
}

void TfrmOpenAddMaterial::scanBatch() {
    if (!placeChosen()) return;
    const QString code = edtBarCode->text().trimmed();
    // The former result is dropped before the new lookup, so an empty code, a failed read or an
    // unknown batch leaves nothing that confirm() would accept.
    batch_ = {};
    batchCode_.clear();
    edtProductNo->clear();
    edtProductName->clear();
    haveNum->clear();
    if (code.isEmpty()) return;
    if (!runAction(this, QStringLiteral("原料条码读取失败！"), [&] {
            batch_ = batchStock(*ctx_.db, edt_Line->currentData().toInt(), edt_Work->currentData().toInt(), code);
        }))
        return;
    if (!batch_.found) {
        Dialogs::information(this, material_text::caption, material_text::noCodeProduct);
        edtBarCode->clear();
        return;
    }
    // Set only once the batch is found; the trimmed code is kept because confirm() compares it
    // with the trimmed text of the box.
    batchCode_ = code;
    edtProductNo->setText(batch_.productNo);
    edtProductName->setText(batch_.productName);
    haveNum->setText(QString::number(batch_.have));
}

bool TfrmOpenAddMaterial::confirm() {
    if (!placeChosen()) return false;
    // The batch must be the one read for this line and station.
    if (batchCode_.isEmpty() || batchCode_ != edtBarCode->text().trimmed()) {
        Dialogs::information(this, material_text::caption, material_text::scanFirst);
        edtBarCode->clear();
        edtBarCode->setFocus();
        return false;
    }
    const double q = edt_Num->value();
    ReturnResult r = ReturnResult::NotPositive;
    if (!runAction(this, QStringLiteral("退料保存失败！"), [&] {
            r = returnMaterial(*ctx_.db, edt_Line->currentData().toInt(), edt_Work->currentData().toInt(), batch_,
                               batchCode_, q, ctx_.account);
        }))
        return false;
    if (r == ReturnResult::NotPositive) {
        Dialogs::information(this, material_text::caption, material_text::notPositive);
        return false;
    }
    if (r == ReturnResult::MoreThanStock) {
        Dialogs::information(this, material_text::caption, material_text::tooMuch);
        // Only the quantity is reset; the batch stays read, so a smaller figure can be confirmed
        // without another scan.
        edt_Num->setValue(0);
        return false;
    }
    accept();
    return true;
}

}  // namespace mes::production
