#include "work_flow.h"

#include "dialogs.h"
#include "reading_parsers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QAction>
#include <QVBoxLayout>

namespace mes::station {
namespace {
const QString kCaption = QStringLiteral("系统提示");
}

TfrmWorkFlow::TfrmWorkFlow(TdmPublic& dm, QWidget* parent) : TfrmWorkPlaceBase(dm, parent) {
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    plCurRout = new QLabel(QStringLiteral("    本次工序为：") + dm.run.step.WorkName, centre_);
    plCurRout->setFont(big);
    area_->addWidget(plCurRout);
    moCurRout = new QPlainTextEdit(centre_);
    moCurRout->setFont(big);
    moCurRout->setMaximumHeight(80);
    moCurRout->setEnabled(false);  // open once a product is accepted
    area_->addWidget(moCurRout);
    moHistory = new QPlainTextEdit(centre_);
    moHistory->setReadOnly(true);
    moHistory->clear();
    area_->addWidget(moHistory, 1);
    saveAction->setVisible(false);
    saveAction->setEnabled(false);

    scanBox->installEventFilter(this);
    moCurRout->installEventFilter(this);
    if (dm.run.deadEnd)
        Dialogs::warning(this, kCaption, QStringLiteral("本工位不是最后工位，但其后没有下一工位：产品在此不能保存，请检查工艺路线！"));
}

bool TfrmWorkFlow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == scanBox) {
                edtCodeEnter();
                return true;
            }
            if (watched == moCurRout) {
                moCurRoutEnter();
                return true;
            }
        }
    }
    return TfrmWorkPlaceBase::eventFilter(watched, event);
}

void TfrmWorkFlow::edtCodeEnter() {
    const QString code = scanBox->text().trimmed();
    if (code == QLatin1String("Exit")) {
        close();
        return;
    }
    // An empty text or a command code does nothing: the kept barcode, the
    // routing box and the upstream panel stay as they are.
    if (code.isEmpty() || IsCommandCode(code)) {
        if (CheckIn* c = checkIn(); c && !c->keptBarcode().isEmpty()) scanBox->setText(c->keptBarcode());
        return;
    }
    moCurRout->setEnabled(false);
    moCurRout->clear();
    if (!CheckScan(code)) {
        if (!code.isEmpty()) selectScan();
        return;
    }
    moCurRout->setEnabled(true);
    moCurRout->setFocus();
}

void TfrmWorkFlow::moCurRoutEnter() {
    CheckIn* c = checkIn();
    if (!c || !moCurRout->isEnabled()) return;
    const QString routing = moCurRout->toPlainText().trimmed();
    const QString barcode = c->keptBarcode();
    const SaveResult r = c->save(routing);
    switch (r.kind) {
    case SaveResult::Kind::Nothing:
        return;
    case SaveResult::Kind::Saved:
        AddDoneItem(r.done);
        ShowDoneList();
        moHistory->appendPlainText(dm_.run.ServerTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') +
                                   barcode + QLatin1Char(' ') + routing);
        clearKept();
        for (const QString& w : r.warnings) TdmPublic::ShowInfo(this, w);
        return;
    case SaveResult::Kind::BadRouting:
        Dialogs::warning(this, kCaption, r.message);
        moCurRout->selectAll();
        return;
    case SaveResult::Kind::NoBarcode:
    case SaveResult::Kind::Refused:
        clearKept();
        Dialogs::information(this, kCaption, r.message);
        return;
    case SaveResult::Kind::Failed:
        Dialogs::critical(this, kCaption, r.message);
        selectScan();
        return;
    }
}

void TfrmWorkFlow::clearKept() {
    TfrmWorkPlaceBase::clearKept();
    moCurRout->clear();
    moCurRout->setEnabled(false);
    clearUpstream();
}

}  // namespace mes::station
