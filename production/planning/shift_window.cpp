/*
 * Lets the user assign a worker to each route step of a product on a line, and lists each line's
 * latest schedule below. Choosing a line loads its open tasks and preselects the product and unit
 * last scheduled; line, product and unit together then decide the step table, which refreshSteps
 * rebuilds. The combo boxes run parallel to lineIds_, lineRemarks_ and tasks_, and table rows to
 * routeSteps_, so each pair must be refilled together. While filling_ is set, the product and unit
 * slots do not rebuild the steps.
 */
#include "shift_window.h"

#include "action.h"
#include "dialogs.h"
#include "grid_panel.h"
#include "line_store.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mes::production {

namespace {
const QString kPrompt = kSystemCaption;
}  // namespace

TfrmSetWrkGrp::TfrmSetWrkGrp(WindowContext ctx, QWidget* parent) : QWidget(parent), ctx_(std::move(ctx)) {
    setWindowTitle(QStringLiteral("生产排班"));
    // Closing deletes the window, so it must be created with new, and a pointer kept elsewhere is
    // dangling afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    unit_ = new QComboBox(this);
    line_ = new QComboBox(this);
    product_ = new QComboBox(this);
    lineRemark_ = new QLineEdit(this);
    lineRemark_->setReadOnly(true);
    productName_ = new QLineEdit(this);
    productName_->setReadOnly(true);
    msg_ = new QLabel(this);
    steps_ = new QTableWidget(this);
    steps_->setColumnCount(2);
    steps_->setHorizontalHeaderLabels({QStringLiteral("工序名称"), QStringLiteral("员工姓名")});
    steps_->horizontalHeader()->setStretchLastSection(true);
    steps_->setColumnWidth(0, 200);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setToolTip(QStringLiteral("保存排班"));
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    latest_ = new grid::GridPanel(this);
    latest_->setCaption(QStringLiteral("生产排班"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("选择班组："), unit_);
    form->addRow(QStringLiteral("流 水 线："), line_);
    form->addRow(QStringLiteral("描    述:"), lineRemark_);
    form->addRow(QStringLiteral("产品编号："), product_);
    form->addRow(QStringLiteral("产品名称:"), productName_);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(msg_);
    lay->addWidget(steps_, 2);
    lay->addWidget(ok, 0, Qt::AlignRight);
    lay->addWidget(latest_, 1);

    // Runs before the slots are connected and before the first chooseLine, which needs lineIds_
    // and the unit list already filled.
    readLists();
    connect(line_, &QComboBox::currentIndexChanged, this, &TfrmSetWrkGrp::chooseLine);
    connect(product_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The name follows the selection even while filling_ is set; only the rebuilding of the
        // steps waits. Index -1, sent when the box is cleared, empties the name.
        productName_->setText(i >= 0 && i < tasks_.size() ? tasks_[i].productName : QString());
        if (!filling_) refreshSteps();
    });
    connect(unit_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) refreshSteps();
    });
    reloadLatest();
    if (line_->count() > 0) {
        line_->setCurrentIndex(0);
        // Called directly because filling the box has already made index 0 current, so
        // setCurrentIndex(0) changes nothing and sends no signal.
        chooseLine(0);
    }
}

void TfrmSetWrkGrp::readLists() {
    QList<OrgUnit> units;
    QList<qint64> ids;
    QStringList names, remarks;
    // Everything is read into locals first, so no widget changes during the queries. Id, name and
    // remark are added together per row, which keeps the three lists equally long.
    runAction(this, QStringLiteral("数据读取失败！"), [&] {
        units = orgUnits(*ctx_.db);
        const db::ResultSet ls = shiftLines(*ctx_.db);
        for (int i = 0; i < ls.size(); ++i) {
            ids << ls.integer(i, 0);
            names << ls.text(i, 1);
            remarks << ls.text(i, 2);
        }
    });
    units_ = units;
    lineIds_ = ids;
    lineRemarks_ = remarks;
    // The line slot does not look at filling_, so its signals are blocked instead; otherwise
    // chooseLine would run in the middle of the refill.
    const QSignalBlocker lineQuiet(line_);
    filling_ = true;
    unit_->clear();
    for (const OrgUnit& u : units_) unit_->addItem(u.name, u.id);
    line_->clear();
    line_->addItems(names);
    filling_ = false;
}

// Reads the lists again and keeps the user's line, unit and product where they still exist. The
// step table is rebuilt from the saved schedule, so worker names not yet saved are not carried
// over.
void TfrmSetWrkGrp::reloadLists() {
    const qint64 lineId = line_->currentIndex() >= 0 ? lineIds_.value(line_->currentIndex(), -1) : -1;
    const QVariant unitId = unit_->currentData();
    const QVariant productId = product_->currentData();
    readLists();
    reloadLatest();
    int index = int(lineIds_.indexOf(lineId));
    const bool sameLine = index >= 0;
    if (!sameLine) index = line_->count() > 0 ? 0 : -1;
    if (index < 0) {
        tasks_.clear();
        // If a product was selected, clearing runs its slot with filling_ off: the name empties
        // and refreshSteps shows the hint to choose a line.
        product_->clear();
        routeSteps_.clear();
        steps_->setRowCount(0);
        return;
    }
    {
        const QSignalBlocker lineQuiet(line_);
        line_->setCurrentIndex(index);
    }
    // This preselects from the line's latest schedule, so the user's own unit and product can only
    // be put back after it.
    chooseLine(index);
    if (!sameLine) return;
    // The line stays: so do the unit and the product chosen, where still offered.
    filling_ = true;
    const int u = unitId.isValid() ? unit_->findData(unitId) : -1;
    if (u >= 0) unit_->setCurrentIndex(u);
    const int p = productId.isValid() ? product_->findData(productId) : -1;
    if (p >= 0) product_->setCurrentIndex(p);
    filling_ = false;
    const int shown = product_->currentIndex();
    productName_->setText(shown >= 0 && shown < tasks_.size() ? tasks_[shown].productName : QString());
    refreshSteps();
}

// Null when the cell holds no combo box; callers check for that.
QComboBox* TfrmSetWrkGrp::workerBox(int row) const { return qobject_cast<QComboBox*>(steps_->cellWidget(row, 1)); }

void TfrmSetWrkGrp::chooseLine(int index) {
    if (index < 0 || index >= lineIds_.size()) return;
    lineRemark_->setText(lineRemarks_[index]);
    productName_->clear();
    // Held until product and unit are both set, so the steps are built once, for the final pair,
    // and not for each change between.
    filling_ = true;
    product_->clear();
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { tasks_ = openTaskProducts(*ctx_.db, lineIds_[index]); }))
        tasks_.clear();
    for (const OpenTask& t : tasks_) product_->addItem(t.caption, t.productId);
    if (unit_->count() > 0) {
        ScheduleHead head;
        runAction(this, QStringLiteral("数据读取失败！"), [&] {
            head = latestForLine(*ctx_.db, lineIds_[index]);
        });
        // A last product without an open task is not in the box, so the first entry is taken, or
        // none if the box is empty. Of two tasks for one product, findData gives the first.
        const int p = head.found ? product_->findData(head.productId) : -1;
        product_->setCurrentIndex(p >= 0 ? p : (product_->count() > 0 ? 0 : -1));
        // Schedules store the unit by name, not id, so it is looked up by text; a unit renamed
        // since is not found and the first one is selected.
        const int u = head.found ? unit_->findText(head.orgName) : -1;
        unit_->setCurrentIndex(u >= 0 ? u : 0);
    }
    filling_ = false;
    const int p = product_->currentIndex();
    productName_->setText(p >= 0 && p < tasks_.size() ? tasks_[p].productName : QString());
    refreshSteps();
}

void TfrmSetWrkGrp::refreshSteps() {
    if (line_->currentIndex() < 0) {
        msg_->setText(QStringLiteral("请选择流水线"));
        line_->setFocus();
        return;
    }
    if (product_->currentIndex() < 0) {
        msg_->setText(QStringLiteral("请选择产品!"));
        product_->setFocus();
        return;
    }
    if (unit_->currentIndex() < 0) {
        msg_->setText(QStringLiteral("请选择部门!"));
        unit_->setFocus();
        return;
    }
    msg_->clear();
    const qint64 lineId = lineIds_[line_->currentIndex()];
    const qint64 productId = product_->currentData().toLongLong();
    // The leading empty entry lets a step be left without a worker.
    QStringList workers{QString()};
    QMap<qint64, QString> prefill;
    QStringList gone;
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] {
            workers << unitWorkers(*ctx_.db, unit_->currentData().toString());
            routeSteps_ = scheduleSteps(*ctx_.db, productId);
            prefill = latestWorkers(*ctx_.db, lineId, productId, &gone);
        }))
        routeSteps_.clear();
    // Staff deleted since the last schedule are not put back: the hint names them.
    if (!gone.isEmpty())
        msg_->setText(QStringLiteral("上次排班的员工已不在员工资料中：") + gone.join(QStringLiteral("、")));
    steps_->setRowCount(int(routeSteps_.size()));
    for (int r = 0; r < routeSteps_.size(); ++r) {
        auto* name = new QTableWidgetItem(routeSteps_[r].workNo);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        steps_->setItem(r, 0, name);
        auto* box = new QComboBox(steps_);
        // Must come before setCurrentText: an editable box takes any text, so a prefilled worker
        // from another unit still shows although the list lacks the name. A station without a
        // prefill gets an empty text.
        box->setEditable(true);
        box->addItems(workers);
        box->setCurrentText(prefill.value(routeSteps_[r].stationId));
        // The table owns the box and deletes the one that stood in this cell before, so pointers
        // from workerBox do not outlive a refresh.
        steps_->setCellWidget(r, 1, box);
    }
}

bool TfrmSetWrkGrp::confirm() {
    if (line_->currentIndex() < 0) {
        Dialogs::information(this, kPrompt, QStringLiteral("请选择流水线!"));
        line_->setFocus();
        return false;
    }
    if (product_->currentIndex() < 0) {
        Dialogs::information(this, kPrompt, QStringLiteral("请选择产品!"));
        product_->setFocus();
        return false;
    }
    if (unit_->currentIndex() < 0) {
        Dialogs::information(this, kPrompt, QStringLiteral("请选择部门!"));
        unit_->setFocus();
        return false;
    }
    QList<ScheduleRow> rows;
    // The worker boxes are editable: a typed name counts as chosen (the save
    // takes only names of the staff register).
    for (int r = 0; r < routeSteps_.size(); ++r)
        rows << ScheduleRow{routeSteps_[r].stationId, workerBox(r) ? workerBox(r)->currentText().trimmed() : QString()};
    // A worker deleted since the list was read is refused in words; the
    // lists are read again and the other choices stay.
    if (!runChecked(
            this, QStringLiteral("生产排班保存失败！"), Dialogs::Kind::Warning,
            [&] {
                saveSchedule(*ctx_.db, lineIds_[line_->currentIndex()], product_->currentData().toLongLong(),
                             unit_->currentText(), rows);
            },
            [this](const Refusal&) { refillWorkers(); }))
        return false;
    // Reads the saved schedule back, so the boxes show what was stored, trimmed names included.
    refreshSteps();
    Dialogs::information(this, kPrompt, QStringLiteral("生产排班管理设置已保存！"));
    reloadLatest();
    return true;
}

// Renews only the choices in the existing boxes. refreshSteps would not do here, as it replaces
// the boxes and with them the names not yet saved.
void TfrmSetWrkGrp::refillWorkers() {
    QStringList workers{QString()};
    if (!runAction(this, QStringLiteral("数据读取失败！"),
                   [&] { workers << unitWorkers(*ctx_.db, unit_->currentData().toString()); }))
        return;
    for (int r = 0; r < steps_->rowCount(); ++r) {
        QComboBox* box = workerBox(r);
        if (!box) continue;
        // Taken before clear, which also empties the edit text. It is put back even when the new
        // list lacks it, so a refused name stays visible for the user to replace.
        const QString text = box->currentText();
        box->clear();
        box->addItems(workers);
        box->setCurrentText(text);
    }
}

void TfrmSetWrkGrp::reloadLatest() {
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { latest_->setResult(latestPerLine(*ctx_.db)); })) return;
    // Column 0 is GroupNo, the key from latestPerLine; the specs and widths go by position and
    // must follow the column order of that query.
    latest_->spec(0).hidden = true;
    latest_->spec(1).footer = grid::Footer::count(QStringLiteral("记录为: #"));
    latest_->setColumnWidths({0, 150, 150, 160});
}

}  // namespace mes::production
