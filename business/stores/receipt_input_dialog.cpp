/*
 * Two small dialogs that turn scanned barcodes into changes of an open receipt window. The line
 * editor looks up the code's product, checks the typed numbers, prices the line and hands it to
 * the receipt; the other dialog passes a product and its code on for filling. Both look codes up
 * through ReceiptService, and neither writes to the database itself: the receipt window they refer
 * to must outlive them.
 */
#include "receipt_input_dialog.h"

#include "action.h"
#include "dialogs.h"
#include "number_text.h"
#include "receipt_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace mes::stores {

TfrmComeInBillInput::TfrmComeInBillInput(db::Database& db, TfrmComeInBill& receipt, QWidget* parent)
    : QDialog(parent), db_(db), receipt_(receipt) {
    setWindowTitle(QStringLiteral("采购入库记录编辑"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* form = new QFormLayout(this);
    product_ = new QLineEdit(this);
    // Not for typing: the text is only a display of the product that lookUpBarcode or EditLine put
    // into line_.
    product_->setEnabled(false);
    price_ = new QLineEdit(QStringLiteral("0"), this);
    rate_ = new QLineEdit(QStringLiteral("0.0"), this);
    quantity_ = new QLineEdit(QStringLiteral("1"), this);
    barcode_ = new QLineEdit(this);
    form->addRow(QStringLiteral("商    品："), product_);
    form->addRow(QStringLiteral("成 本 价："), price_);
    form->addRow(QStringLiteral("税    率："), rate_);
    form->addRow(QStringLiteral("合格数量："), quantity_);
    form->addRow(QStringLiteral("条    码："), barcode_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定(&S)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    // A scanner ends each code with Enter, which the barcode box takes: no
    // button may take it too (确定 would take the line a second time).
    for (QPushButton* b : {ok, close}) b->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { acceptLine(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A code that is found takes the line at once, so in new-line mode each successful scan adds a
    // line with the price, rate and quantity then in the boxes.
    connect(barcode_, &QLineEdit::returnPressed, this, [this] {
        if (lookUpBarcode()) acceptLine();
    });
}

// Copies the whole line, so fields without a box, such as its key and its order and inspection
// links, go back unchanged with UpdateLine. Nothing in this class resets row_, so the dialog stays
// in change mode afterwards.
void TfrmComeInBillInput::EditLine(int row, const ReceiptLine& line) {
    row_ = row;
    line_ = line;
    hasProduct_ = line.productId > 0;
    product_->setText(line.productNo + QLatin1Char(' ') + line.productName);
    price_->setText(QString::number(line.price, 'f', 2));
    // The line holds the rate as a fraction and the box shows percent: 0.13 appears as "13.0", and
    // acceptLine divides by 100 again.
    rate_->setText(QString::number(line.taxRate * 100, 'f', 1));
    // Fifteen digits hide binary noise, so a stored 0.1 + 0.2 shows as 0.3, and no trailing zeros
    // appear.
    quantity_->setText(QString::number(line.quantity, 'g', 15));
    barcode_->setText(line.barcode);
}

bool TfrmComeInBillInput::lookUpBarcode() {
    std::optional<CodeProduct> product;
    // Tells a lookup that failed, for which runChecked has its own message, from one that ran and
    // found nothing; only the latter gets the warning below.
    const bool looked = runChecked(this, QStringLiteral("条码查询失败！"), Dialogs::Kind::Warning,
                                   [&] { product = ReceiptService(db_).productOfBarcode(barcode_->text()); });
    if (looked && !product) Dialogs::warning(this, kSystemCaption, QStringLiteral("条码对应的商品不存在!"));
    if (!product) {
        barcode_->clear();
        barcode_->setFocus();
        return false;
    }
    // Only the product's fields are replaced. In change mode the line keeps its key and links, and
    // the typed price, rate and quantity stay in their boxes.
    line_.productId = product->id;
    line_.productNo = product->productNo;
    line_.productName = product->productName;
    line_.unit = product->unit;
    line_.specs = product->specs;
    hasProduct_ = true;
    product_->setText(line_.productNo + QLatin1Char(' ') + line_.productName);
    return true;
}

bool TfrmComeInBillInput::acceptLine() {
    if (!hasProduct_) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("请选择要采购的商品!"));
        return false;
    }
    // -1 stands for text that is no number, so one test refuses both that and negative prices; a
    // price of 0 passes.
    const double price = parseNumber(price_->text()).value_or(-1);
    if (price < 0) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("无效的成本价!"));
        price_->setFocus();
        return false;
    }
    // The percent sign may be typed or left out: "13%" and "13" both end as a rate of 0.13.
    const double rate = parseNumber(rate_->text().trimmed().remove(QLatin1Char('%'))).value_or(-1);
    const double quantity = parseNumber(quantity_->text()).value_or(-1);
    if (quantity < 0 || rate < 0) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("无效的数量!"));
        quantity_->setFocus();
        return false;
    }
    line_.price = price;
    line_.taxRate = rate / 100.0;
    line_.quantity = quantity;
    line_.barcode = barcode_->text().trimmed();
    // Must follow the assignments above, as it computes from them: 10 at 2.50 with 13% gives
    // amount 25.00, tax 3.25 and total 28.25.
    priceLine(line_);
    if (row_ >= 0) {
        receipt_.UpdateLine(row_, line_);
    } else {
        receipt_.AddLine(line_);
        // Starts the next line empty, so 确定 is refused until another code is scanned. Price and
        // rate keep their text for the next product, while the quantity goes back to 1.
        line_ = ReceiptLine{};
        hasProduct_ = false;
        product_->clear();
        barcode_->clear();
        quantity_->setText(QStringLiteral("1"));
    }
    return true;
}

TaddBarcode::TaddBarcode(db::Database& db, TfrmComeInBill& receipt, QWidget* parent)
    : QDialog(parent), db_(db), receipt_(receipt) {
    setWindowTitle(QStringLiteral("填充条码"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* form = new QFormLayout(this);
    code_ = new QLineEdit(this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setAutoDefault(false);  // Enter in the code box fills once; the button must not fill again
    form->addRow(QStringLiteral("条码："), code_);
    form->addRow(ok);
    connect(ok, &QPushButton::clicked, this, [this] { fill(); });
    connect(code_, &QLineEdit::returnPressed, this, [this] { fill(); });
}

// On failure the typed code stays in the box for correction; only a successful fill clears it for
// the next scan.
bool TaddBarcode::fill() {
    std::optional<CodeProduct> product;
    if (!runChecked(this, QStringLiteral("条码查询失败！"), Dialogs::Kind::Warning,
                    [&] { product = ReceiptService(db_).productOfBarcode(code_->text()); }))
        return false;
    if (!product) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("条码错误"));
        return false;
    }
    receipt_.FillBarcode(product->id, code_->text().trimmed());
    code_->clear();
    return true;
}

}  // namespace mes::stores
