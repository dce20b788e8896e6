/*
 * Runs a two-step dialogue: an accepted product barcode opens the routing box, and Enter there
 * saves the step. The kept barcode lives in the CheckIn service, while the enabled state of
 * routingBox shows whether a save may be tried. After a save the window is cleared for the next
 * product and a line is added to the history.
 */
#include "work_flow.h"

#include "dialogs.h"
#include "reading_parsers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QAction>
#include <QVBoxLayout>

namespace mes::station {
namespace {
const QString kCaption = kSystemCaption;
}

TfrmWorkFlow::TfrmWorkFlow(TdmPublic& dm, QWidget* parent) : TfrmWorkPlaceBase(dm, parent) {
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    routingBox = addStepAndRoutingBox(stepLabel, QStringLiteral("    本次工序为：") + dm.run.step.WorkName, big);
    historyBox = new QPlainTextEdit(centre_);
    historyBox->setReadOnly(true);
    historyBox->clear();
    area_->addWidget(historyBox, 1);
    // Saving is done by Enter in the routing box, so the inherited button is not offered.
    saveAction->setVisible(false);
    saveAction->setEnabled(false);

    onEnter(scanBox, [this] { scanEntered(); });
    onEnter(routingBox, [this] { routingEntered(); });
    if (dm.run.deadEnd)
        Dialogs::warning(this, kCaption, QStringLiteral("本工位不是最后工位，但其后没有下一工位：产品在此不能保存，请检查工艺路线！"));
}

void TfrmWorkFlow::scanEntered() {
    const QString code = scanBox->text().trimmed();
    if (code == QLatin1String("Exit")) {
        close();
        return;
    }
    // An empty text or a command code does nothing: the kept barcode, the
    // routing box and the upstream panel stay as they are.
    if (code.isEmpty() || IsCommandCode(code)) {
        // Puts the kept barcode back over the command text, so the box again shows the product
        // being worked on.
        if (CheckIn* c = checkIn(); c && !c->keptBarcode().isEmpty()) scanBox->setText(c->keptBarcode());
        return;
    }
    // Locked before the check, so the box stays closed unless this scan is accepted.
    routingBox->setEnabled(false);
    routingBox->clear();
    if (!CheckScan(code)) {
        if (!code.isEmpty()) selectScan();
        return;
    }
    routingBox->setEnabled(true);
    routingBox->setFocus();
}

void TfrmWorkFlow::routingEntered() {
    CheckIn* c = checkIn();
    if (!c || !routingBox->isEnabled()) return;
    const QString routing = routingBox->toPlainText().trimmed();
    // Read before saving, because a successful save clears the kept barcode and the history line
    // still needs it.
    const QString barcode = c->keptBarcode();
    switch (showSaveResult(c->save(routing))) {
    case SaveResult::Kind::Saved:
        historyBox->appendPlainText(dm_.run.ServerTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') +
                                    barcode + QLatin1Char(' ') + routing);
        break;
    case SaveResult::Kind::BadRouting:
        routingBox->selectAll();
        break;
    case SaveResult::Kind::Failed:
        selectScan();
        break;
    // The other results need no more here: showSaveResult has shown its message and, for
    // NoBarcode, reset the window.
    default:
        break;
    }
}

// The base call has already moved the focus to the scan box when the routing box is disabled.
void TfrmWorkFlow::clearKept() {
    TfrmWorkPlaceBase::clearKept();
    routingBox->clear();
    routingBox->setEnabled(false);
    clearUpstream();
}

}  // namespace mes::station
