/*
 * Adds scanning to the station window: a scan box, product labels, a short-lived warning line and
 * a panel about the upstream step. CheckScan passes a code to the CheckIn service and turns the
 * result into labels and dialogs; showSaveResult does the same for a save and returns the kind so
 * the descendant can add its own reaction. Descendants place their widgets in area_ and attach
 * their handlers with onEnter. Both paths reset the window through the virtual clearKept or leave
 * the kept barcode to the service.
 */
#include "work_place_base.h"

#include "dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace mes::station {
namespace {
const QString kCaption = kSystemCaption;
}

// Works for any widget, including a QPlainTextEdit, which has no signal for Enter. A second call
// for the same box replaces its handler.
void TfrmWorkPlaceBase::onEnter(QWidget* box, std::function<void()> handler) {
    enterHandlers_.insert(box, std::move(handler));
    box->installEventFilter(this);
}

bool TfrmWorkPlaceBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const auto handler = enterHandlers_.constFind(watched);
        // Key_Return is the main key and Key_Enter the one on the keypad; both count.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && handler != enterHandlers_.constEnd()) {
            (*handler)();
            // Consumes the key press, so a QPlainTextEdit does not also insert a line break.
            return true;
        }
    }
    return TfrmWorkBase::eventFilter(watched, event);
}

// The base constructor has already run ShowStationInfo, so centre_ exists and checkIn() has its
// final value for this construction.
TfrmWorkPlaceBase::TfrmWorkPlaceBase(TdmPublic& dm, QWidget* parent) : TfrmWorkBase(dm, parent) {
    auto* col = new QVBoxLayout(centre_);
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    auto* scanRow = new QHBoxLayout;
    auto* scanLabel = new QLabel(QStringLiteral("产品条码："), centre_);
    scanLabel->setFont(big);
    scanBox = new QLineEdit(centre_);
    scanBox->setFont(big);
    scanRow->addWidget(scanLabel);
    scanRow->addWidget(scanBox, 1);
    col->addLayout(scanRow);

    productNoLabel = new QLabel(centre_);
    productNameLabel = new QLabel(centre_);
    editionLabel = new QLabel(centre_);
    col->addWidget(productNoLabel);
    col->addWidget(productNameLabel);
    col->addWidget(editionLabel);

    auto* warnRow = new QHBoxLayout;
    speakerIcon = new QLabel(centre_);
    speakerIcon->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(32, 32));
    warningLabel = new QLabel(centre_);
    warningLabel->setStyleSheet(QStringLiteral("color: red;"));
    warningLabel->setFont(big);
    warnRow->addWidget(speakerIcon);
    warnRow->addWidget(warningLabel, 1);
    col->addLayout(warnRow);
    // Hidden explicitly, so they stay hidden when the window is shown; warn brings them up.
    speakerIcon->hide();
    warningLabel->hide();

    upstreamStepLabel = new QLabel(centre_);
    upstreamUserLabel = new QLabel(centre_);
    upstreamTimeLabel = new QLabel(centre_);
    upstreamStateLabel = new QLabel(centre_);
    for (QLabel* l : {upstreamStepLabel, upstreamUserLabel, upstreamTimeLabel, upstreamStateLabel}) col->addWidget(l);
    clearUpstream();

    // Takes the remaining height. It exists once this constructor is done, so descendants can fill
    // it from theirs.
    area_ = new QVBoxLayout;
    col->addLayout(area_, 1);

    warningTimer = new QTimer(this);
    warningTimer->setSingleShot(true);
    warningTimer->setInterval(2000);
    connect(warningTimer, &QTimer::timeout, this, [this] {
        speakerIcon->hide();
        warningLabel->hide();
    });

    // Without a service the product labels stay empty and the window is still built.
    if (CheckIn* c = checkIn()) {
        productNoLabel->setText(QStringLiteral("产品型号: ") + c->setup().product.ProductNO);
        productNameLabel->setText(QStringLiteral("产品名称: ") + c->setup().product.ProductName);
        // Only a product without an audited process file has none; an
        // audited file whose edition was left empty is still the one the
        // station takes its materials by.
        const CDuctRec& product = c->setup().product;
        editionLabel->setText(product.HasFile ? QStringLiteral("工艺版本: ") + product.EditionNO
                                              : QStringLiteral("没有找到工艺文件"));
    }
}

// The focus is set on every show, so the operator can scan without clicking first.
void TfrmWorkPlaceBase::showEvent(QShowEvent* event) {
    TfrmWorkBase::showEvent(event);
    scanBox->setFocus();
}

void TfrmWorkPlaceBase::clearUpstream() {
    upstreamStepLabel->setText(QStringLiteral("上游工序为："));
    upstreamUserLabel->setText(QStringLiteral("操作人员为："));
    upstreamTimeLabel->setText(QStringLiteral("时间："));
    upstreamStateLabel->setText(QStringLiteral("状态："));
}

// Starting the timer again restarts its 2000 ms: warnings at 0 s and 1.5 s keep the line visible
// until 3.5 s.
void TfrmWorkPlaceBase::warn(const QString& text) {
    warningLabel->setText(text);
    speakerIcon->show();
    warningLabel->show();
    warningTimer->start();
    selectScan();
}

// Selecting the whole text lets the next scan overwrite it instead of adding to it.
void TfrmWorkPlaceBase::selectScan() {
    scanBox->setFocus();
    scanBox->selectAll();
}

// Returns true for an accepted code and false for everything else. The caller decides what to open
// next; this method just updates the panel and reports problems.
bool TfrmWorkPlaceBase::CheckScan(const QString& code) {
    CheckIn* c = checkIn();
    if (!c) return false;
    const ScanResult r = c->scan(code);
    if (r.kind == ScanResult::Kind::Ignored) return false;  // the kept barcode stays, and so does its panel
    // Emptied before the result is handled, so a refused scan does not leave the previous
    // product's upstream data on show.
    clearUpstream();
    // Notices come first and are shown for refused scans as well as accepted ones.
    for (const QString& n : r.notices) Dialogs::information(this, kCaption, n);
    switch (r.kind) {
    case ScanResult::Kind::Ignored:
        return false;
    // The red line gives a fixed short text, the dialog the message of the result.
    case ScanResult::Kind::Unknown:
        warn(checkin_text::notRegisteredLabel);
        Dialogs::information(this, kCaption, r.message);
        return false;
    case ScanResult::Kind::OtherProduct:
        warn(r.message);
        Dialogs::information(this, kCaption, r.message);
        return false;
    case ScanResult::Kind::Refused:
        selectScan();
        Dialogs::information(this, QStringLiteral("Floorpost"), r.message);
        return false;
    case ScanResult::Kind::Failed:
        selectScan();
        Dialogs::critical(this, kCaption, r.message);
        return false;
    case ScanResult::Kind::Accepted:
        break;
    }
    if (r.upstream) {
        const route::Step& s = *r.upstream;
        upstreamStepLabel->setText(QStringLiteral("上游工位为：") + s.workTxt + QLatin1Char('(') + s.remark + QLatin1Char(')'));
        upstreamUserLabel->setText(QStringLiteral("操作人员为：") + s.manName);
        upstreamTimeLabel->setText(QStringLiteral("    时间：") + s.curDate);
        // 1 and 0 have a text of their own; any other value, such as 2, leaves the state blank.
        const QString state = s.iState == 1 ? QStringLiteral("正常") : s.iState == 0 ? QStringLiteral("异常") : QString();
        upstreamStateLabel->setText(QStringLiteral("状态：") + state);
    } else {
        // No upstream step: the first label names this station as the first, and the other three
        // keep the bare captions set by clearUpstream.
        upstreamStepLabel->setText(c->setup().step.WorkNo + checkin_text::firstStation);
    }
    return true;
}

// Calls the TfrmWorkBase version by name. A plain clearKept() would dispatch back to the override,
// which calls ClearScan again without end.
void TfrmWorkPlaceBase::ClearScan() {
    scanBox->clear();
    TfrmWorkBase::clearKept();
    scanBox->setFocus();
}

void TfrmWorkPlaceBase::clearKept() { ClearScan(); }

// Shows the outcome of a save. Saved and NoBarcode reset the window; the other kinds leave the
// scan box and kept barcode as they are, so the operator can try again.
SaveResult::Kind TfrmWorkPlaceBase::showSaveResult(const SaveResult& r) {
    switch (r.kind) {
    case SaveResult::Kind::Nothing:
        break;
    case SaveResult::Kind::Saved:
        AddDoneItem(r.done);
        ShowDoneList();
        // Runs the descendant's override, which in TfrmWorkFlow also empties the routing box.
        // Callers must therefore copy the texts they still need before calling. The warnings
        // follow once the window is ready for the next product.
        clearKept();
        for (const QString& w : r.warnings) TdmPublic::ShowInfo(this, w);
        break;
    case SaveResult::Kind::BadRouting:
        Dialogs::warning(this, kCaption, r.message);
        break;
    case SaveResult::Kind::NoBarcode:
        clearKept();
        Dialogs::information(this, kCaption, r.message);
        break;
    case SaveResult::Kind::Refused:
        // The barcode stays until the next scan or "清   空".
        Dialogs::information(this, kCaption, r.message);
        break;
    case SaveResult::Kind::Failed:
        Dialogs::critical(this, kCaption, r.message);
        break;
    }
    return r.kind;
}

// Sets the caller's label pointer through the reference and returns the box; centre_ owns both
// widgets. Call it after this class's constructor has created area_.
QPlainTextEdit* TfrmWorkPlaceBase::addStepAndRoutingBox(QLabel*& stepLabel, const QString& text, const QFont& font) {
    stepLabel = new QLabel(text, centre_);
    stepLabel->setFont(font);
    area_->addWidget(stepLabel);
    auto* box = new QPlainTextEdit(centre_);
    box->setFont(font);
    box->setMaximumHeight(80);
    box->setEnabled(false);  // open once a product is accepted
    area_->addWidget(box);
    return box;
}

}  // namespace mes::station
