// The query page, the recommendation page and the list of staff who left
// of TfrmManager.
#include "manager_window.h"

#include "grid/grid_export.h"
#include "grid/grid_panel.h"
#include "grid/grid_print.h"
#include "printer_check.h"
#include "action.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace mes {
namespace {

// Column widths go by position, so a column added to or moved in a query needs its width at the
// same place here. The leading 0 in kRecomWidths belongs to the column that loadRecommendations
// hides.
const QList<int> kDeptWidths{80, 80, 80, 60, 100, 150};
const QList<int> kStaffWidths{80, 80, 70, 80, 60, 60, 60, 60, 70, 70, 70, 70, 80, 100};
const QList<int> kRecomWidths{0, 70, 80, 80, 90, 90, 150};

}  // namespace

// Lays the page out as two lists where the upper drives the lower: a department query fills
// departmentList, and showDepartmentStaff then reads the staff of its current row. The grids hold
// no data until pageShown opens the page.
void TfrmManager::buildQueryPage(QWidget* page) {
    auto* bar = new QToolBar(page);
    bar->addAction(QStringLiteral("打印部门"), this, &TfrmManager::printDepartments)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    bar->addAction(QStringLiteral("打印人员"), this, &TfrmManager::printStaff)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_V));
    bar->addAction(QStringLiteral("编辑部门"), this, [this] { jumpTo(departmentList, QStringLiteral("组织编号")); })
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    bar->addAction(QStringLiteral("编辑人员"), this, [this] { jumpTo(staffList, QStringLiteral("人员编号")); })
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    bar->addAction(QStringLiteral("部门导出Excel"), this, &TfrmManager::exportDepartments)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    bar->addAction(QStringLiteral("人员导出Excel"), this, &TfrmManager::exportStaff)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));

    edtID = new QLineEdit(QStringLiteral("0"), page);
    btnQuery = new QPushButton(QStringLiteral("查询(&Q)"), page);
    cbSel = new QCheckBox(QStringLiteral("精确查寻"), page);
    cbGrade = new QComboBox(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("编号为:"), page));
    row->addWidget(edtID);
    row->addWidget(btnQuery);
    row->addWidget(cbSel);
    row->addSpacing(24);
    row->addWidget(new QLabel(QStringLiteral("组织级别为:"), page));
    row->addWidget(cbGrade);
    row->addStretch();

    plOrg = new QLabel(QStringLiteral("组织列表："), page);
    departmentList = new grid::GridPanel(page);
    departmentList->setCaption(QStringLiteral("部门组织表"));
    plMan = new QLabel(QStringLiteral("人员列表："), page);
    staffList = new grid::GridPanel(page);
    staffList->setCaption(QStringLiteral("人员信息表"));
    auto* lay = new QVBoxLayout(page);
    lay->addWidget(bar);
    lay->addLayout(row);
    lay->addWidget(plOrg);
    lay->addWidget(departmentList, 1);
    lay->addWidget(plMan);
    lay->addWidget(staffList, 1);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmManager::queryClick);
    connect(edtID, &QLineEdit::returnPressed, this, &TfrmManager::queryClick);
    // activated reports a choice by the user and not a setCurrentIndex, which is why pageShown
    // calls gradeChanged itself after it sets the start level.
    connect(cbGrade, &QComboBox::activated, this, &TfrmManager::gradeChanged);
    // This binds to the selection model the view has now. If the view were given another model, it
    // would get a new selection model and the staff list would no longer follow the row.
    connect(departmentList->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showDepartmentStaff(); });
    connect(departmentList, &grid::GridPanel::rowActivated, this,
            [this] { jumpTo(departmentList, QStringLiteral("组织编号")); });
    connect(staffList, &grid::GridPanel::rowActivated, this, [this] { jumpTo(staffList, QStringLiteral("人员编号")); });
}

// Takes the code from the current row of LIST and selects its node on the first page, for
// departments and staff alike, since selectCode looks for both. An empty code gives false and
// leaves the shown page as it is.
bool TfrmManager::jumpTo(grid::GridPanel* list, const QString& column) {
    const QString id = list->currentValue(column).toString();
    if (id.isEmpty()) return false;
    SelectPage(0);
    if (!treeBuilt_) BuildOrgTree();
    return selectCode(id);
}

// Must run after the first two tabs are added: these become tabs 2 and 3, and pageShown and
// SelectPage go by those numbers.
void TfrmManager::buildListPages() {
    auto* recom = new QWidget;
    recommendList = new grid::GridPanel(recom);
    recommendList->setCaption(QStringLiteral("推  荐  表"));
    auto* rbar = new QToolBar(recom);
    rbar->addAction(QStringLiteral("打印"), this, [this] {
        if (checkPrinter(this)) grid::previewGrid(this, *recommendList, QStringLiteral("推  荐  表"));
    });
    rbar->addAction(QStringLiteral("推荐人"), this, [this] { jumpTo(recommendList, QStringLiteral("推荐人编号")); });
    rbar->addAction(QStringLiteral("被推荐人"), this,
                    [this] { jumpTo(recommendList, QStringLiteral("被推荐人编号")); });
    auto* rl = new QVBoxLayout(recom);
    rl->addWidget(rbar);
    rl->addWidget(recommendList);
    pages->addTab(recom, QStringLiteral("推荐表(&F3)"));
    // Out of sight until SelectPage(2) shows it, which Ctrl+F3 does.
    pages->setTabVisible(2, false);

    auto* left = new QWidget;
    leftStaffList = new grid::GridPanel(left);
    leftStaffList->setCaption(QStringLiteral("离职人员列表"));
    auto* ll = new QVBoxLayout(left);
    ll->addWidget(leftStaffList);
    pages->addTab(left, QStringLiteral("离职人员列表"));
}

// Loads a page when it is needed. The tree is tried again on each visit until it is built, the
// query page and the recommendations are read on their first visit, and the list of staff who left
// is read again each time it is opened.
void TfrmManager::pageShown(int index) {
    if (index == 0 && !treeBuilt_) BuildOrgTree();
    if (index == 1 && !queryReady_) {
        queryReady_ = true;
        runAction(this, QStringLiteral("读取组织级别失败！"), [&] {
            const int max = store_.maxGrade();
            cbGrade->clear();
            for (int n = 0; n <= max; ++n) cbGrade->addItem(QStringLiteral("第 %1 级别").arg(n));
        });
        // The start level skips the top one if there is enough below it: a highest grade of 3
        // gives four entries and starts at 1, a highest grade of 1 gives two and starts at 0.
        const int start = cbGrade->count() > 2 ? 1 : 0;
        cbGrade->setCurrentIndex(start);
        gradeChanged(start);
        edtID->setFocus();
    }
    if (index == 2 && !recomReady_) {
        recomReady_ = true;
        loadRecommendations();
    }
    if (index == 3) loadLeftStaff();
}

void TfrmManager::setupDeptGrid(grid::GridPanel* g) {
    g->setColumnWidths(kDeptWidths);
    if (g->model()->columnCount() > 1) g->spec(1).footer = grid::Footer::count(QStringLiteral("记录为: #"));
    g->applySpecs();
}

// Shared by staffList and leftStaffList. Sex and education are found by column title, so a result
// without them can still be shown; the widths go by position.
void TfrmManager::setupStaffGrid(grid::GridPanel* g) {
    g->setColumnWidths(kStaffWidths);
    // The display function below keeps its own copy, as it lives on in the grid after this method
    // returns. A number outside the list shows as empty text.
    const QStringList learn = educationTexts();
    const int sex = g->model()->columnOf(QStringLiteral("性别"));
    const int edu = g->model()->columnOf(QStringLiteral("学历"));
    if (sex >= 0)
        g->spec(sex).display = [](const QVariant& v) {
            // The same numbers as the order of cbSex: 1 is 女, while 0 or a null value, which toInt
            // turns into 0, shows 男.
            return v.toInt() == 1 ? QStringLiteral("女") : QStringLiteral("男");
        };
    if (edu >= 0)
        g->spec(edu).display = [learn](const QVariant& v) { return learn.value(v.toInt()); };
    if (g->model()->columnCount() > 1) g->spec(1).footer = grid::Footer::count(QStringLiteral("记录为: #"));
    g->applySpecs();
}

void TfrmManager::gradeChanged(int index) {
    if (index < 0) return;
    runAction(this, QStringLiteral("查询组织失败！"), [&] {
        departmentList->setResult(store_.departmentsAtLevel(index));
        setupDeptGrid(departmentList);
        plOrg->setText(QStringLiteral("组织列表：（ %1 有组织 %2 个）").arg(cbGrade->itemText(index)).arg(departmentList->shownRows()));
    });
    if (departmentList->shownRows() > 0) departmentList->setCurrentRow(0);
    // Called directly, so the staff list also follows when the result is empty and there is no row
    // to select.
    showDepartmentStaff();
}

void TfrmManager::queryClick() {
    // Copied first, because showDepartmentStaff writes the code of the current row into edtID; the
    // label must name what was searched for.
    const QString code = edtID->text().trimmed();
    runAction(this, QStringLiteral("查询组织失败！"), [&] {
        departmentList->setResult(store_.departmentsByCode(code, cbSel->isChecked()));
        setupDeptGrid(departmentList);
        plOrg->setText(QStringLiteral("组织列表：（包括编号 %1 有组织 %2 个）").arg(code).arg(departmentList->shownRows()));
    });
    if (departmentList->shownRows() > 0) departmentList->setCurrentRow(0);
    showDepartmentStaff();
}

void TfrmManager::showDepartmentStaff() {
    const QString id = departmentList->currentValue(QStringLiteral("组织编号")).toString();
    const QString name = departmentList->currentValue(QStringLiteral("组织名称")).toString();
    // Without a current department the typed code stays in the box, so a search that finds nothing
    // can be corrected.
    if (!id.isEmpty()) edtID->setText(id);
    runAction(this, QStringLiteral("查询人员失败！"), [&] {
        staffList->setResult(store_.staffList(id));
        setupStaffGrid(staffList);
        plMan->setText(QStringLiteral("人员列表：（%1 组织有员工 %2 名）").arg(name).arg(staffList->shownRows()));
    });
}

void TfrmManager::exportDepartments() {
    grid::exportGrid(this, *departmentList, ctx_.home, ctx_.today());
}

void TfrmManager::exportStaff() {
    grid::exportGrid(this, *staffList, ctx_.home, ctx_.today());
}

void TfrmManager::printDepartments() {
    if (checkPrinter(this)) grid::previewGrid(this, *departmentList, QStringLiteral("部门组织表"));
}

void TfrmManager::printStaff() {
    if (checkPrinter(this)) grid::previewGrid(this, *staffList, QStringLiteral("组织人员表"));
}

void TfrmManager::loadRecommendations() {
    runAction(this, QStringLiteral("读取推荐表失败！"), [&] {
        recommendList->setResult(store_.recommendations());
        recommendList->spec(0).hidden = true;
        recommendList->setColumnWidths(kRecomWidths);
        recommendList->applySpecs();
    });
}

void TfrmManager::loadLeftStaff() {
    runAction(this, QStringLiteral("读取离职人员失败！"), [&] {
        leftStaffList->setResult(store_.leftStaffList());
        setupStaffGrid(leftStaffList);
    });
}

}  // namespace mes
