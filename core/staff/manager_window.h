// "车间人事管理" (TfrmManager): the organisation tree with its department
// and staff pages, the query page, the recommendation page and the list of
// staff who left. A thin form over OrgStore: new departments and staff are
// written when saved; every action runs through the one error path.
#pragma once

#include "org_store.h"
#include "window_context.h"

#include <QWidget>

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace mes::grid {
class GridPanel;
}

namespace mes {

class TfrmManager : public QWidget {
public:
    explicit TfrmManager(WindowContext ctx, QWidget* parent = nullptr);

    // Shows page TAG (0 to 2).
    void SelectPage(int tag);
    OrgStore& store() { return store_; }

    // ---- page 1 ----
    void BuildOrgTree();
    // Selects the node of code ID (a staff member's department is expanded
    // first); false when there is none.
    bool selectCode(const QString& id);
    void bitOrgYesClick();              // save the department
    void addDepartment(bool child);     // 新增一个子组织 / 同级组织
    void deleteDepartment();
    void bitManYesClick();              // save the staff member
    void bitManAddClick();
    void bitManDelClick();
    void leaveClick();                  // 离职
    void transferClick();               // 调动
    void printBadgeClick();             // 打印条码
    void openPhoto();
    void savePhoto();
    void sumPay();
    // The tree's popup menu for the current node.
    QMenu* popupMenu();

    // ---- page 2 ----
    void queryClick();
    void gradeChanged(int index);
    void showDepartmentStaff();
    void exportDepartments();
    void exportStaff();
    void printDepartments();
    void printStaff();
    // ---- pages 3 and 4 ----
    void loadRecommendations();
    void loadLeftStaff();
    // Selects on page 1 the node whose code the focused row of LIST holds in
    // COLUMN (double click, Alt+O, Alt+M, the recommendation buttons).
    bool jumpTo(grid::GridPanel* list, const QString& column);

    QTabWidget* pages;
    QTreeWidget* tvOrgMan;
    QStackedWidget* notebook;
    // department page
    QLineEdit *edtOrgID, *edtOrgName, *edtState, *edtGrd;
    QPlainTextEdit* moRemark;
    QComboBox* cboxManger;
    QPushButton *bitOrgYes, *bitOrgAdd, *bitOrgDel;
    // staff page
    QLineEdit *edtManID, *edtManOrg, *edtName, *edtCardNo, *edtAddress, *edtTel, *edtInfo, *edtcode, *edtJobs;
    QLineEdit *edtBasePay, *edtPrize, *edtOtherPay, *edtTotalPay;
    QPlainTextEdit* mmRemark;
    QSpinBox* seAge;
    QComboBox *cbSex, *cbLearn, *cbSalary;
    QLabel* Image1;
    QPushButton *spbAdd, *spbOpen, *spbSave, *bitManYes, *bitManAdd, *bitManDel, *bitprint, *btnLeave, *btnTransfer;
    // query page
    QLineEdit* edtID;
    QCheckBox* cbSel;
    QComboBox* cbGrade;
    QPushButton* btnQuery;
    QLabel *plOrg, *plMan;
    grid::GridPanel *departmentList, *staffList, *recommendList, *leftStaffList;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildOrgPage(QWidget* page);
    void buildQueryPage(QWidget* page);
    void buildListPages();
    void pageShown(int index);
    void nodeChanged(QTreeWidgetItem* current);
    void expandNode(QTreeWidgetItem* node);
    void showDepartment(const QString& id);
    void showStaff(const QString& id);
    void showNewStaff(const QString& dept, const QString& code);
    void dropPendingNode();
    void showPhoto();
    void offerFreshCode();
    void setupStaffGrid(grid::GridPanel* grid);
    void setupDeptGrid(grid::GridPanel* grid);
    void log(const QString& type, const QString& remark);
    QTreeWidgetItem* currentNode() const;
    QString departmentOf(QTreeWidgetItem* node) const;

    WindowContext ctx_;
    OrgStore store_;
    QSplitter* splitter_ = nullptr;
    QStringList staffTypes_;
    // The staff member shown: his code and badge as loaded (empty codes for
    // one not saved yet), and a photo chosen for him.
    QString loadedCode_, loadedBadge_;
    StaffMember shownStaff_;
    bool photoChosen_ = false;
    bool treeBuilt_ = false, queryReady_ = false, recomReady_ = false, maximised_ = false;
    bool filling_ = false;
};

}  // namespace mes
