/*
 * Edits one store bill line and hands it to the bill window. A line is built either from the boxes
 * by accept_line or from a barcode by scanBarcode, and both pass it to deliver, which adds or
 * updates depending on row_. Packing codes bypass deliver and always add. The price has no box:
 * price_ holds it from the choice of a product, or from EditLine, until the line is accepted. Open
 * starts a new line and EditLine switches to changing one, so EditLine has to come after Open.
 */
#include "store_input_dialog.h"

#include "action.h"
#include "dialogs.h"
#include "number_text.h"
#include "pickers/product_box.h"
#include "store_bill_window.h"
#include "store_codes.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace mes::stores {

TfrmStoreInput::TfrmStoreInput(db::Database& db, StoreBillWindow& bill, QWidget* parent)
    : QDialog(parent), db_(db), bill_(bill) {
    setWindowTitle(QStringLiteral("进仓记录编辑"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* form = new QFormLayout(this);
    product_ = new ProductBox(db, this);
    name_ = new QLineEdit(this);
    name_->setReadOnly(true);
    unit_ = new QLineEdit(this);
    unit_->setReadOnly(true);
    quantity_ = new QLineEdit(QStringLiteral("1"), this);
    // The validator limits typing only. An empty box can still reach accept_line through the
    // button, so the quantity is checked again there.
    auto* v = new QDoubleValidator(0, 1e12, 4, quantity_);
    v->setNotation(QDoubleValidator::StandardNotation);
    quantity_->setValidator(v);
    barcode_ = new QLineEdit(this);
    remark_ = new QLineEdit(this);
    linked_ = new QCheckBox(QStringLiteral("联动"), this);
    linked_->setChecked(true);
    form->addRow(QStringLiteral("编号："), product_);
    form->addRow(QStringLiteral("名称："), name_);
    form->addRow(QStringLiteral("单位："), unit_);
    form->addRow(QStringLiteral("数量："), quantity_);
    form->addRow(QStringLiteral("条码："), barcode_);
    form->addRow(QStringLiteral("备注："), remark_);
    form->addRow(QString(), linked_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定(&S)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    // A scanner ends each code with Enter, which the barcode box takes: no
    // button may take it too (确定 would add the scanned line again).
    for (QPushButton* b : {ok, close}) b->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    form->addRow(buttons);
    product_->onChosen = [this](const ProductHit& p, bool) {
        name_->setText(p.name);
        unit_->setText(p.unit);
        price_ = sellPriceOf(db_, p.id);
    };
    connect(ok, &QPushButton::clicked, this, [this] { accept_line(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Shared by the barcode and remark boxes: with the check box on, Enter in either one scans the
    // barcode box; otherwise it moves to the next field.
    const auto enter = [this] {
        if (linked_->isChecked())
            scanBarcode();
        else
            focusNextChild();
    };
    connect(barcode_, &QLineEdit::returnPressed, this, enter);
    connect(remark_, &QLineEdit::returnPressed, this, enter);
}

void TfrmStoreInput::Open(int mode) {
    mode_ = mode;
    row_ = -1;
    switch (mode) {
    case 0: setWindowTitle(QStringLiteral("采购入库编辑")); break;
    case 2:
        setWindowTitle(QStringLiteral("销售出库编辑"));
        // Ticked before it is hidden, so in this mode Enter scans and the user cannot switch that
        // off.
        linked_->setChecked(true);
        linked_->hide();
        break;
    default: break;
    }
    empty();
}

void TfrmStoreInput::EditLine(int row, const StoreLine& line) {
    row_ = row;
    product_->setProduct(ProductHit(line.productId, line.productNo, line.productName, line.unit, line.specs));
    name_->setText(line.productName);
    unit_->setText(line.unit);
    quantity_->setText(QString::number(line.quantity, 'f', 2));
    barcode_->setText(line.barcode);
    remark_->setText(line.remark);
    // Set after the product, so the line keeps the price it has on the bill whatever choosing a
    // product put into price_.
    price_ = line.price;
}

void TfrmStoreInput::empty() {
    product_->clearProduct();
    product_->clear();
    name_->clear();
    unit_->clear();
    quantity_->setText(QStringLiteral("1"));
    barcode_->clear();
    remark_->clear();
    price_ = 0;
    row_ = -1;
}

// A new line clears the boxes for the next entry. A changed line leaves them and row_ alone, so
// accepting again updates the same row.
void TfrmStoreInput::deliver(const StoreLine& line) {
    if (row_ < 0) {
        bill_.AddLine(line);
        empty();
    } else {
        bill_.UpdateLine(row_, line);
    }
}

bool TfrmStoreInput::accept_line() {
    if (!product_->hasProduct()) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("请选择要入库的商品!"));
        product_->setFocus();
        return false;
    }
    const std::optional<double> quantity = parseNumber(quantity_->text());
    // Unreadable text becomes -1, so one test refuses both it and negative numbers; 0 passes.
    const double q = quantity.value_or(-1);
    if (q < 0) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("无效的数量!"));
        quantity_->setFocus();
        return false;
    }
    const ProductHit& p = product_->product();
    StoreLine l;
    l.productId = p.id;
    l.productNo = p.no;
    l.productName = p.name;
    l.unit = p.unit;
    l.specs = p.specs;
    l.productBarcode = p.barCode;
    l.price = price_;
    l.quantity = q;
    // The amount follows the quantity typed: 3 at a price of 2.5 gives 7.5.
    l.amount = q * price_;
    l.barcode = barcode_->text().trimmed();
    l.remark = remark_->text();
    deliver(l);
    return true;
}

void TfrmStoreInput::scanBarcode() {
    runChecked(this, QString(), Dialogs::Kind::Warning, [this] {
        const QString code = barcode_->text().trimmed();
        QList<StoreLine> found;
        try {
            found = linesOfBarcode(db_, code);
        } catch (const Refusal&) {
            // The focus goes back to the barcode box for the next scan, and the rethrow lets
            // runChecked show the refusal.
            barcode_->setFocus();
            throw;
        }
        // One line alone does not rule out a packing code. If scanning P1 gives a single line with
        // barcode C1, it is packing; if B1 gives a line with barcode B1, it is not.
        const bool packing = found.size() > 1 || (found.size() == 1 && found[0].barcode != code);
        for (StoreLine l : found) {
            l.remark = remark_->text();
            if (packing) {
                bill_.AddLine(l);  // a packing code adds its products, in either mode
            } else {
                deliver(l);
            }
        }
        // Cleared only after the loop, because each line takes its remark from the box. This also
        // resets row_, so the dialog leaves change mode.
        if (packing) empty();
    });
}

}  // namespace mes::stores
