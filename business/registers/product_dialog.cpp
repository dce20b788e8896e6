/*
 * Edits one product in a dialog that serves both adding and changing, told apart by id_, which is
 * 0 for a new product. startNew or startChange sets loaded_ and show() spreads it over the boxes;
 * collect() lays the boxes' contents over a copy of loaded_ again. save() checks that record,
 * asks, stores it, and then either starts a blank product or reloads the stored one, so the dialog
 * stays open. A newly chosen picture waits in pictureBytes_ and pictureName_ until it is saved or
 * another product is shown.
 */
#include "product_dialog.h"

#include "action.h"
#include "codes/code_store.h"
#include "dialog_buttons.h"
#include "dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace mes::registers {
namespace {
const QString kCaption = kSystemCaption;
}

// category is used only for new products. browseTo gets a step of -1 or 1 and returns the key of
// the product to show, or 0 for none; both callbacks may be empty.
TFrmPrdtEdt::TFrmPrdtEdt(WindowContext context, qint64 category, std::function<qint64(int)> browseTo,
                         std::function<void()> saved, QWidget* parent)
    : QDialog(parent),
      context_(std::move(context)),
      category_(category),
      browse_(std::move(browseTo)),
      saved_(std::move(saved)) {
    auto line = [this] { return new QLineEdit(this); };
    no_ = line(), name_ = line(), barcode_ = line(), specs_ = line(), unit_ = line(), ccode_ = line();
    price_ = line(), up_ = line(), low_ = line(), report_ = line();
    class_ = new QComboBox(this), remark_ = new QComboBox(this), group_ = new QComboBox(this);
    grade_ = new QComboBox(this), work_ = new QComboBox(this);
    // Editable, so a class outside the list can be typed and shown; the other combo boxes accept
    // only their items.
    class_->setEditable(true);
    class_->addItems(productClasses());
    for (char c = 'A'; c <= 'F'; ++c) grade_->addItem(QString(QLatin1Char(c)));
    for (char c = 'A'; c <= 'J'; ++c) work_->addItem(QString(QLatin1Char(c)));
    // Added before the database is read, so this entry is there even if the read fails.
    remark_->addItem(QStringLiteral("总分类"));
    // Without a database the dialog can still be built, with these lists left short.
    if (context_.db) {
        runAction(this, QStringLiteral("读取采购类别和测试组失败！"), [&] {
            remark_->addItems(codeTexts(*context_.db, 22));
            group_->addItems(testGroups(*context_.db));
        });
    }
    picture_ = new QLabel(this);
    picture_->setFixedSize(160, 120);
    picture_->setFrameShape(QFrame::Box);
    // The picture is stretched to fill the 160 by 120 label, whatever its proportions.
    picture_->setScaledContents(true);
    auto* openPicture = new QPushButton(QStringLiteral("打开图片..."), this);
    connect(openPicture, &QPushButton::clicked, this, [this] {
        const QString file = Dialogs::openFile(this, QStringLiteral("选择图片"), QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
        if (!file.isEmpty()) takePicture(file);
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品编号："), no_);
    form->addRow(QStringLiteral("商品名称："), name_);
    form->addRow(QStringLiteral("条码编号："), barcode_);
    form->addRow(QStringLiteral("规    格："), specs_);
    form->addRow(QStringLiteral("单    位："), unit_);
    form->addRow(QStringLiteral("商品类别："), class_);
    form->addRow(QStringLiteral("分    类："), ccode_);
    // Kept with the product, not shown, as the register has always had them.
    for (QWidget* hidden : std::initializer_list<QWidget*>{price_, up_, low_, remark_, group_, grade_, work_, report_})
        hidden->hide();
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("图    片："), this));
    side->addWidget(picture_);
    side->addWidget(openPicture);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(side);
    auto* prev = new QPushButton(QStringLiteral("前翻"), this);
    auto* next = new QPushButton(QStringLiteral("后翻"), this);
    auto* ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(prev);
    buttons->addWidget(next);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    connect(prev, &QPushButton::clicked, this, [this] { browse(-1); });
    connect(next, &QPushButton::clicked, this, [this] { browse(1); });
    // Leads to save() and not to accept(), so storing a product does not close the dialog.
    connect(ok, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves to the next box and presses no button ("前翻", the first
    // button, took it as well).
    for (QLineEdit* box : findChildren<QLineEdit*>())
        connect(box, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    keepEnterFromButtons(this);
    setWindowTitle(QStringLiteral("商品信息--添加"));
}

// Fills the boxes, including the hidden ones that collect() reads back. It changes neither loaded_
// nor id_; startNew and startChange do that.
void TFrmPrdtEdt::show(const ProductRecord& r) {
    no_->setText(r.productNo);
    name_->setText(r.productName);
    barcode_->setText(r.barCode);
    specs_->setText(r.specs);
    unit_->setText(r.cUnit);
    class_->setCurrentText(r.ductClass);
    ccode_->setText(r.cCode);
    price_->setText(r.sellPrice);
    up_->setText(r.upLimit);
    low_->setText(r.lowLimit);
    // findText gives -1 for a text that is not in the list, which leaves the box without a choice.
    // The same holds for the three boxes below.
    remark_->setCurrentIndex(remark_->findText(r.remark));
    group_->setCurrentIndex(group_->findText(r.groupType));
    grade_->setCurrentIndex(grade_->findText(r.classType));
    work_->setCurrentIndex(work_->findText(r.workType));
    report_->setText(r.reportType);
    // Drops a picture chosen for the product shown before, so that it is not saved with this one.
    pictureBytes_.clear();
    pictureName_.clear();
    QImage image;
    // Data that cannot be decoded as an image shows an empty label; the bytes in loaded_ are not
    // touched.
    if (!r.picture.isEmpty() && image.loadFromData(r.picture)) picture_->setPixmap(QPixmap::fromImage(image));
    else picture_->clear();
}

void TFrmPrdtEdt::startNew() {
    id_ = 0;
    // Starts from an empty record, so nothing of the product shown before carries over.
    loaded_ = ProductRecord();
    loaded_.ductClass = QStringLiteral("原材料");
    show(loaded_);
    remark_->setCurrentIndex(-1);
    setWindowTitle(QStringLiteral("商品信息--添加"));
    no_->setFocus();
}

void TFrmPrdtEdt::startChange(qint64 id) {
    runAction(this, QStringLiteral("读取商品资料失败！"), [&] {
        // If loadProduct throws, loaded_ and id_ are still unchanged and the boxes keep the former
        // product.
        loaded_ = loadProduct(*context_.db, id);
        id_ = loaded_.id;
        show(loaded_);
        setWindowTitle(QStringLiteral("商品信息--修改"));
        no_->setFocus();
    });
}

ProductRecord TFrmPrdtEdt::collect() const {
    // Copied from loaded_ so that fields without a box keep their loaded values.
    ProductRecord r = loaded_;
    r.id = id_;
    // A new product goes into the category the dialog was opened for; an existing one stays in its
    // own. Opened for category 5, a product loaded with typeId 8 keeps 8.
    r.typeId = id_ == 0 ? category_ : loaded_.typeId;
    // Number and name lose their outer blanks; the other texts are taken as typed.
    r.productNo = no_->text().trimmed();
    r.productName = name_->text().trimmed();
    r.barCode = barcode_->text();
    r.specs = specs_->text();
    r.cUnit = unit_->text();
    r.ductClass = class_->currentText();
    r.cCode = ccode_->text();
    // From here to reportType the values come from hidden boxes, so they are right only because
    // show() has filled them.
    r.sellPrice = price_->text();
    r.upLimit = up_->text();
    r.lowLimit = low_->text();
    r.remark = remark_->currentText();
    r.groupType = group_->currentText();
    r.classType = grade_->currentText();
    r.workType = work_->currentText();
    r.reportType = report_->text();
    // Empty here means that no picture was chosen since the product was shown, not that the
    // product has none.
    r.picture = pictureBytes_;
    r.pictureExt = pictureName_;
    return r;
}

bool TFrmPrdtEdt::takePicture(const QString& file) {
    QFile f(file);
    QImage image;
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    // An unreadable, empty or undecodable file ends here, before any member is changed, so an
    // earlier choice survives.
    if (bytes.isEmpty() || !image.loadFromData(bytes)) {
        Dialogs::warning(this, kCaption, QStringLiteral("无法读取图片 %1").arg(file));
        return false;
    }
    // The file's own bytes are kept, not a re-encoded image. The name is kept without its folder:
    // pics/a.png gives a.png.
    pictureBytes_ = bytes;
    pictureName_ = QFileInfo(file).fileName();
    picture_->setPixmap(QPixmap::fromImage(image));
    return true;
}

// Returns true only when the product was stored; a failed check, a refused question or an error
// gives false.
bool TFrmPrdtEdt::save() {
    // Collected once, so the check, the store and the log entry all use the same values.
    const ProductRecord r = collect();
    QString fault;
    if (!runAction(this, QStringLiteral("数据保存失败!"), [&] { fault = checkProduct(*context_.db, r); })) return false;
    // The focus follows the wording of the message: one that contains 名称 leads to the name box,
    // any other to the number box. Changing the texts of checkProduct can therefore change where
    // the cursor goes.
    if (!fault.isEmpty()) {
        Dialogs::information(this, kCaption, fault);
        (fault.contains(QStringLiteral("名称")) ? name_ : no_)->setFocus();
        return false;
    }
    // Decides the question, the log entry and what the dialog shows after saving.
    const bool isNew = id_ == 0;
    if (!Dialogs::question(this, QStringLiteral("警告"),
                           isNew ? QStringLiteral("是否要新加该记录?") : QStringLiteral("是否要覆盖该记录?")))
        return false;
    qint64 id = 0;
    const bool ok = runAction(this, QStringLiteral("数据保存失败!"), [&] { id = saveProduct(*context_.db, r); });
    if (ok) {
        // The log callback is optional; an entry is written only after a successful save.
        if (context_.log)
            context_.log(isNew ? QStringLiteral("增加") : QStringLiteral("修改"), windowTitle(),
                         isNew ? QStringLiteral("增加名称为%1的产品").arg(r.productName)
                               : QStringLiteral("修改产品编号为%1名称为%2").arg(r.productNo, r.productName));
        if (isNew) {
            startNew();  // ready for the next product
        } else {
            // Read again so that loaded_ matches what is now stored, and the next collect() starts
            // from it. The pending picture is dropped because it has been handed over already.
            loaded_ = loadProduct(*context_.db, id);
            pictureBytes_.clear();
        }
    }
    // Also called when storing failed, but not after a failed check or a refused question, which
    // return earlier.
    if (saved_) saved_();
    return ok;
}

void TFrmPrdtEdt::browse(int step) {
    // Without a callback the result is 0, as when there is no product to go to, and the dialog
    // keeps the current one.
    const qint64 id = browse_ ? browse_(step) : 0;
    if (id != 0) startChange(id);
}

}  // namespace mes::registers
