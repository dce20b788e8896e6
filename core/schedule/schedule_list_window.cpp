#include "schedule_list_window.h"

#include "action.h"
#include "date_range_panel.h"
#include "dialogs.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "plan_updates.h"
#include "printer_check.h"
#include "report_template.h"
#include "task_day_report.h"
#include "task_editor.h"
#include "window_keys.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes::schedule {

namespace {
const QString kSum = QStringLiteral("合计:# ,0.00;-,0.00");
const QString kMoney = QStringLiteral(",0.00");
std::function<void(QWidget*, qint64)>& errBillEditor() {
    static std::function<void(QWidget*, qint64)> f;
    return f;
}
}  // namespace

void TfrmDBTabw::setErrBillEditor(std::function<void(QWidget*, qint64)> editor) { errBillEditor() = std::move(editor); }

TfrmDBTabw::TfrmDBTabw(WindowContext ctx, QWidget* parent) : QWidget(parent), ctx_(std::move(ctx)) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = bar_ = new QToolBar(this);
    // A key works wherever the focus is in the window, not only on the bar.
    auto act = [&](const QString& text, const QString& key, auto fn) {
        QAction* a = bar->addAction(text, this, fn);
        if (!key.isEmpty()) keyOnWindow(this, a, QKeySequence(key));
        return a;
    };
    act(QStringLiteral("刷新"), QStringLiteral("F5"), [this] { refresh(); });
    add_ = act(QStringLiteral("新建"), QStringLiteral("Alt+A"), [this] { newRecord(); });
    edit_ = act(QStringLiteral("修改"), QStringLiteral("Alt+E"), [this] { editCurrent(); });
    del_ = act(QStringLiteral("删除"), QStringLiteral("Del"), [this] { deleteCurrent(); });
    act(QStringLiteral("保存到Excel表"), QStringLiteral("Alt+S"), [this] { exportExcel(); });
    preview_ = act(QStringLiteral("打印"), QStringLiteral("Alt+P"), [this] { preview(); });
    template_ = act(QStringLiteral("打印"), QString(), [this] { templatePrint(); });
    auto* printAct = new QAction(this);
    printAct->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    printAct->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(printAct, &QAction::triggered, this, &TfrmDBTabw::printNow);
    addAction(printAct);

    auto* dates = new grid::DateRangePanel(ctx_.today(), QStringLiteral("时间从："), QStringLiteral("到："), this);
    datePanel_ = dates;
    from_ = dates->from();
    to_ = dates->to();

    grid_ = new grid::GridPanel(this);
    grid_->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(datePanel_);
    lay->addWidget(grid_);
    connect(grid_, &grid::GridPanel::rowActivated, this, [this](int) {
        if (kind_ == kSchedule || kind_ == kErrBills) editCurrent();
    });
}

void TfrmDBTabw::LoadKind(int kind) {
    kind_ = kind;
    const QString caption = kind == kSchedule ? QStringLiteral("生产排产")
                            : kind == kStatus ? QStringLiteral("生产状态")
                                              : QStringLiteral("不合格品单");
    setWindowTitle(caption);
    grid_->setCaption(caption);
    datePanel_->setVisible(kind != kStatus);
    // The actions a kind does not offer are hidden and off, with their keys:
    // a tool bar shows its actions' visibility, not its widgets'.
    auto offer = [](QAction* a, bool on) {
        a->setVisible(on);
        a->setEnabled(on);
    };
    offer(template_, kind == kSchedule);
    offer(preview_, kind != kSchedule);
    for (QAction* a : {add_, edit_, del_}) offer(a, kind != kStatus);
    const DateRange range = makeRange(from_->date(), to_->date());
    db::ResultSet rs;
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] {
            rs = kind == kSchedule ? listSchedule(*ctx_.db, range)
                 : kind == kStatus ? listStatus(*ctx_.db)
                                   : listErrBills(*ctx_.db, range);
        }))
        return;  // the grid keeps what it showed
    grid_->setResult(rs);
    setColumns();
}

void TfrmDBTabw::setColumns() {
    grid::GridModel* m = grid_->model();
    const int n = m->columnCount();
    grid_->spec(0).hidden = true;
    auto sum = [&](const QString& name) {
        const int c = m->columnOf(name);
        if (c < 0) return;
        grid_->spec(c).footer = grid::Footer::sum(kSum);
        grid_->spec(c).numberFormat = kMoney;
        grid_->spec(c).align = Qt::AlignRight | Qt::AlignVCenter;
    };
    if (kind_ == kSchedule) {
        grid_->spec(1).hidden = true;
        grid_->spec(2).footer = grid::Footer::count(QStringLiteral("记录数为: #"));
        sum(QStringLiteral("生产数量"));
        sum(QStringLiteral("完成数量"));
        grid_->setColumnWidths({0, 100, 100, 90, 90, 90, 90, 90, 90, 90, 70, 70});
        const QDateTime now = ctx_.serverNow ? ctx_.serverNow() : QDateTime::currentDateTime();
        const int status = m->columnOf(QStringLiteral("状态")), due = m->columnOf(QStringLiteral("完成时间"));
        m->setRowForeground([status, due, now](const grid::GridModel& gm, int row) {
            return isOverdue(gm.value(row, status).toString(), gm.value(row, due).toString(), now) ? QColor(Qt::red)
                                                                                                   : QColor();
        });
    } else if (kind_ == kStatus) {
        grid_->spec(1).hidden = true;
        if (n > 2) grid_->spec(2).footer = grid::Footer::count(QStringLiteral("记录数为: #"));
        sum(QStringLiteral("任务数量"));
        sum(QStringLiteral("完成数量"));
        for (int c = 9; c < n; ++c) {
            grid_->spec(c).footer = grid::Footer::sum(kSum);
            grid_->spec(c).numberFormat = kMoney;
        }
        grid_->setColumnWidths({0, 100, 100, 90, 90, 90, 90, 90, 90, 90, 70, 70});
        m->setRowForeground({});
    } else {
        grid_->spec(1).footer = grid::Footer::count(QStringLiteral("记录数为: #"));
        sum(QStringLiteral("总数量"));
        sum(QStringLiteral("不合格数量"));
        grid_->setColumnWidths({0, 100, 90, 100, 110, 70, 90, 100, 100, 100, 60});
        m->setRowForeground({});
    }
    grid_->applySpecs();
}

void TfrmDBTabw::newRecord() {
    if (kind_ == kSchedule) {
        TfrmTestFlow dlg(ctx_, [this] { refresh(); }, this);
        dlg.setWindowTitle(QStringLiteral("生产排产--新建"));
        Dialogs::run(dlg);
    } else if (kind_ == kErrBills && errBillEditor()) {
        errBillEditor()(this, 0);
        runAction(this, QStringLiteral("生产计划完成状态更新失败！"), [&] { updatePlanFinished(*ctx_.db); });
        refresh();
    }
}

void TfrmDBTabw::editCurrent() {
    const QVariant id = grid_->currentValue(QStringLiteral("ID"));
    if (!id.isValid()) return;
    if (kind_ == kSchedule) {
        TfrmTestFlow dlg(ctx_, {}, this);
        dlg.setWindowTitle(QStringLiteral("生产排产--修改"));
        dlg.LoadTask(id.toLongLong());
        Dialogs::run(dlg);
        refresh();
    } else if (kind_ == kErrBills && errBillEditor()) {
        errBillEditor()(this, id.toLongLong());
        runAction(this, QStringLiteral("生产计划完成状态更新失败！"), [&] { updatePlanFinished(*ctx_.db); });
        refresh();
    }
}

void TfrmDBTabw::deleteCurrent() {
    if (kind_ == kStatus) return;
    const QVariant id = grid_->currentValue(QStringLiteral("ID"));
    if (!id.isValid()) {
        Dialogs::information(this, QString(), QStringLiteral("没有记录可以删除!"));
        return;
    }
    const QString ask = QStringLiteral("是否要删除该记录?");
    runAction(this, ActionError{QStringLiteral("数据删除失败！"), kSystemCaption, Dialogs::Kind::Warning}, [&] {
        if (kind_ == kSchedule) {
            if (!Dialogs::question(this, QStringLiteral("警告!"), ask)) return;
            if (!deleteTask(*ctx_.db, id.toLongLong()))
                Dialogs::information(this, QString(), QStringLiteral("该记录已不存在（可能已被其他电脑删除）！"));
            refresh();
            return;
        }
        if (errBillAudited(*ctx_.db, id.toLongLong())) {
            Dialogs::warning(this, QStringLiteral("警告"), QStringLiteral("是已审核不能删除"));
            return;
        }
        if (!Dialogs::question(this, QStringLiteral("警告!"), ask)) return;
        // The delete checks the audit again: a bill audited meanwhile stays.
        QString productNo;
        switch (deleteErrBill(*ctx_.db, id.toLongLong(), &productNo)) {
        case BillDelete::Audited:
            Dialogs::warning(this, QStringLiteral("警告"), QStringLiteral("是已审核不能删除"));
            return;
        case BillDelete::NotFound:
            Dialogs::information(this, QString(), QStringLiteral("该记录已不存在（可能已被其他电脑删除）！"));
            refresh();
            return;
        case BillDelete::Deleted:
            refresh();
            if (ctx_.log) ctx_.log(QStringLiteral("删除"), windowTitle(), QStringLiteral("删除生产工艺为") + productNo);
            return;
        }
    });
}

QString TfrmDBTabw::exportExcel() { return grid::exportGrid(this, *grid_, ctx_.home, ctx_.today()); }

void TfrmDBTabw::preview() {
    if (!checkPrinter(this)) return;
    grid::previewGrid(this, *grid_, windowTitle());
}

void TfrmDBTabw::printNow() {
    if (!checkPrinter(this)) return;
    QPrinter printer(QPrinter::HighResolution);
    grid::setupGridPage(printer);
    grid::printGrid(*grid_, windowTitle(), printer);
}

QString TfrmDBTabw::taskDayHtml() {
    grid::ReportTemplate t;
    if (!t.load(taskDayTemplatePath(ctx_.home))) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("报表模板文件不存在!"));
        return {};
    }
    return t.render(taskDayData(*grid_, to_->date(), ctx_.account));
}

void TfrmDBTabw::templatePrint() {
    if (kind_ != kSchedule || !checkPrinter(this)) return;  // the task-day report is the schedule's
    const QString html = taskDayHtml();
    if (!html.isEmpty()) grid::previewReport(this, html);
}

}  // namespace mes::schedule
