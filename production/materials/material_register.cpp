/*
 * Shows one of five registers in a grid, with the kind fixed when the window is built. The
 * constructor lays out the toolbar, dates and grid and ends with reload(), which has
 * registerRows() fetch the rows and then styles the columns by their headings. A new return and an
 * undone one both lead back to reload(), so the grid is read from the database again and never
 * patched by hand. Export and printing work from the grid as it stands.
 */
#include "material_register.h"

#include "action.h"
#include "dialogs.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "printer_check.h"
#include "return_dialog.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes::production {
namespace {
const QString kNumbers = QStringLiteral(",0.;-,0.");
}

// A kind outside 0 to 4 is moved to the nearest end before the cast, so 7 opens StockBatches and
// -1 opens Loadings. reload() comes last because it reads both date fields and fills grid_.
TfrmAddMaterialGrid::TfrmAddMaterialGrid(WindowContext ctx, int kind, QWidget* parent)
    : QWidget(parent), ctx_(std::move(ctx)), kind_(static_cast<MaterialRegister>(qBound(0, kind, 4))) {
    setWindowTitle(registerCaption(kind_));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("刷新"), this, [this] { reload(); });
    if (kind_ == MaterialRegister::Returns) {
        bar->addAction(QStringLiteral("新建"), this, &TfrmAddMaterialGrid::newReturn);
        bar->addAction(QStringLiteral("删除"), this, [this] { undoCurrent(); });
    }
    bar->addAction(QStringLiteral("Excel"), this, [this] { exportExcel(); })->setToolTip(QStringLiteral("保存到Excel表"));
    bar->addAction(QStringLiteral("打印"), this, &TfrmAddMaterialGrid::print);

    auto* dates = new QHBoxLayout;
    const QDate today = ctx_.today();
    // Both end days count, so the first view covers eight calendar days: today and the seven
    // before it.
    dateFrom = new QDateEdit(today.addDays(-7), this);
    dateTo = new QDateEdit(today, this);
    for (QDateEdit* e : {dateFrom, dateTo}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dates->addWidget(new QLabel(QStringLiteral("从："), this));
    dates->addWidget(dateFrom);
    dates->addWidget(new QLabel(QStringLiteral("到："), this));
    dates->addWidget(dateTo);
    dates->addStretch(1);
    auto* datesBox = new QWidget(this);
    datesBox->setLayout(dates);
    // Hidden but still created for the kinds without dates, since reload() reads both fields
    // whatever the kind.
    datesBox->setVisible(registerHasDates(kind_));

    grid_ = new grid::GridPanel(this);
    grid_->setCaption(registerCaption(kind_));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(datesBox);
    lay->addWidget(grid_, 1);
    if (kind_ != MaterialRegister::Loadings)
        connect(grid_, &grid::GridPanel::rowActivated, this, [this](int) { reload(); });
    reload();
}

// A show event comes each time the window is shown again, so the flag limits the maximising to the
// first one and a size the user sets later stays. Outside an MDI area the cast gives null and
// nothing is resized.
void TfrmAddMaterialGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (maximised_) return;
    maximised_ = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
}

// The rows go into a local result first, so a failed read leaves the grid untouched. The column
// specs are set after setResult() because they are chosen from the columns of the new result.
bool TfrmAddMaterialGrid::reload() {
    db::ResultSet rows;
    if (!runAction(this, QStringLiteral("登记表读取失败！"),
                   [&] { rows = registerRows(*ctx_.db, kind_, dateFrom->date(), dateTo->date()); }))
        return false;
    grid_->setResult(rows);
    const bool withId = kind_ == MaterialRegister::Loadings || kind_ == MaterialRegister::Returns;
    // Hidden from view, yet undoCurrent() still takes the record's ID from this column.
    if (withId) grid_->spec(0).hidden = true;
    for (int c = 0; c < grid_->model()->columnCount(); ++c) {
        const QString name = grid_->model()->columnNames()[c];
        if (name == QLatin1String("上料数量") || name == QLatin1String("退料数量") || name == QLatin1String("数量")) {
            grid_->spec(c).numberFormat = kNumbers;
            grid_->spec(c).align = Qt::AlignRight | Qt::AlignVCenter;
            // Only the two stock registers have a column with this exact heading, so only they get
            // a total.
            if (name == QLatin1String("数量")) grid_->spec(c).footer = grid::Footer::sum(QStringLiteral("# ,0.;-,0."));
        }
    }
    grid_->applySpecs();
    return true;
}

void TfrmAddMaterialGrid::newReturn() {
    TfrmOpenAddMaterial dlg(ctx_, this);
    if (Dialogs::run(dlg) == QDialog::Accepted) reload();
}

// Returns true only when this call removed the return. If the record was already gone, the user is
// told and the grid is still reloaded, which drops the stale row.
bool TfrmAddMaterialGrid::undoCurrent() {
    const QVariant id = grid_->currentValue(QStringLiteral("ID"));
    if (!id.isValid()) {
        Dialogs::information(this, material_text::caption, material_text::chooseRecord);
        return false;
    }
    if (!Dialogs::question(this, material_text::caption, material_text::confirmDelete)) return false;
    bool undone = false;
    if (!runAction(this, QStringLiteral("退料记录删除失败！"), [&] { undone = undoReturn(*ctx_.db, id.toLongLong()); }))
        return false;
    if (!undone)
        Dialogs::information(this, material_text::caption, QStringLiteral("此退料记录已经不存在！"));
    reload();
    return undone;
}

QString TfrmAddMaterialGrid::exportExcel() { return grid::exportGrid(this, *grid_, ctx_.home, ctx_.today()); }

void TfrmAddMaterialGrid::print() {
    if (!checkPrinter(this) || grid_->shownRows() == 0) return;
    QPrinter printer(QPrinter::HighResolution);
    grid::setupGridPage(printer);
    grid::printGrid(*grid_, registerCaption(kind_), printer);
}

}  // namespace mes::production
