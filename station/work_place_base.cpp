#include "work_place_base.h"

#include "dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace mes::station {
namespace {
const QString kCaption = QStringLiteral("系统提示");
}

TfrmWorkPlaceBase::TfrmWorkPlaceBase(TdmPublic& dm, QWidget* parent) : TfrmWorkBase(dm, parent) {
    auto* col = new QVBoxLayout(centre_);
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    auto* scanRow = new QHBoxLayout;
    auto* scanLabel = new QLabel(QStringLiteral("产品条码："), centre_);
    scanLabel->setFont(big);
    edtCode = new QLineEdit(centre_);
    edtCode->setFont(big);
    scanRow->addWidget(scanLabel);
    scanRow->addWidget(edtCode, 1);
    col->addLayout(scanRow);

    lblProductNo = new QLabel(centre_);
    lblProductName = new QLabel(centre_);
    lblEdition = new QLabel(centre_);
    col->addWidget(lblProductNo);
    col->addWidget(lblProductName);
    col->addWidget(lblEdition);

    auto* warnRow = new QHBoxLayout;
    imgSpeaker = new QLabel(centre_);
    imgSpeaker->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(32, 32));
    lblSpeaker = new QLabel(centre_);
    lblSpeaker->setStyleSheet(QStringLiteral("color: red;"));
    lblSpeaker->setFont(big);
    warnRow->addWidget(imgSpeaker);
    warnRow->addWidget(lblSpeaker, 1);
    col->addLayout(warnRow);
    imgSpeaker->hide();
    lblSpeaker->hide();

    lblWrkTxt = new QLabel(centre_);
    lblManName = new QLabel(centre_);
    Label2 = new QLabel(centre_);
    lblState = new QLabel(centre_);
    for (QLabel* l : {lblWrkTxt, lblManName, Label2, lblState}) col->addWidget(l);
    clearUpstream();

    area_ = new QVBoxLayout;
    col->addLayout(area_, 1);

    ShowNODuct = new QTimer(this);
    ShowNODuct->setSingleShot(true);
    ShowNODuct->setInterval(2000);
    connect(ShowNODuct, &QTimer::timeout, this, [this] {
        imgSpeaker->hide();
        lblSpeaker->hide();
    });

    if (CheckIn* c = checkIn()) {
        lblProductNo->setText(QStringLiteral("产品型号: ") + c->setup().product.ProductNO);
        lblProductName->setText(QStringLiteral("产品名称: ") + c->setup().product.ProductName);
        // Route records keep an empty edition when the product has no
        // audited process file; the station says so instead.
        const QString edition = c->setup().product.EditionNO;
        lblEdition->setText(edition.isEmpty() ? QStringLiteral("没有找到工艺文件")
                                              : QStringLiteral("工艺版本: ") + edition);
    }
}

void TfrmWorkPlaceBase::showEvent(QShowEvent* event) {
    TfrmWorkBase::showEvent(event);
    edtCode->setFocus();
}

void TfrmWorkPlaceBase::clearUpstream() {
    lblWrkTxt->setText(QStringLiteral("上游工序为："));
    lblManName->setText(QStringLiteral("操作人员为："));
    Label2->setText(QStringLiteral("时间："));
    lblState->setText(QStringLiteral("状态："));
}

void TfrmWorkPlaceBase::warn(const QString& text) {
    lblSpeaker->setText(text);
    imgSpeaker->show();
    lblSpeaker->show();
    ShowNODuct->start();
    selectScan();
}

void TfrmWorkPlaceBase::selectScan() {
    edtCode->setFocus();
    edtCode->selectAll();
}

bool TfrmWorkPlaceBase::CheckScan(const QString& code) {
    CheckIn* c = checkIn();
    if (!c) return false;
    const ScanResult r = c->scan(code);
    if (r.kind == ScanResult::Kind::Ignored) return false;  // the kept barcode stays, and so does its panel
    clearUpstream();
    for (const QString& n : r.notices) Dialogs::information(this, kCaption, n);
    switch (r.kind) {
    case ScanResult::Kind::Ignored:
        return false;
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
        lblWrkTxt->setText(QStringLiteral("上游工位为：") + s.workTxt + QLatin1Char('(') + s.remark + QLatin1Char(')'));
        lblManName->setText(QStringLiteral("操作人员为：") + s.manName);
        Label2->setText(QStringLiteral("    时间：") + s.curDate);
        const QString state = s.iState == 1 ? QStringLiteral("正常") : s.iState == 0 ? QStringLiteral("异常") : QString();
        lblState->setText(QStringLiteral("状态：") + state);
    } else {
        lblWrkTxt->setText(c->setup().step.WorkNo + checkin_text::firstStation);
    }
    return true;
}

void TfrmWorkPlaceBase::ClearScan() {
    edtCode->clear();
    TfrmWorkBase::clearKept();
    edtCode->setFocus();
}

void TfrmWorkPlaceBase::clearKept() { ClearScan(); }

}  // namespace mes::station
