/*
 * Takes a scanned product through the check and the saved step onto the packing list, and turns a
 * full list into a package with a printed label. After each saved scan the list is read again and
 * shown, and showing it queues a pack through the event loop once enough rows are there. Packing
 * ends by reading the list once more, with packing_ still set so that this reload queues nothing.
 * Without a database connection there is no service_, and scanning, loading and packing return at
 * once.
 */
#include "setup_duct.h"

#include "action.h"
#include "config_ini.h"
#include "gbk.h"
#include "dialogs.h"
#include "reading_parsers.h"
#include "tec_print_barcode.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes::station {
namespace {
const QString kCaption = kSystemCaption;
}

// The file is read at each call, so a changed text shows on the next label. A missing file, a
// missing item and an empty item all give the default.
QString packingLabelText(const QString& home) {
    QFile file(QDir(home).filePath(QStringLiteral("Config.ini")));
    const QByteArray value =
        file.open(QIODevice::ReadOnly) ? configValue(parseConfigLine(file.readAll()), "PutupText") : QByteArray();
    return value.isEmpty() ? QStringLiteral("合格") : fromGbk(value);
}

TfrmSetupDuct::TfrmSetupDuct(TdmPublic& dm, QWidget* parent) : TfrmWorkPlaceBase(dm, parent) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("包装数量:"), centre_));
    // ShowDayList() reads this number and the tick box below, so both must exist before the
    // constructor loads the list. No signal is connected to them here: a change counts from the
    // next time the list is shown.
    PutupNum = new QSpinBox(centre_);
    PutupNum->setRange(1, 100000);
    PutupNum->setValue(40);
    row->addWidget(PutupNum);
    CheAutoputup = new QCheckBox(QStringLiteral("自动包装"), centre_);
    CheAutoputup->setChecked(true);
    row->addWidget(CheAutoputup);
    row->addStretch(1);
    area_->addLayout(row);
    area_->addStretch(1);

    saveAction->setText(QStringLiteral("包  装 "));
    connect(saveAction, &QAction::triggered, this, [this] { LbtnOKClick(); });
    finishedList->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("产品编号"), QStringLiteral("产品名称"),
                                  QStringLiteral("条码")});
    finishedList->setColumnHidden(0, true);
    finishedList->setColumnHidden(1, false);
    onEnter(scanBox, [this] { ScanProduct(scanBox->text()); });

    if (db::Database* conn = dm.acnDB()) {
        service_ = std::make_unique<packing::PackingService>(
            *conn, packing::stationPlace(dm.run.CurLineID, dm.run.CurStationID), dm.run.CurLineID);
        LoadDayList();  // may pack at once: the list outlives the program
    }
}

TfrmSetupDuct::~TfrmSetupDuct() = default;

// Asks for the product's standing before the route check, so a product already listed or stored
// never reaches the save.
void TfrmSetupDuct::ScanProduct(const QString& text) {
    const QString code = text.trimmed();
    if (code.isEmpty() || IsCommandCode(code) || !service_) return;
    packing::Standing standing = packing::Standing::Free;
    // When the query fails, the text stays in the scan box.
    if (!runAction(this, checkin_text::scanFailed, [&] { standing = service_->standing(code); })) return;
    if (standing != packing::Standing::Free) {
        // Only a stored product gets a message; for the other standings the box is just cleared.
        if (standing == packing::Standing::Stored) Dialogs::warning(this, kCaption, packing::packing_text::stored);
        scanBox->clear();
        return;
    }
    if (!CheckScan(code)) return;
    saveStep();
}

// The step save and the list entry stand or fall together: the hook below runs inside the save,
// and a Refusal thrown from it cancels both.
SaveResult savePackingStep(CheckIn& c, packing::PackingService& service) {
    const StationSetup& s = c.setup();
    StepSaveOptions options;
    options.nextId = QStringLiteral("-1");
    options.nextName = packing::packing_text::packageFilled;
    options.remark = s.step.WorkName + QStringLiteral("完成");
    options.finishAtEnd = false;
    const packing::CodeInfo product{s.product.DuctID.toLongLong(), s.product.ProductNO, s.product.ProductName, 1};
    // Listed under the product's code lock: a product stored or listed
    // since the scan's check refuses the whole step.
    options.alsoInSave = [&](const QString& code) {
        switch (service.addEntry(code, product)) {
        case packing::Listing::Added:
            return;
        case packing::Listing::Stored:
            throw Refusal(packing::packing_text::stored);
        case packing::Listing::Scrapped:
            throw Refusal(checkin_text::scrappedProduct);
        case packing::Listing::Listed:
            throw Refusal(QString());  // refused silently, as at the scan
        }
    };
    return c.save(QStringLiteral("0001"), 0, &options);
}

// Needs both service_ and checkIn(). ScanProduct() has tested the first and passed CheckScan()
// before it calls this.
void TfrmSetupDuct::saveStep() {
    const SaveResult r = savePackingStep(*checkIn(), *service_);
    switch (r.kind) {
    case SaveResult::Kind::Saved:
        ClearScan();
        for (const QString& w : r.warnings) TdmPublic::ShowInfo(this, w);
        // Comes last because it may queue an automatic pack, which should follow the warnings of
        // this scan.
        LoadDayList();
        return;
    case SaveResult::Kind::Failed:
        Dialogs::critical(this, kCaption, r.message);
        selectScan();
        return;
    case SaveResult::Kind::Refused:
        // Recognised by its text, so the hook in savePackingStep() must throw this same constant.
        // Other refusals are shown as information, and an empty one shows nothing.
        if (r.message == packing::packing_text::stored) {
            Dialogs::warning(this, kCaption, r.message);
            ClearScan();
            return;
        }
        [[fallthrough]];
    default:
        if (!r.message.isEmpty()) Dialogs::information(this, kCaption, r.message);
        ClearScan();
        return;
    }
}

void TfrmSetupDuct::LoadDayList() {
    if (!service_) return;
    // Emptied first: if the read fails, the list shows no rows instead of old ones, and 0 rows can
    // never reach the packing quantity, which is at least 1.
    rows_.clear();
    runAction(this, checkin_text::packingListFailed, [&] { rows_ = service_->list(); });
    ShowDayList();
}

void TfrmSetupDuct::ShowDayList() {
    finishedList->clear();
    for (const packing::ListRow& r : rows_)
        finishedList->addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::number(r.id), r.productNo, r.productName, r.barcode}));
    finishedFooter->setText(QStringLiteral("合计: %1 项").arg(rows_.size()));
    // At most one automatic pack per event, never from a pack's own reload.
    if (packing_ || autoQueued_ || !CheAutoputup->isChecked() || rows_.size() < PutupNum->value()) return;
    autoQueued_ = true;
    // Runs after the current handler has returned, so the scan or the constructor that loaded the
    // list finishes first. The timer is bound to this window and is dropped with it.
    QTimer::singleShot(0, this, [this] {
        autoQueued_ = false;
        LbtnOKClick();
    });
}

bool TfrmSetupDuct::LbtnOKClick() {
    // A second call while a pack is running, by click or by timer, ends here.
    if (!service_ || packing_ || !checkIn()) return false;
    packing_ = true;
    const StationSetup& s = checkIn()->setup();
    QString code;
    packing::StoreOutcome outcome;
    const bool ok = runAction(this, checkin_text::packFailed, [&] {
        code = service_->pack(s.product.DuctID.toLongLong(), s.product.OwnBarcode, &outcome);
    });
    // A pack can leave products out and still make a package, so this message and the ones below
    // are decided separately. "Nothing to pack" appears only if there is neither a code nor a
    // dropped product.
    if (ok && !outcome.dropped.isEmpty())
        Dialogs::warning(
            this, kCaption,
            packing::packing_text::droppedStored + QLatin1Char('\n') + outcome.dropped.join(QLatin1Char('\n')));
    if (ok && code.isEmpty() && outcome.dropped.isEmpty())
        Dialogs::warning(this, kCaption, packing::packing_text::nothing);
    if (ok && !code.isEmpty()) {
        lastCode_ = code;
        // The store entry stands; a label that failed can be printed again
        // from the code.
        if (!PrintPackingLabel(code, packingLabelText(dm_.home()), 1))
            Dialogs::warning(this, kCaption,
                             checkin_text::packLabelFailed + code + QLatin1Char('\n') + lastLabelError());
        Dialogs::warning(this, kCaption, packing::packing_text::saved);
    }
    // Must come before packing_ is cleared, or its reload could queue the next pack straight away.
    // It runs after a failed pack too, so the list again shows what the database holds.
    clearKept();
    packing_ = false;
    return ok && !code.isEmpty();
}

// The reload can queue an automatic pack, except when LbtnOKClick() calls this.
void TfrmSetupDuct::clearKept() {
    TfrmWorkPlaceBase::clearKept();
    LoadDayList();
}

}  // namespace mes::station
