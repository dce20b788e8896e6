/*
 * Lists the stopped process files below and shows the clicked one above, with its head line,
 * materials and route steps. A click takes the ID of the current row to showFile, which loads the
 * file and keeps its head in shown_. reuse and deleteShown act on shown_, not on the row selected
 * in the list, and do nothing while its id is 0. Once done they reset shown_ and call reload, so a
 * file must be clicked again before the next action.
 */
#include "stopped_files_window.h"

#include "action.h"
#include "dialogs.h"
#include "grid_panel.h"
#include "profile_file_list.h"
#include "window_keys.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes::production {

namespace {
const QStringList kLineHeaders{QStringLiteral("序号"), QStringLiteral("工位"), QStringLiteral("工位描述"),
                               QStringLiteral("产品编号"), QStringLiteral("产品名称"), QStringLiteral("单位"),
                               QStringLiteral("数量"), QStringLiteral("技术要求")};
// The route tab of this window shows fewer columns than the file window's.
const QStringList kStepColumns{QStringLiteral("序号"), QStringLiteral("工位"), QStringLiteral("工位描述"),
                               QStringLiteral("工时"), QStringLiteral("备注"), QStringLiteral("是否排班"),
                               QStringLiteral("完工工位")};
}  // namespace

TfrmDelProFile::TfrmDelProFile(WindowContext ctx, QWidget* parent) : QWidget(parent), ctx_(std::move(ctx)) {
    setWindowTitle(QStringLiteral("停用的工艺文件"));
    // Closing destroys the window, so it must be created with new, and pointers to it are dead
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("停用"), this, &TfrmDelProFile::reuse)->setToolTip(QStringLiteral("重新使用"));
    keyOnWindow(this, bar->addAction(QStringLiteral("删除"), this, &TfrmDelProFile::deleteShown),
                QKeySequence(QStringLiteral("Del")));
    head_ = new QLabel(this);
    materials_ = new QTableWidget(this);
    materials_->setColumnCount(int(kLineHeaders.size()));
    materials_->setHorizontalHeaderLabels(kLineHeaders);
    materials_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    steps_ = new grid::GridPanel(this);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(materials_, QStringLiteral(" 物料清单(A) "));
    tabs->addTab(steps_, QStringLiteral("  工  位 "));
    files_ = new grid::GridPanel(this);
    files_->setCaption(windowTitle());
    connect(files_->view(), &QTableView::clicked, this, [this] {
        const QVariant id = files_->currentValue(QStringLiteral("ID"));
        if (id.isValid()) showFile(id.toLongLong());
    });
    auto* split = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(split);
    auto* tl = new QVBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(head_);
    tl->addWidget(tabs);
    split->addWidget(top);
    split->addWidget(files_);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(split);
    reload();
}

void TfrmDelProFile::reload() {
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { showFileList(*files_, listFiles(*ctx_.db, true)); }))
        return;
}

// Head and lines are loaded into locals first, so a failed read or an id not found leaves shown_
// and the window as they were.
void TfrmDelProFile::showFile(qint64 id) {
    ProcessFileHead h;
    QList<MaterSub> lines;
    bool found = false;
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { found = loadFile(*ctx_.db, id, h, lines); }) || !found)
        return;
    shown_ = h;
    head_->setText(QStringLiteral("文件编号：%1  商品编号：%2  产品名称：%3  版 本 号：%4  制定时间：%5")
                       .arg(h.profileNo, h.productNo, h.productName, h.editionNo, h.curDate));
    materials_->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const MaterSub& l = lines[r];
        // The cells follow the order of kLineHeaders, so a column added to one must be added to
        // the other. The first is the row number counted from 1, not a stored value.
        const QStringList cells{QString::number(r + 1), l.workNo, l.workName, l.productNo, l.productName, l.unit,
                                grid::formatNumber(QStringLiteral(",0.00;-,0.00"), l.number), l.remark};
        for (int c = 0; c < cells.size(); ++c) materials_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { steps_->setResult(fileRouteSteps(*ctx_.db, h.productId)); }))
        return;
    grid::GridModel* m = steps_->model();
    // Columns are matched by name, and those not in kStepColumns are hidden. This has to follow
    // setResult, because the specs are set by the position of the columns just loaded.
    for (int c = 0; c < m->columnCount(); ++c) steps_->spec(c).hidden = !kStepColumns.contains(m->columnNames().at(c));
    steps_->applySpecs();
}

void TfrmDelProFile::reuse() {
    if (shown_.id == 0) return;
    FileResult r = FileResult::NotFound;
    // A file another PC changed since it was shown is refused: it is shown
    // again before it is put back into use.
    if (!runChecked(
            this, QStringLiteral("启用失败！"), Dialogs::Kind::Warning, [&] { r = reuseFile(*ctx_.db, shown_); },
            [this](const Refusal&) { reload(); }))
        return;
    // A result other than Done is reported as the file being gone; shown_ is reset and the list
    // read again either way.
    if (r != FileResult::Done) Dialogs::warning(this, kSystemCaption, kFileGone);
    shown_ = {};
    reload();
}

void TfrmDelProFile::deleteShown() {
    if (shown_.id == 0) return;
    if (!Dialogs::question(this, kSystemCaption, QStringLiteral("确定删除此物料清单吗？"))) return;
    FileResult r = FileResult::NotFound;
    // When runChecked returns false the method ends with shown_ and the displayed file kept; the
    // refusal callback reads only the list again.
    if (!runChecked(
            this, QStringLiteral("数据删除失败！"), Dialogs::Kind::Warning, [&] { r = deleteFile(*ctx_.db, shown_); },
            [this](const Refusal&) { reload(); }))
        return;
    // An audited file still exists, so it stays on show. NotFound, by contrast, is cleared away
    // below like a deleted file.
    if (r == FileResult::Audited) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("工艺文件已审核，不能删除！"));
        return;
    }
    if (r == FileResult::NotFound) Dialogs::warning(this, kSystemCaption, kFileGone);
    shown_ = {};
    materials_->setRowCount(0);
    head_->clear();
    reload();
}

}  // namespace mes::production
