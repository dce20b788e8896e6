/*
 * Builds a list of material loadings from scanned batch codes and saves it for the chosen line and
 * product. Choosing a line reads its open tasks, and choosing a task sets the quantity that
 * scanBatch() passes to buildRows(). The list lives in rows_ and the table is only its picture:
 * showRows() redraws it from scratch, and takeEdits() brings typed quantities back. That is why
 * edits have to be taken over before the list is changed and drawn again. save() hands the list to
 * saveLoading() and clears it once that has succeeded.
 */
#include "material_window.h"

#include "action.h"
#include "dialogs.h"
#include "number_text.h"
#include "printer_check.h"
#include "window_keys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes::production {
namespace {

// The order has to match the header labels in the constructor and the texts in showRows(). Two
// ranges also depend on it: CNeed to CLoad are right aligned, and printing starts at COrder to
// leave out the two hidden IDs.
enum Col { CStation, CMaterial, COrder, CWorkNo, CWorkName, CMatNo, CMatName, CNeed, CHave, CLoad, CBatch, CCount };

// Whole numbers are shown without decimals and others with two: 12 gives "12" and 12.5 gives
// "12.50". takeEdits() later reads the text of the load column back.
QString quantity(double v) { return QLocale(QLocale::Chinese).toString(v, 'f', v == qRound64(v) ? 0 : 2); }

}  // namespace

TfrmAddMaterial::TfrmAddMaterial(WindowContext ctx, std::function<void()> openRegister, QWidget* parent)
    : QWidget(parent), ctx_(std::move(ctx)), openRegister_(std::move(openRegister)) {
    setWindowTitle(QStringLiteral("生产上料"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("刷新"), this, &TfrmAddMaterial::refresh);
    actSave = keyOnWindow(this, bar->addAction(QStringLiteral("保存"), this, [this] { save(); }),
                          QKeySequence(QStringLiteral("Ctrl+S")));
    bar->addAction(QStringLiteral("查看上料明细"), this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (openRegister_) openRegister_();
    });
    bar->addAction(QStringLiteral("打印"), this, &TfrmAddMaterial::print);
    bar->addAction(QStringLiteral("删除"), this, &TfrmAddMaterial::deleteRow);

    auto* form = new QFormLayout;
    edt_Line = new QComboBox(this);
    edt_LineName = new QLineEdit(this);
    edt_LineName->setReadOnly(true);
    ProductNO = new QComboBox(this);
    lblProductName = new QLabel(this);
    edtNum = new QSpinBox(this);
    edtNum->setRange(0, 100000000);
    edtBarCode = new QLineEdit(this);
    LabErr = new QLabel(this);
    LabErr->setStyleSheet(QStringLiteral("color: red"));
    LabErr->hide();
    form->addRow(QStringLiteral("流 水 线："), edt_Line);
    form->addRow(QStringLiteral("描    述："), edt_LineName);
    form->addRow(QStringLiteral("产品编号："), ProductNO);
    form->addRow(QStringLiteral("产品名称："), lblProductName);
    form->addRow(QStringLiteral("生产数量："), edtNum);
    form->addRow(QStringLiteral("原料条码："), edtBarCode);
    form->addRow(QString(), LabErr);

    dtlMaterial = new QTableWidget(0, CCount, this);
    dtlMaterial->setHorizontalHeaderLabels({QStringLiteral("工位ID"), QStringLiteral("原料ID"), QStringLiteral("序号"),
                                            QStringLiteral("工位"), QStringLiteral("工位描述"), QStringLiteral("原料编号"),
                                            QStringLiteral("原料名称"), QStringLiteral("需要数量"), QStringLiteral("已有数量"),
                                            QStringLiteral("上料数量"), QStringLiteral("原料条码")});
    dtlMaterial->setColumnHidden(CStation, true);
    dtlMaterial->setColumnHidden(CMaterial, true);
    dtlMaterial->setSelectionBehavior(QAbstractItemView::SelectRows);
    dtlMaterial->setSelectionMode(QAbstractItemView::SingleSelection);
    dtlMaterial->horizontalHeader()->setStretchLastSection(true);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addLayout(form);
    lay->addWidget(dtlMaterial, 1);

    connect(edt_Line, &QComboBox::currentIndexChanged, this, [this] { lineChosen(); });
    connect(ProductNO, &QComboBox::currentIndexChanged, this, [this] { taskChosen(); });
    connect(edtBarCode, &QLineEdit::returnPressed, this, &TfrmAddMaterial::scanBatch);

    runAction(this, QStringLiteral("流水线读取失败！"), [&] {
        // Has to be filled before the combo box. Adding the first item already makes it current
        // and fires lineChosen(), which looks the line up in lines_ by index.
        lines_ = materialLines(*ctx_.db);
        for (const LineChoice& l : lines_) edt_Line->addItem(l.name, l.id);
    });
    // Runs after a failed read too: with no lines the index becomes -1 and the dependent fields
    // are emptied.
    chooseFirst();
}

void TfrmAddMaterial::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (maximised_) return;
    maximised_ = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
}

// Entries of ProductNO and tasks_ share their index, so both are emptied and filled together.
// Signals are blocked meanwhile so that taskChosen() does not run for every intermediate index,
// and it is called once at the end. If the read fails, tasks_ stays empty and the product fields
// are cleared.
void TfrmAddMaterial::lineChosen() {
    const int i = edt_Line->currentIndex();
    edt_LineName->setText(i >= 0 ? lines_[i].remark : QString());
    tasks_.clear();
    ProductNO->blockSignals(true);
    ProductNO->clear();
    if (i >= 0)
        runAction(this, QStringLiteral("生产任务读取失败！"), [&] { tasks_ = openTasks(*ctx_.db, lines_[i].id); });
    for (const TaskChoice& t : tasks_) ProductNO->addItem(t.caption());
    ProductNO->setCurrentIndex(tasks_.isEmpty() ? -1 : 0);
    ProductNO->blockSignals(false);
    taskChosen();
}

void TfrmAddMaterial::taskChosen() {
    const int i = ProductNO->currentIndex();
    lblProductName->setText(i >= 0 ? tasks_[i].productName : QString());
    // More may have been made than planned. With 100 planned and 120 done the remaining number is
    // -20, and 0 is shown.
    edtNum->setValue(i >= 0 ? qMax(0, tasks_[i].remaining) : 0);
}

// Setting an index that is already current emits no signal, so lineChosen() is called directly.
// Blocking the signal keeps it from running twice when the index does change.
void TfrmAddMaterial::chooseFirst() {
    edt_Line->blockSignals(true);
    edt_Line->setCurrentIndex(lines_.isEmpty() ? -1 : 0);
    edt_Line->blockSignals(false);
    lineChosen();
}

// Reads the tasks of the first line again and drops the list without saving it. The lines
// themselves are read only when the window is built.
void TfrmAddMaterial::refresh() {
    // The first task's remaining quantity stands in "生产数量" again: a 0
    // would load nothing with the next batch.
    chooseFirst();
    rows_.clear();
    showRows();
    LabErr->hide();
}

// The rejected code stays selected with the focus on it, so the next scan overwrites it.
void TfrmAddMaterial::showError(const QString& text) {
    LabErr->setText(text);
    LabErr->show();
    edtBarCode->selectAll();
    edtBarCode->setFocus();
}

// Needs a line and a task, because the process file and the station stock depend on them. A
// rejected scan leaves the list as it was and shows the reason in the red label, while a missing
// choice opens a message.
void TfrmAddMaterial::scanBatch() {
    const int line = edt_Line->currentIndex();
    const int task = ProductNO->currentIndex();
    if (line < 0) {
        Dialogs::information(this, material_text::caption, material_text::chooseLine);
        edt_Line->setFocus();
        return;
    }
    if (task < 0) {
        Dialogs::information(this, material_text::caption, material_text::chooseProduct);
        ProductNO->setFocus();
        return;
    }
    const QString code = edtBarCode->text().trimmed();
    if (code.isEmpty()) return;
    QString why;
    // Must come before the new rows are added: showRows() redraws the table from rows_, and a
    // quantity that was only typed would be lost.
    if (!takeEdits(&why)) {
        Dialogs::warning(this, material_text::caption, why);
        return;
    }
    ScanOutcome out;
    if (!runAction(this, QStringLiteral("原料条码读取失败！"), [&] {
            // The current list goes along so that a batch already in it is recognised.
            out = buildRows(*ctx_.db, lines_[line].id, tasks_[task].productId, edtNum->value(), code, rows_);
        }))
        return;
    switch (out.kind) {
    case ScanOutcome::Kind::AlreadyListed: return showError(material_text::alreadyScanned(code));
    case ScanOutcome::Kind::NotRegistered: return showError(material_text::notRegistered);
    case ScanOutcome::Kind::NotInFile: return showError(material_text::notInFile);
    case ScanOutcome::Kind::Added: break;
    }
    LabErr->hide();
    rows_ << out.rows;
    showRows();
    edtBarCode->clear();
}

// Table row r always shows rows_[r], which takeEdits() and deleteRow() rely on. Setting the count
// to 0 first discards the old items, and the table owns the new ones.
void TfrmAddMaterial::showRows() {
    dtlMaterial->setRowCount(0);
    dtlMaterial->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        const LoadRow& row = rows_[r];
        const QStringList texts{QString::number(row.stationId), QString::number(row.materialId),
                                QString::number(row.orderId), row.workNo, row.workName, row.materialNo,
                                row.materialName, quantity(row.need), quantity(row.have), quantity(row.load),
                                row.batch};
        for (int c = 0; c < CCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Only the quantity to load can be edited, so it is the only column takeEdits() has to
            // read back.
            if (c != CLoad) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c >= CNeed && c <= CLoad) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dtlMaterial->setItem(r, c, item);
        }
    }
}

// Takes over what was typed into the "上料数量" column.
bool TfrmAddMaterial::takeEdits(QString* why) {
    // A cell still being edited keeps its text in the editor, not in the item, and a shortcut such
    // as Ctrl+S does not move the focus away. The slot is protected in Qt, so it is invoked by
    // name.
    if (QWidget* editor = QApplication::focusWidget(); editor && dtlMaterial->viewport()->isAncestorOf(editor))
        QMetaObject::invokeMethod(dtlMaterial, "commitData", Q_ARG(QWidget*, editor));
    // Works on a copy, so one bad quantity leaves the whole of rows_ as it was.
    QList<LoadRow> edited = rows_;
    for (int r = 0; r < edited.size(); ++r) {
        // Text that is no number becomes 0 and is refused by the same test as a zero or a negative
        // quantity.
        const double v = parseNumber(dtlMaterial->item(r, CLoad)->text(), true).value_or(0);
        if (!(v > 0)) {
            *why = material_text::badLoad;
            dtlMaterial->setCurrentCell(r, CLoad);
            return false;
        }
        edited[r].load = v;
    }
    rows_ = edited;
    return true;
}

// Can fail in two ways after the checks: runAction() returns false when the save breaks off, and a
// text in why means saveLoading() refused the list before writing. The list is kept in both cases.
bool TfrmAddMaterial::save() {
    if (rows_.isEmpty()) {
        Dialogs::information(this, material_text::caption, material_text::emptyList);
        return false;
    }
    const int line = edt_Line->currentIndex();
    const int task = ProductNO->currentIndex();
    if (line < 0) {
        Dialogs::information(this, material_text::caption, QStringLiteral("请选择流水线！"));
        return false;
    }
    if (task < 0) {
        Dialogs::information(this, material_text::caption, material_text::chooseProduct);
        return false;
    }
    QString why;
    if (!takeEdits(&why)) {
        Dialogs::warning(this, material_text::caption, why);
        return false;
    }
    // The list stays until the commit: a failed save can be pressed again,
    // a saved one cannot load twice.
    if (!runAction(this, QStringLiteral("上料保存失败，没有保存任何上料！"), [&] {
            why = saveLoading(*ctx_.db, lines_[line].id, tasks_[task].productId, rows_, ctx_.account);
        }))
        return false;
    if (!why.isEmpty()) {
        Dialogs::warning(this, material_text::caption, why);
        return false;
    }
    rows_.clear();
    showRows();
    Dialogs::information(this, material_text::caption, material_text::saved);
    return true;
}

// With no cell selected the current row is -1 and nothing happens. The deletion touches only the
// list on screen, not the database.
void TfrmAddMaterial::deleteRow() {
    const int r = dtlMaterial->currentRow();
    if (r < 0 || r >= rows_.size()) return;
    QString why;
    takeEdits(&why);  // keeps what was typed in the other rows
    // Removed only after the edits were taken, since takeEdits() pairs table rows with rows_ by
    // number.
    rows_.removeAt(r);
    showRows();
}

// Prints the cell texts as the table shows them, built into an HTML table. An empty list ends
// before the printer is checked.
void TfrmAddMaterial::print() {
    if (rows_.isEmpty() || !checkPrinter(this)) return;
    QString html = QStringLiteral("<h3>生产上料</h3><table border=1 cellspacing=0 cellpadding=2><tr>");
    for (int c = COrder; c < CCount; ++c)
        html += QStringLiteral("<th>%1</th>").arg(dtlMaterial->horizontalHeaderItem(c)->text().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int r = 0; r < dtlMaterial->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        // Texts are escaped because a name containing "<" or "&" would otherwise be read as
        // markup.
        for (int c = COrder; c < CCount; ++c)
            html += QStringLiteral("<td>%1</td>").arg(dtlMaterial->item(r, c)->text().toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument doc;
    doc.setHtml(html);
    QPrinter printer(QPrinter::HighResolution);
    doc.print(&printer);
}

}  // namespace mes::production
