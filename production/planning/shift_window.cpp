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
#include <QTableWidget>
#include <QVBoxLayout>

namespace mes::production {

namespace {
const QString kPrompt = QStringLiteral("系统提示");
}  // namespace

TfrmSetWrkGrp::TfrmSetWrkGrp(WindowContext ctx, QWidget* parent) : QWidget(parent), ctx_(std::move(ctx)) {
    setWindowTitle(QStringLiteral("生产排班"));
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

    runAction(this, QStringLiteral("数据读取失败！"), [&] {
        units_ = orgUnits(*ctx_.db);
        const db::ResultSet ls = shiftLines(*ctx_.db);
        for (int i = 0; i < ls.size(); ++i) {
            lineIds_ << ls.integer(i, 0);
            line_->addItem(ls.text(i, 1));
            lineRemarks_ << ls.text(i, 2);
        }
    });
    filling_ = true;
    for (const OrgUnit& u : units_) unit_->addItem(u.name, u.id);
    filling_ = false;
    connect(line_, &QComboBox::currentIndexChanged, this, &TfrmSetWrkGrp::chooseLine);
    connect(product_, &QComboBox::currentIndexChanged, this, [this](int i) {
        productName_->setText(i >= 0 && i < tasks_.size() ? tasks_[i].productName : QString());
        if (!filling_) refreshSteps();
    });
    connect(unit_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) refreshSteps();
    });
    reloadLatest();
    if (line_->count() > 0) {
        line_->setCurrentIndex(0);
        chooseLine(0);
    }
}

QComboBox* TfrmSetWrkGrp::workerBox(int row) const { return qobject_cast<QComboBox*>(steps_->cellWidget(row, 1)); }

void TfrmSetWrkGrp::chooseLine(int index) {
    if (index < 0 || index >= lineIds_.size()) return;
    lineRemark_->setText(lineRemarks_[index]);
    productName_->clear();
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
        const int p = head.found ? product_->findData(head.productId) : -1;
        product_->setCurrentIndex(p >= 0 ? p : (product_->count() > 0 ? 0 : -1));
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
    QStringList workers{QString()};
    QMap<qint64, QString> prefill;
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] {
            workers << unitWorkers(*ctx_.db, unit_->currentData().toString());
            routeSteps_ = scheduleSteps(*ctx_.db, productId);
            prefill = latestWorkers(*ctx_.db, lineId, productId);
        }))
        routeSteps_.clear();
    steps_->setRowCount(int(routeSteps_.size()));
    for (int r = 0; r < routeSteps_.size(); ++r) {
        auto* name = new QTableWidgetItem(routeSteps_[r].workNo);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        steps_->setItem(r, 0, name);
        auto* box = new QComboBox(steps_);
        box->setEditable(true);
        box->addItems(workers);
        box->setCurrentText(prefill.value(routeSteps_[r].stationId));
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
    // The worker boxes are editable: a typed name counts as chosen.
    for (int r = 0; r < routeSteps_.size(); ++r)
        rows << ScheduleRow{routeSteps_[r].stationId, workerBox(r) ? workerBox(r)->currentText().trimmed() : QString()};
    if (!runAction(this, ActionError{QStringLiteral("生产排班保存失败！"), kPrompt, Dialogs::Kind::Warning}, [&] {
            saveSchedule(*ctx_.db, lineIds_[line_->currentIndex()], product_->currentData().toLongLong(),
                         unit_->currentText(), rows);
        }))
        return false;
    refreshSteps();
    Dialogs::information(this, kPrompt, QStringLiteral("生产排班管理设置已保存！"));
    reloadLatest();
    return true;
}

void TfrmSetWrkGrp::reloadLatest() {
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { latest_->setResult(latestPerLine(*ctx_.db)); })) return;
    latest_->spec(0).hidden = true;
    latest_->spec(1).footer = grid::Footer::count(QStringLiteral("记录为: #"));
    latest_->setColumnWidths({0, 150, 150, 160});
}

}  // namespace mes::production
