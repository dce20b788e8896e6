/*
 * Lets a user tick which columns are shown, in two dialogs that share the list, layout and check
 * helpers. LoadColumns() turns the stored text into check marks, and accept() turns the marks back
 * into text and writes it. TfrmColSelect stores positions under a window flag, TfrmSelColumn
 * stores field names under a settings value of the current user. LoadColumns() must run before
 * accept(), since it sets the key that accept() writes to.
 */
#include "column_choosers.h"

#include "dialogs.h"
#include "session.h"
#include "settings_values.h"
#include "sql.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace mes {
namespace {

QListWidget* makeCheckList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    // Two columns: the items flow down and wrap into the second.
    list->setFlow(QListView::TopToBottom);
    // With a top-to-bottom flow, wrapping is what starts a new column when the height is used up.
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    return list;
}

void fill(QListWidget* list, const QStringList& captions, const QVector<bool>& checks) {
    list->clear();
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QListWidgetItem(captions.at(i), list);
        // Without the selectable flag an item can be ticked but not highlighted.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // value() gives false past the end, so captions without a matching check start unticked.
        item->setCheckState(checks.value(i) ? Qt::Checked : Qt::Unchecked);
    }
}

QVector<bool> checksOf(const QListWidget* list) {
    QVector<bool> out;
    for (int i = 0; i < list->count(); ++i) out << (list->item(i)->checkState() == Qt::Checked);
    return out;
}

void layOut(QDialog* dialog, const QString& heading, QListWidget* list, bool okDefault) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* yes = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    yes->setDefault(okDefault);
    // accept() is virtual, so this connection reaches the choosers' own overrides, which store the
    // choice.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(heading, dialog));
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog->resize(360, 320);
}

}  // namespace

QVector<bool> colflagChecks(const QString& colflag, int offered) {
    if (colflag.trimmed().isEmpty()) return QVector<bool>(offered, true);
    QVector<bool> out(offered, false);
    for (const QString& piece : colflag.split(QLatin1Char(','))) {
        bool ok = false;
        const int position = piece.trimmed().toInt(&ok);
        // Stored positions count from 1. "2,4,9" with five offered ticks the second and fourth
        // items; 9 is out of range and would otherwise write past the vector.
        if (ok && position >= 1 && position <= offered) out[position - 1] = true;
    }
    return out;
}

QString colflagOf(const QVector<bool>& checked) {
    QStringList positions;
    // The reverse of colflagChecks(): ticks on the second and fourth items give "2,4", and no
    // ticks give an empty text.
    for (int i = 0; i < checked.size(); ++i)
        if (checked[i]) positions << QString::number(i + 1);
    return positions.join(QLatin1Char(','));
}

QVector<bool> fieldChecks(const QString& stored, const QStringList& fields) {
    if (stored.isEmpty()) return QVector<bool>(fields.size(), true);
    const QStringList chosen = stored.split(QLatin1Char(','));
    QVector<bool> out;
    // Names are compared exactly, including case and blanks, and the result follows the order of
    // FIELDS, not that of the stored text.
    for (const QString& f : fields) out << chosen.contains(f);
    return out;
}

QString selColumnValueName(const QString& userId, int grid) {
    // User "12" and grid 3 give "SetCol_12_3", so each user keeps a separate choice for each grid.
    return QStringLiteral("SetCol_%1_%2").arg(userId).arg(grid);
}

TfrmColSelect::TfrmColSelect(db::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setWindowTitle(QStringLiteral("可视列选择"));
    ClboxColVis = makeCheckList(this);
    layOut(this, QStringLiteral("     栏目选择"), ClboxColVis, false);
}

void TfrmColSelect::LoadColumns(int winFlag, const QStringList& captions) {
    winFlag_ = winFlag;
    // Dropping the first caption makes the 1-based position equal to the index in CAPTIONS: the
    // first offered item is captions[1] and is stored as 1.
    const QStringList offered = captions.mid(1);
    fill(ClboxColVis, offered, colflagChecks(readColflag(db_, winFlag), static_cast<int>(offered.size())));
}

void TfrmColSelect::accept() {
    const QString chosen = colflagOf(checksOf(ClboxColVis));
    // An empty choice would hide every column but the first, while the
    // chooser reads an empty text as all of them.
    if (chosen.isEmpty()) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("请至少选择一列！"));
        return;
    }
    writeColflag(db_, winFlag_, chosen);
    QDialog::accept();
}

TfrmSelColumn::TfrmSelColumn(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("设置显示列"));
    ClboxColVis = makeCheckList(this);
    layOut(this, QStringLiteral("        栏目选择:"), ClboxColVis, true);
}

void TfrmSelColumn::LoadColumns(int grid, const QStringList& captions, const QStringList& fields) {
    fields_ = fields;
    // The name is fixed here, so accept() writes to the same value that was read.
    valueName_ = selColumnValueName(session().CurUserID, grid);
    fill(ClboxColVis, captions, fieldChecks(regReadString(valueName_), fields));
}

void TfrmSelColumn::accept() {
    QStringList chosen;
    const QVector<bool> checks = checksOf(ClboxColVis);
    // Captions and fields are matched by index; the second bound guards against more captions than
    // fields.
    for (int i = 0; i < checks.size() && i < fields_.size(); ++i)
        if (checks[i]) chosen << fields_.at(i);
    regWriteString(valueName_, chosen.join(QLatin1Char(',')));
    QDialog::accept();
}

}  // namespace mes
