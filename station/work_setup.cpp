/*
 * Takes an assembled product from barcode scan to saved step. CheckScan accepts the product, the
 * scan-list dialog fills list_, and Enter in the routing box saves the step, which calls back into
 * bindWithStep to bind the components. list_ is the source of the components: the tree and the
 * count are redrawn from it after a change. SaveRelations only looks for cycles and moves the
 * focus, so nothing is stored before the routing scan.
 */
#include "work_setup.h"

#include "action.h"
#include "binding_service.h"
#include "card_dialog.h"
#include "db_error.h"
#include "dialogs.h"
#include "reading_parsers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>

namespace mes::station {
namespace {
const QString kCaption = kSystemCaption;
}

TfrmWorkSetup::TfrmWorkSetup(TdmPublic& dm, QWidget* parent)
    : TfrmWorkPlaceBase(dm, parent), lookup_(*dm.acnDB()) {
    setWindowTitle(QStringLiteral("生产组装"));
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    auto* routeRow = new QHBoxLayout;
    auto* routeLabel = new QLabel(QStringLiteral("转向条码:"), centre_);
    routeLabel->setFont(big);
    routingBox = new QLineEdit(centre_);
    routingBox->setFont(big);
    routeRow->addWidget(routeLabel);
    routeRow->addWidget(routingBox, 1);
    area_->addLayout(routeRow);
    area_->addWidget(new QLabel(QStringLiteral("组装使用件列表 "), centre_));
    componentList = new QTreeWidget(centre_);
    componentList->setRootIsDecorated(false);
    componentList->setHeaderLabels(
        {QStringLiteral("组件条码批次"), QStringLiteral("组件编号"), QStringLiteral("组件名称")});
    area_->addWidget(componentList, 1);
    componentCountLabel = new QLabel(centre_);
    area_->addWidget(componentCountLabel);

    deleteAction = new QAction(QStringLiteral("删 除"), this);
    // The delete button goes right after the save button. When save is last or not on the bar, the
    // null position makes insertAction append it.
    if (auto* bar = findChild<QToolBar*>()) {
        const QList<QAction*> acts = bar->actions();
        const qsizetype at = acts.indexOf(saveAction);
        bar->insertAction(at >= 0 && at + 1 < acts.size() ? acts[at + 1] : nullptr, deleteAction);
    }
    connect(deleteAction, &QAction::triggered, this, &TfrmWorkSetup::RemoveFocused);
    connect(saveAction, &QAction::triggered, this, [this] { SaveRelations(); });

    onEnter(scanBox, [this] { ScanProduct(); });
    onEnter(routingBox, [this] { routingEntered(); });
    // Without this hook a step would be saved with no component bound. The codes are read from
    // list_ when the save runs, not here.
    if (CheckIn* c = checkIn())
        c->setWithinSave([this](const QString& barcode) { bindWithStep(barcode); });
    ShowComponents();
}

void TfrmWorkSetup::ScanProduct() {
    const QString code = scanBox->text().trimmed();
    if (IsCommandCode(code)) {
        scanBox->clear();
        return;
    }
    routingBox->clear();
    if (!CheckScan(code)) return;
    assembly::TfrmCard card(list_, lookup_, [this] { ShowComponents(); }, this);
    const QString result = card.run();
    ShowComponents();
    // "Save" from the dialog goes on as the save button does; "Clear" drops the product and its
    // components.
    if (result == QLatin1String("Save"))
        SaveRelations();
    else if (result == QLatin1String("Clear"))
        clearKept();
    // Closed otherwise: the accepted components stay listed.
}

bool TfrmWorkSetup::SaveRelations() {
    CheckIn* c = checkIn();
    if (!c) return false;
    if (c->keptBarcode().isEmpty()) {
        Dialogs::information(this, kCaption, checkin_text::noBarcode);
        scanBox->setFocus();
        return false;
    }
    // Checked here so the operator hears of it before the routing scan;
    // the step save checks again under its lock.
    QStringList cycles;
    // A failed query has to stop here: cycles would still be empty and pass for a clean result.
    if (!runAction(this, checkin_text::componentsFailed,
                   [&] { cycles = assembly::BindingService(*dm_.acnDB()).cycles(c->keptBarcode(), list_.codes()); }))
        return false;
    if (!cycles.isEmpty()) {
        Dialogs::critical(this, assembly::scan_text::errorCaption,
                          assembly::bind_text::cycle + QLatin1Char('\n') + cycles.join(QLatin1Char('\n')));
        return false;
    }
    routingBox->clear();
    routingBox->setFocus();
    return true;
}

// Runs within the step's save. Throwing on a cycle is what makes that save fail, so the bindings
// are undone with the step; any other outcome lets the save go on.
void TfrmWorkSetup::bindWithStep(const QString& barcode) {
    const QList<assembly::BindOutcome> out = assembly::BindingService(*dm_.acnDB()).bindAll(barcode, list_.codes());
    for (const assembly::BindOutcome& o : out)
        if (o.kind == assembly::BindOutcome::Kind::Cycle)
            throw db::DbError(db::DbError::Kind::Statement, assembly::bind_text::cycle + QLatin1Char(' ') + o.component);
}

void TfrmWorkSetup::routingEntered() {
    CheckIn* c = checkIn();
    if (!c) return;
    const QString routing = routingBox->text().trimmed();
    // The outcome is already on screen by now; what is left is to select the routing text, so that
    // the next scan overwrites it.
    switch (showSaveResult(c->save(routing))) {
    case SaveResult::Kind::BadRouting:
        routingBox->selectAll();
        break;
    case SaveResult::Kind::Failed:
        // Nothing was saved or bound: the components stay for another try.
        routingBox->setFocus();
        routingBox->selectAll();
        break;
    default:
        break;
    }
}

void TfrmWorkSetup::RemoveFocused() {
    QTreeWidgetItem* item = componentList->currentItem();
    if (!item) return;
    if (!Dialogs::question(this, kCaption, QStringLiteral("是否确认删除商品 [") + item->text(1) + QStringLiteral("] 的记录?")))
        return;
    // Column 0 is the barcode, the key for the removal; the question above names column 1, the
    // product number.
    list_.remove(item->text(0));
    ShowComponents();
}

void TfrmWorkSetup::ShowComponents() {
    componentList->clear();
    // 组件编号 is the component's product number (M001), as the scan-list
    // dialog and every other list show it; the register's row id means
    // nothing to the operator.
    for (const assembly::CodeRec& r : list_.items())
        componentList->addTopLevelItem(new QTreeWidgetItem({r.barcode, r.productNo, r.productName}));
    componentCountLabel->setText(QStringLiteral("合计: %1 项").arg(list_.items().size()));
}

// list_ has to be emptied before the redraw, and with the kept product: components left in it
// would be bound to the next product.
void TfrmWorkSetup::clearKept() {
    TfrmWorkPlaceBase::clearKept();
    routingBox->clear();
    list_.clear();
    ShowComponents();
}

}  // namespace mes::station
