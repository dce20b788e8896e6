/*
 * Edits one process file above a list of the files in use. openFile copies a stored file into
 * head_, draft_ and the input fields, and newFile empties them. Line edits change only draft_,
 * which showLines draws again, and nothing reaches the database until save. Delete, audit,
 * un-audit and stop work on the stored file through head_, whose id and stamps tell the store what
 * was opened. After a successful change the list is read again, and the form is reopened or
 * cleared.
 */
#include "profile_window.h"

#include "action.h"
#include "dialogs.h"
#include "grid_model.h"
#include "grid_panel.h"
#include "material_input_dialog.h"
#include "profile_file_list.h"
#include "task_store.h"
#include "window_keys.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mes::production {

namespace {
const QString kPrompt = kSystemCaption;
// showLines builds its cells in this same order, and the table takes its column count from here.
const QStringList kLineHeaders{QStringLiteral("序号"), QStringLiteral("工位"), QStringLiteral("工位描述"),
                               QStringLiteral("产品编号"), QStringLiteral("产品名称"), QStringLiteral("单位"),
                               QStringLiteral("数量"), QStringLiteral("技术要求"), QStringLiteral("类别")};
}  // namespace

// ctx_.db must be set: the product box binds to the connection here, and the last two calls read
// through it.
TfrmProFile::TfrmProFile(WindowContext ctx, QWidget* parent) : QWidget(parent), ctx_(std::move(ctx)) {
    setWindowTitle(QStringLiteral("产品工艺文件定义"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new QToolBar(this);
    // A key works wherever the focus is in the window, not only on the bar.
    auto act = [&](const QString& text, const QString& key, auto fn) {
        QAction* a = bar->addAction(text, this, fn);
        if (!key.isEmpty()) keyOnWindow(this, a, QKeySequence(key));
        return a;
    };
    act(QStringLiteral("新建"), QString(), [this] { newFile(); });
    // delete_, save_ and stop_ are kept as members because setEditable switches them off for an
    // audited file.
    delete_ = act(QStringLiteral("删除"), QStringLiteral("Del"), [this] { deleteFile(); });
    save_ = act(QStringLiteral("保存"), QStringLiteral("Ctrl+S"), [this] { save(); });
    auditButton_ = new QToolButton(this);
    auditButton_->setText(QStringLiteral("审核"));
    // A click on the button itself audits; the arrow beside it opens the menu, which also holds
    // the un-audit.
    auditButton_->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(auditButton_);
    audit_ = menu->addAction(QStringLiteral("审核"), this, &TfrmProFile::audit);
    unaudit_ = menu->addAction(QStringLiteral("销审"), this, &TfrmProFile::unaudit);
    auditButton_->setMenu(menu);
    connect(auditButton_, &QToolButton::clicked, this, &TfrmProFile::audit);
    auditButton_->setEnabled(ctx_.right(QStringLiteral("307")));
    bar->addWidget(auditButton_);
    stop_ = act(QStringLiteral("停用"), QString(), [this] { stop(); });
    act(QStringLiteral("新建明细"), QStringLiteral("Alt+A"), [this] { addLine(); });
    act(QStringLiteral("修改明细"), QStringLiteral("Alt+E"), [this] { editLine(); });
    act(QStringLiteral("删除明细"), QStringLiteral("Alt+D"), [this] { removeLine(); });

    profileNo_ = new QLineEdit(this);
    curDate_ = new QDateEdit(this);
    product_ = new ProductBox(*ctx_.db, this);
    productName_ = new QLineEdit(this);
    productName_->setReadOnly(true);
    remark_ = new QLineEdit(this);
    editionNo_ = new QLineEdit(this);
    auditDate_ = new QDateEdit(this);
    // Dates are picked or typed as dates, and kept in the stored form.
    for (QDateEdit* d : {curDate_, auditDate_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auditFlag_ = new QCheckBox(QStringLiteral("已审核"), this);
    // The box only shows the state; openFile and newFile set it.
    auditFlag_->setEnabled(false);
    product_->onChosen = [this](const ProductHit& p, bool) {
        productName_->setText(p.name);
        showSteps();
    };
    auto* head = new QGridLayout;
    // Each pair takes two grid columns, the label at c * 2 and the field after it: pair 2 uses
    // columns 4 and 5.
    auto put = [&](int r, int c, const QString& label, QWidget* w) {
        head->addWidget(new QLabel(label, this), r, c * 2);
        head->addWidget(w, r, c * 2 + 1);
    };
    put(0, 0, QStringLiteral("文件编号："), profileNo_);
    put(0, 1, QStringLiteral("制定时间："), curDate_);
    put(0, 2, QStringLiteral("商品编号："), product_);
    put(1, 0, QStringLiteral("产品名称："), productName_);
    put(1, 1, QStringLiteral("描    述："), remark_);
    put(1, 2, QStringLiteral("版 本 号："), editionNo_);
    put(2, 0, QStringLiteral("审核时间："), auditDate_);
    // Column 3 is the field column of pair 1, so the box lines up with the fields above it and
    // needs no label.
    head->addWidget(auditFlag_, 2, 3);

    materials_ = new QTableWidget(this);
    materials_->setColumnCount(int(kLineHeaders.size()));
    materials_->setHorizontalHeaderLabels(kLineHeaders);
    // Cells cannot be typed into. Editing goes through the dialog, so the table never holds values
    // that draft_ lacks.
    materials_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    materials_->setSelectionBehavior(QAbstractItemView::SelectRows);
    materials_->setToolTip(QStringLiteral("双击一行编辑"));
    connect(materials_, &QTableWidget::cellDoubleClicked, this, [this] { editLine(); });
    steps_ = new grid::GridPanel(this);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(materials_, QStringLiteral(" 物料清单(A) "));
    tabs->addTab(steps_, QStringLiteral(" 工位功能(B) "));
    files_ = new grid::GridPanel(this);
    files_->setCaption(windowTitle());
    connect(files_->view(), &QTableView::clicked, this, [this](const QModelIndex&) {
        // showFileList hides the ID column, but its value can still be read by name.
        const QVariant id = files_->currentValue(QStringLiteral("ID"));
        if (id.isValid()) openFile(id.toLongLong());
    });

    auto* split = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(split);
    auto* topLay = new QVBoxLayout(top);
    topLay->setContentsMargins(0, 0, 0, 0);
    topLay->addLayout(head);
    topLay->addWidget(tabs);
    split->addWidget(top);
    split->addWidget(files_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(split);
    // These two come last because they fill widgets made above. newFile leaves the form ready for
    // a first entry.
    reloadFiles();
    newFile();
}

QString TfrmProFile::today() const { return ctx_.today().toString(Qt::ISODate); }

QDate TfrmProFile::dateOrToday(const QString& text) const {
    // Dates stored in another form before are read as the dates they name.
    const QDate d = schedule::storedDate(text);
    // A date edit has no empty state, so text that names no date is shown as today.
    return d.isValid() ? d : ctx_.today();
}

// Only these three actions follow the audit state. The input fields stay open, and save() is what
// turns an audited file away.
void TfrmProFile::setEditable(bool on) {
    delete_->setEnabled(on);
    save_->setEnabled(on);
    stop_->setEnabled(on);
}

void TfrmProFile::newFile() {
    // The head's id becomes 0: save then writes a new file, while delete, audit, un-audit and stop
    // return at once.
    head_ = {};
    draft_.clear();
    profileNo_->clear();
    product_->clearProduct();
    productName_->clear();
    remark_->clear();
    editionNo_->clear();
    curDate_->setDate(ctx_.today());
    auditDate_->setDate(ctx_.today());
    auditFlag_->setChecked(false);
    setEditable(true);
    showLines();
    showSteps();
}

void TfrmProFile::openFile(qint64 id) {
    // The file is read into locals first, so a failed read or a missing file leaves the form and
    // its draft as they were.
    ProcessFileHead h;
    QList<MaterSub> lines;
    bool found = false;
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { found = loadFile(*ctx_.db, id, h, lines); }) || !found)
        return;
    head_ = h;
    draft_.load(lines);
    profileNo_->setText(h.profileNo);
    curDate_->setDate(dateOrToday(h.curDate));
    // The unit stays empty because the head query does not read one.
    product_->setProduct(ProductHit{h.productId, h.productNo, h.productName, {}});
    productName_->setText(h.productName);
    remark_->setText(h.remark);
    editionNo_->setText(h.editionNo);
    auditDate_->setDate(dateOrToday(h.auditDate));
    auditFlag_->setChecked(h.audited);
    setEditable(!h.audited);
    showLines();
    showSteps();
}

void TfrmProFile::reloadFiles() {
    // Asks for the files in use only; a stopped file drops out of this list at the next reload.
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { showFileList(*files_, listFiles(*ctx_.db, false)); }))
        return;
    // The audit flag only colours the row.
    const int audit = auditColumn(*files_);
    // Files not yet audited are red. QColor() names no colour, and it is also the answer for each
    // row when the result has no audit column.
    files_->model()->setRowForeground([audit](const grid::GridModel& m, int row) {
        return audit < 0 || m.value(row, audit).toInt() == 1 ? QColor() : QColor(Qt::red);
    });
}

void TfrmProFile::showLines(int focus) {
    const QList<MaterSub>& lines = draft_.lines();
    const QList<int> shown = draft_.shown();
    materials_->setRowCount(int(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        const MaterSub& l = lines[shown[r]];
        // The serial comes from the draft index, so a stored line that is removed leaves a gap:
        // the two lines left in that case are numbered 1 and 3.
        const QStringList cells{QString::number(ProcessFileDraft::serial(shown[r])), l.workNo, l.workName, l.productNo,
                                l.productName, l.unit, grid::formatNumber(QStringLiteral(",0.00;-,0.00"), l.number),
                                l.remark, l.isAuto ? QStringLiteral("自动组装") : QStringLiteral("人工组装")};
        for (int col = 0; col < cells.size(); ++col) materials_->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    if (focus >= 0) {
        const int r = int(shown.indexOf(focus));
        if (r >= 0) materials_->setCurrentCell(r, 0);
    }
}

void TfrmProFile::showSteps() {
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] {
            // Without a product the query runs with id -1, so the grid still gets a result with
            // columns, which spec(0) below needs.
            steps_->setResult(fileRouteSteps(*ctx_.db, product_->hasProduct() ? product_->product().id : -1));
        }))
        return;
    // Column 0 is the step's ID, the first column of the query in fileRouteSteps.
    steps_->spec(0).hidden = true;
    steps_->applySpecs();
}

void TfrmProFile::addLine() {
    // The dialog offers the route steps of this product, so one must be chosen before a line can
    // be made.
    if (!product_->hasProduct()) {
        Dialogs::information(this, kPrompt, QStringLiteral("请先选择产品"));
        product_->setFocus();
        return;
    }
    // The callback runs for each accepted line while the dialog is still open, so the table behind
    // it grows at once. The lines are only in the draft until the file is saved.
    TfrmMaterialInput dlg(ctx_, product_->product().id, [this](const MaterSub& l) {
        draft_.add(l);
        // The focus goes to the first line of that material.
        int first = -1;
        // With materials 4 and 9 in the draft, adding another line of material 4 selects index 0
        // and not the new line at index 2.
        for (int i : draft_.shown())
            if (draft_.lines()[i].ductId == l.ductId) {
                first = i;
                break;
            }
        showLines(first);
    }, this);
    Dialogs::run(dlg);
}

void TfrmProFile::editLine() {
    const int row = materials_->currentRow();
    // The table lacks the removed lines, so its row must go through shown to reach the right draft
    // index. currentRow is -1 when nothing is selected.
    const QList<int> shown = draft_.shown();
    if (row < 0 || row >= shown.size()) return;
    const int index = shown[row];
    // No callback is passed: in edit mode the result is read from dlg.line() after the dialog is
    // accepted.
    TfrmMaterialInput dlg(ctx_, product_->product().id, {}, this);
    dlg.setLine(draft_.lines()[index]);
    // The dialog works on its own copy of the line, so cancelling leaves the draft as it was.
    if (Dialogs::run(dlg) == QDialog::Accepted) {
        draft_.edit(index, dlg.line());
        showLines(index);
    }
}

void TfrmProFile::removeLine() {
    const int row = materials_->currentRow();
    const QList<int> shown = draft_.shown();
    if (row < 0 || row >= shown.size()) return;
    if (!Dialogs::question(this, kPrompt, QStringLiteral("是否确认删除此原料的记录?"))) return;
    // Removing a new line shifts the indexes after it, so the table is drawn again from a fresh
    // shown list.
    draft_.remove(shown[row]);
    showLines();
}

// True only when the file was written. The checks run from the draft to the head fields, and each
// stops at the first problem with its own message.
bool TfrmProFile::save() {
    // A disabled save action marks an audited file, so a direct call is turned away as well.
    if (!save_->isEnabled()) return false;
    // Removed lines do not count, so a stored file whose lines were all removed cannot be saved
    // either.
    if (draft_.kept().isEmpty()) {
        Dialogs::warning(this, kPrompt, QStringLiteral("没有名系不需要保存！"));
        return false;
    }
    if (profileNo_->text().trimmed().isEmpty()) {
        Dialogs::warning(this, kPrompt, QStringLiteral("编号不能为空！"));
        return false;
    }
    if (!product_->hasProduct()) {
        Dialogs::warning(this, kPrompt, QStringLiteral("请选择商品！"));
        return false;
    }
    // Works on a copy, so head_ keeps the id and stamps of the file as opened when the save does
    // not go through.
    ProcessFileHead h = head_;
    h.profileNo = profileNo_->text().trimmed();
    h.productId = product_->product().id;
    h.curDate = curDate_->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.auditDate = auditDate_->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.editionNo = editionNo_->text();
    h.remark = remark_->text();
    FileResult r = FileResult::NotFound;
    // Refused when another PC changed the file since it was opened: the
    // window keeps what was typed.
    if (!runChecked(
            this, QStringLiteral("数据保存失败！"), Dialogs::Kind::Warning, [&] { r = saveFile(*ctx_.db, h, draft_); },
            [this](const Refusal&) { reloadFiles(); }))
        return false;
    // The form is not cleared here, unlike after a delete or stop, so what was typed stays in the
    // window.
    if (r == FileResult::NotFound) {
        Dialogs::warning(this, kPrompt, kFileGone);
        reloadFiles();
        return false;
    }
    // Done and NotFound are ruled out by now, which leaves Audited.
    if (r != FileResult::Done) {
        Dialogs::warning(this, kPrompt, QStringLiteral("工艺文件已审核，不能保存！"));
        return false;
    }
    Dialogs::information(this, kPrompt, QStringLiteral("数据保存完毕!"));
    reloadFiles();
    // h.id is the id that saveFile reserved if the file was new. Reading the file back gives head_
    // and the draft the stored stamps and the new line ids.
    openFile(h.id);
    return true;
}

void TfrmProFile::deleteFile() {
    if (head_.id == 0 || files_->shownRows() == 0) return;
    if (!Dialogs::question(this, kPrompt, QStringLiteral("确定删除此物料清单吗？"))) return;
    FileResult r = FileResult::NotFound;
    // The namespace is spelled out because the member deleteFile hides the store's function of the
    // same name.
    if (!actAsShown(QStringLiteral("数据删除失败！"), [&] { r = production::deleteFile(*ctx_.db, head_); })) return;
    if (r == FileResult::Audited) {
        Dialogs::warning(this, kPrompt, QStringLiteral("工艺文件已审核，不能删除！"));
        return;
    }
    // Deleted here or by another PC, the file no longer exists, so both cases go on to clear the
    // form.
    if (r == FileResult::NotFound) Dialogs::warning(this, kPrompt, kFileGone);
    reloadFiles();
    newFile();
}

void TfrmProFile::audit() {
    // The right is asked again here: the button may be reached by its menu or key.
    if (!ctx_.right(QStringLiteral("307")) || head_.id == 0) return;
    FileResult r = FileResult::NotFound;
    if (!actAsShown(QStringLiteral("审核失败！"), [&] { r = auditFile(*ctx_.db, head_, today()); })) return;
    // The audit statement has no condition on the flag, so a result other than Done means that the
    // file is gone.
    if (r != FileResult::Done) {
        fileGone();
        return;
    }
    Dialogs::information(this, kPrompt, QStringLiteral("审核完毕!"));
    reloadFiles();
    // Reopening shows the new flag and date and switches save, delete and stop off.
    openFile(head_.id);
}

// Not tied to setEditable: for an audited file this is the way back to one that can be edited.
void TfrmProFile::unaudit() {
    if (!ctx_.right(QStringLiteral("307")) || head_.id == 0) return;
    FileResult r = FileResult::NotFound;
    if (!actAsShown(QStringLiteral("反审核失败！"), [&] { r = unauditFile(*ctx_.db, head_, today()); })) return;
    if (r != FileResult::Done) {
        fileGone();
        return;
    }
    Dialogs::information(this, kPrompt, QStringLiteral("销审完毕!"));
    reloadFiles();
    openFile(head_.id);
}

void TfrmProFile::stop() {
    if (head_.id == 0 || !stop_->isEnabled()) return;
    FileResult r = FileResult::NotFound;
    if (!actAsShown(QStringLiteral("停用失败！"), [&] { r = stopFile(*ctx_.db, head_); })) return;
    if (r == FileResult::Audited) {
        Dialogs::warning(this, kPrompt, QStringLiteral("工艺文件已审核，不能停用！"));
        return;
    }
    // A stopped file leaves the list of files in use, so the form is cleared as it is for one that
    // is gone.
    if (r == FileResult::NotFound) Dialogs::warning(this, kPrompt, kFileGone);
    reloadFiles();
    newFile();
}

// True when CHANGE ran to its end. That does not mean Done: the caller's lambda stores the
// FileResult, which still has to be checked for Audited and NotFound.
bool TfrmProFile::actAsShown(const QString& failed, const std::function<void()>& change) {
    // A file another PC changed since it was opened is not acted on: the
    // user opens it again and sees what would be audited, stopped or deleted.
    return runChecked(this, failed, Dialogs::Kind::Warning, change, [this](const Refusal&) { reloadFiles(); });
}

// The form is cleared as well, since head_ names a file that no longer exists and further actions
// on it would fail the same way.
void TfrmProFile::fileGone() {
    Dialogs::warning(this, kPrompt, kFileGone);
    reloadFiles();
    newFile();
}

}  // namespace mes::production
