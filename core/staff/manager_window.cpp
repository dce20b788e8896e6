/*
 * Builds the staff management window and runs its editing page, an organisation tree beside a
 * department form and a staff form. Selecting a node leads through nodeChanged to the form that
 * fits it; the form's buttons send the fields to store_ and, on success, adjust the tree node by
 * hand. Staff nodes are read when their department is first expanded. A new department or person
 * begins as a pending node with a code but no database row, is stored when its form is confirmed,
 * and is dropped when another node is selected. While filling_ is set, nodeChanged ignores changes
 * of the current node.
 */
#include "manager_window.h"

#include "dialogs.h"
#include "grid/grid_panel.h"
#include "tec_print_barcode.h"
#include "tree_org.h"
#include "action.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QEvent>
#include <QVBoxLayout>

namespace mes {
namespace {

const QString kCaption = kSystemCaption;
const QString kTitle = QStringLiteral("车间人事管理");

// A picture file to open (SAVE false) or to save to; empty when cancelled.
QString choosePicture(QWidget* parent, bool save) {
    const QString filter = QStringLiteral("图片 (*.jpg *.jpeg *.bmp *.png)");
    return save ? Dialogs::saveFile(parent, QStringLiteral("保存图片"), QString(), filter)
                : Dialogs::openFile(parent, QStringLiteral("导入图片"), filter);
}

QLineEdit* lineEdit(QWidget* parent, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(readOnly);
    return e;
}

}  // namespace

// store_ is built from ctx_ and not from the parameter, which has been moved from by then. This
// needs ctx_ declared before store_ in the class, and a database pointer that is not null.
TfrmManager::TfrmManager(WindowContext ctx, QWidget* parent) : QWidget(parent), ctx_(std::move(ctx)), store_(*ctx_.db) {
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    pages = new QTabWidget(this);
    auto* orgPage = new QWidget;
    auto* queryPage = new QWidget;
    // The order of the tabs is fixed: pageShown, SelectPage and the keys below address them by
    // number, this one as 0.
    pages->addTab(orgPage, QStringLiteral("组织数据编辑"));
    pages->addTab(queryPage, QStringLiteral("组织信息查询"));
    buildOrgPage(orgPage);
    buildQueryPage(queryPage);
    buildListPages();
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(pages);

    // Keys of page 1 act on the shown notebook page.
    const auto key = [this](const QKeySequence& seq, std::function<void()> fn) {
        auto* a = new QAction(this);
        a->setShortcut(seq);
        // The keys work while the focus is inside this window, so other windows in the same
        // program can use the same ones.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, std::move(fn));
        addAction(a);
    };
    const auto onStaffPage = [this] { return notebook->currentIndex() == 1; };
    // onStaffPage is captured by value because it is a local of the constructor, and the key is
    // pressed long after that has returned.
    key(QKeySequence(Qt::CTRL | Qt::Key_W), [=, this] {
        if (pages->currentIndex() != 0) return;
        onStaffPage() ? bitManYesClick() : bitOrgYesClick();
    });
    key(QKeySequence(Qt::CTRL | Qt::Key_A), [=, this] {
        if (pages->currentIndex() != 0) return;
        if (onStaffPage()) {
            bitManAddClick();
        } else {
            // With the company selected the new department goes below it, since the company can
            // have no sibling; with another department selected it goes beside that one.
            const QTreeWidgetItem* n = currentNode();
            addDepartment(n && n->data(0, kNodeKind).toInt() == NodeRoot);
        }
    });
    key(QKeySequence(Qt::CTRL | Qt::Key_D), [=, this] {
        if (pages->currentIndex() != 0) return;
        onStaffPage() ? bitManDelClick() : deleteDepartment();
    });
    key(QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { SelectPage(0); });
    key(QKeySequence(Qt::CTRL | Qt::Key_F2), [this] { SelectPage(1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_F3), [this] { SelectPage(2); });

    // Connected after the tabs are in: adding the first tab already reports a page change, and
    // pageShown would then meet widgets not yet built. The first page is therefore shown by hand
    // below.
    connect(pages, &QTabWidget::currentChanged, this, &TfrmManager::pageShown);
    runAction(this, QStringLiteral("读取人员类型失败！"), [&] { staffTypes_ = store_.staffTypes(); });
    // The list must be filled before a person is shown, because showStaff selects his type by
    // index.
    cbSalary->addItems(staffTypes_);
    pageShown(0);
}

// A tag outside the tabs is ignored. Making the tab visible matters for the recommendation page,
// which starts hidden and stays in view once it has been opened.
void TfrmManager::SelectPage(int tag) {
    if (tag < 0 || tag >= pages->count()) return;
    pages->setTabVisible(tag, true);
    pages->setCurrentIndex(tag);
}

void TfrmManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A working window opens maximised in the main window.
    if (!maximised_) {
        // Set before showMaximized, so a show event that this causes does not come back here.
        // Later shows leave the size as the user set it, and outside an MDI window the cast gives
        // null and nothing happens.
        maximised_ = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
    }
}

void TfrmManager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The tree keeps two fifths of the page.
    if (splitter_) splitter_->setSizes({width() * 2 / 5, width() * 3 / 5});
}

// A label has no signal for a double click, so buildOrgPage installs this filter on Image1.
// Returning true ends the handling of that click.
bool TfrmManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        openPhoto();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmManager::log(const QString& type, const QString& remark) {
    // The callback is optional; without one the action goes on and leaves no log entry.
    if (ctx_.log) ctx_.log(type, kTitle, remark);
}

// ---- page 1: layout ------------------------------------------------------------------------

void TfrmManager::buildOrgPage(QWidget* page) {
    splitter_ = new QSplitter(page);
    auto* left = new QWidget;
    auto* leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    leftLay->addWidget(new QLabel(QStringLiteral("公司组织结构图："), left));
    tvOrgMan = new QTreeWidget(left);
    tvOrgMan->setHeaderHidden(true);
    tvOrgMan->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLay->addWidget(tvOrgMan);
    splitter_->addWidget(left);

    // Page 0 is the department form and page 1 the staff form. nodeChanged, the keys and openPhoto
    // rely on these numbers, so the two addWidget calls must keep their order.
    notebook = new QStackedWidget;
    splitter_->addWidget(notebook);
    auto* pageLay = new QVBoxLayout(page);
    pageLay->addWidget(splitter_);

    // Department page.
    auto* dept = new QWidget;
    auto* df = new QFormLayout;
    edtOrgID = lineEdit(dept, true);
    edtOrgName = lineEdit(dept);
    edtState = lineEdit(dept);
    moRemark = new QPlainTextEdit(dept);
    edtGrd = lineEdit(dept, true);
    cboxManger = new QComboBox(dept);
    df->addRow(QStringLiteral("编号"), edtOrgID);
    df->addRow(QStringLiteral("名称"), edtOrgName);
    df->addRow(QStringLiteral("所在地"), edtState);
    df->addRow(QStringLiteral("备注"), moRemark);
    df->addRow(QStringLiteral("级别"), edtGrd);
    df->addRow(QStringLiteral("负责人"), cboxManger);
    bitOrgYes = new QPushButton(QStringLiteral("确定(&O)"), dept);
    bitOrgAdd = new QPushButton(QStringLiteral("新加(&A)"), dept);
    bitOrgDel = new QPushButton(QStringLiteral("删除(&D)"), dept);
    bitOrgDel->setEnabled(false);
    auto* drow = new QHBoxLayout;
    drow->addStretch();
    drow->addWidget(bitOrgYes);
    drow->addWidget(bitOrgAdd);
    drow->addWidget(bitOrgDel);
    auto* dlay = new QVBoxLayout(dept);
    dlay->addLayout(df);
    dlay->addLayout(drow);
    dlay->addStretch();
    notebook->addWidget(dept);

    // Staff page.
    auto* staff = new QWidget;
    auto* sg = new QGridLayout;
    edtManID = lineEdit(staff);
    edtManOrg = lineEdit(staff, true);
    edtName = lineEdit(staff);
    seAge = new QSpinBox(staff);
    seAge->setRange(0, 150);
    seAge->setValue(21);
    cbSex = new QComboBox(staff);
    // The index is the stored value, 0 for 男 and 1 for 女, so the order must not change. The same
    // holds for the education list below.
    cbSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    cbLearn = new QComboBox(staff);
    cbLearn->addItems(educationTexts());
    edtCardNo = lineEdit(staff);
    edtAddress = lineEdit(staff);
    edtTel = lineEdit(staff);
    edtInfo = lineEdit(staff);
    edtcode = lineEdit(staff);
    edtJobs = lineEdit(staff);
    cbSalary = new QComboBox(staff);
    // Hidden but still in use: showStaff puts the person's type in it and bitManYesClick reads it
    // back, so the type is carried through a save.
    cbSalary->setVisible(false);
    mmRemark = new QPlainTextEdit(staff);
    mmRemark->setMaximumHeight(60);
    const QList<QPair<QString, QWidget*>> fields = {
        {QStringLiteral("编号"), edtManID},     {QStringLiteral("部门"), edtManOrg},
        {QStringLiteral("姓名"), edtName},      {QStringLiteral("年龄"), seAge},
        {QStringLiteral("性别"), cbSex},        {QStringLiteral("学历"), cbLearn},
        {QStringLiteral("身份证"), edtCardNo},  {QStringLiteral("所在地"), edtAddress},
        {QStringLiteral("联系方式"), edtTel},   {QStringLiteral("重要信息"), edtInfo},
        {QStringLiteral("条码"), edtcode},      {QStringLiteral("职务"), edtJobs},
    };
    // Two label and box pairs go in each row: entry 5 lands in row 2, with its label in column 2
    // and its box in column 3.
    for (int i = 0; i < fields.size(); ++i) {
        sg->addWidget(new QLabel(fields[i].first, staff), i / 2, (i % 2) * 2);
        sg->addWidget(fields[i].second, i / 2, (i % 2) * 2 + 1);
    }
    // The twelve fields above fill rows 0 to 5. A further pair there would need the remark moved
    // down.
    sg->addWidget(new QLabel(QStringLiteral("备注"), staff), 6, 0);
    sg->addWidget(mmRemark, 6, 1, 1, 3);

    auto* pay = new QGroupBox(QStringLiteral("工资＝ 基本工资＋奖金＋岗位津贴"), staff);
    auto* pl = new QHBoxLayout(pay);
    edtBasePay = lineEdit(pay);
    edtPrize = lineEdit(pay);
    edtOtherPay = lineEdit(pay);
    edtTotalPay = lineEdit(pay, true);
    spbAdd = new QPushButton(QStringLiteral("＝"), pay);
    // The casts give the braced list a single element type; with a button among line edits it
    // could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(edtBasePay), static_cast<QWidget*>(edtPrize),
                       static_cast<QWidget*>(edtOtherPay), static_cast<QWidget*>(spbAdd),
                       static_cast<QWidget*>(edtTotalPay)})
        pl->addWidget(w);

    auto* photoBox = new QGroupBox(QStringLiteral("双击添加图片"), staff);
    auto* phl = new QVBoxLayout(photoBox);
    Image1 = new QLabel(photoBox);
    Image1->setFixedSize(120, 150);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->installEventFilter(this);
    spbOpen = new QPushButton(QStringLiteral("导入"), photoBox);
    spbOpen->setToolTip(QStringLiteral("导入图片"));
    spbSave = new QPushButton(QStringLiteral("保存"), photoBox);
    spbSave->setToolTip(QStringLiteral("保存图片"));
    auto* phb = new QHBoxLayout;
    phb->addWidget(spbOpen);
    phb->addWidget(spbSave);
    phl->addWidget(Image1);
    phl->addLayout(phb);

    bitManYes = new QPushButton(QStringLiteral("确定(&W)"), staff);
    bitManAdd = new QPushButton(QStringLiteral("新加(&A)"), staff);
    bitManDel = new QPushButton(QStringLiteral("删除(&D)"), staff);
    bitprint = new QPushButton(QStringLiteral("打印条码"), staff);
    btnLeave = new QPushButton(QStringLiteral("离职"), staff);
    btnTransfer = new QPushButton(QStringLiteral("调动"), staff);
    auto* srow = new QHBoxLayout;
    srow->addStretch();
    for (QPushButton* b : {bitManYes, bitManAdd, bitManDel, bitprint, btnLeave, btnTransfer}) srow->addWidget(b);

    auto* top = new QHBoxLayout;
    top->addLayout(sg, 1);
    top->addWidget(photoBox, 0, Qt::AlignTop);
    auto* slay = new QVBoxLayout(staff);
    slay->addLayout(top);
    slay->addWidget(pay);
    slay->addLayout(srow);
    slay->addStretch();
    notebook->addWidget(staff);

    connect(tvOrgMan, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { nodeChanged(current); });
    connect(tvOrgMan, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* n) { expandNode(n); });
    connect(tvOrgMan, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The node under the pointer becomes current first, because popupMenu and the actions in
        // it go by the current node. A click on the empty area keeps the node selected before.
        if (QTreeWidgetItem* n = tvOrgMan->itemAt(pos)) tvOrgMan->setCurrentItem(n);
        QMenu* menu = popupMenu();
        menu->exec(tvOrgMan->viewport()->mapToGlobal(pos));
        // popupMenu makes a new menu on each call with the window as parent, so without this they
        // would pile up until the window closes.
        menu->deleteLater();
    });
    connect(bitOrgYes, &QPushButton::clicked, this, &TfrmManager::bitOrgYesClick);
    connect(bitOrgAdd, &QPushButton::clicked, this, [this] {
        const QTreeWidgetItem* n = currentNode();
        // In an empty tree there is no node and the flag is false; addDepartment then creates the
        // company before it looks at the flag.
        addDepartment(n && n->data(0, kNodeKind).toInt() == NodeRoot);
    });
    connect(bitOrgDel, &QPushButton::clicked, this, &TfrmManager::deleteDepartment);
    connect(bitManYes, &QPushButton::clicked, this, &TfrmManager::bitManYesClick);
    connect(bitManAdd, &QPushButton::clicked, this, &TfrmManager::bitManAddClick);
    connect(bitManDel, &QPushButton::clicked, this, &TfrmManager::bitManDelClick);
    connect(bitprint, &QPushButton::clicked, this, &TfrmManager::printBadgeClick);
    connect(btnLeave, &QPushButton::clicked, this, &TfrmManager::leaveClick);
    connect(btnTransfer, &QPushButton::clicked, this, &TfrmManager::transferClick);
    connect(spbOpen, &QPushButton::clicked, this, &TfrmManager::openPhoto);
    connect(spbSave, &QPushButton::clicked, this, &TfrmManager::savePhoto);
    connect(spbAdd, &QPushButton::clicked, this, &TfrmManager::sumPay);
    connect(edtOtherPay, &QLineEdit::returnPressed, this, &TfrmManager::sumPay);
    // textEdited comes from typing and not from setText, so the correction below does not call
    // this again. "12+" becomes "12" and the cursor goes to edtPrize.
    connect(edtOtherPay, &QLineEdit::textEdited, this, [this](const QString& text) {
        // "+" typed here moves back to the previous box.
        if (!text.endsWith(QLatin1Char('+'))) return;
        QString t = text;
        t.chop(1);
        edtOtherPay->setText(t);
        edtPrize->setFocus();
    });
}

// Makes the menu for the current node, and the caller disposes of it. All entries are added and
// those that do not fit the kind of node are hidden; with no node at all the department entries
// show, so an empty tree can get its first one.
QMenu* TfrmManager::popupMenu() {
    auto* menu = new QMenu(this);
    const QTreeWidgetItem* n = currentNode();
    const bool staffNode = n && n->data(0, kNodeKind).toInt() == NodeStaff;
    const auto item = [&](const QString& text, bool visible, std::function<void()> fn) {
        QAction* a = menu->addAction(text, this, std::move(fn));
        a->setVisible(visible);
    };
    item(QStringLiteral("新增一个子组织"), !staffNode, [this] { addDepartment(true); });
    item(QStringLiteral("新增一个同级组织"), !staffNode, [this] { addDepartment(false); });
    // Editing needs no dialog: the form already shows the selected node, so the entry moves the
    // cursor to the name.
    item(QStringLiteral("修改组织属性"), !staffNode, [this] { edtOrgName->setFocus(); });
    item(QStringLiteral("删除该组织"), !staffNode, [this] { deleteDepartment(); });
    menu->addSeparator()->setVisible(!staffNode);
    item(QStringLiteral("新增一个员工"), true, [this] { bitManAddClick(); });
    item(QStringLiteral("修改员工属性"), staffNode, [this] { edtName->setFocus(); });
    item(QStringLiteral("删除该员工"), staffNode, [this] { bitManDelClick(); });
    return menu;
}

// ---- page 1: the tree ----------------------------------------------------------------------

void TfrmManager::BuildOrgTree() {
    runAction(this, QStringLiteral("读取组织结构失败！"), [&] {
        filling_ = true;
        buildOrgTree(tvOrgMan, store_.departments());
        filling_ = false;
        treeBuilt_ = true;
        QTreeWidgetItem* root = tvOrgMan->topLevelItem(0);
        // An empty organisation counts as built. The tree stays bare until addDepartment puts in
        // the company.
        if (!root) return;
        root->setExpanded(true);
        // The first department is more useful to start with than the company, which is taken when
        // it has no departments.
        tvOrgMan->setCurrentItem(root->childCount() > 0 ? root->child(0) : root);
        // Called by hand as well, so the form is filled even when setCurrentItem changes nothing
        // and sends no signal.
        nodeChanged(tvOrgMan->currentItem());
    });
}

QTreeWidgetItem* TfrmManager::currentNode() const { return tvOrgMan->currentItem(); }

// The code of the department a node belongs to: a staff node gives its parent's, a department its
// own. Null gives an empty code, as happens for the parent of the company.
QString TfrmManager::departmentOf(QTreeWidgetItem* node) const {
    if (!node) return {};
    if (node->data(0, kNodeKind).toInt() == NodeStaff) node = node->parent();
    return node ? node->data(0, kNodeId).toString() : QString();
}

// Reads the staff of a department into the tree at its first expansion. Later calls return at
// once, so callers may use it freely to make sure the staff are there. A pending department has no
// row yet and is left alone.
void TfrmManager::expandNode(QTreeWidgetItem* node) {
    if (!node || node->data(0, kNodeKind).toInt() == NodeStaff || node->data(0, kNodeLoaded).toBool()) return;
    if (node->data(0, kNodePending).toBool()) return;
    runAction(this, QStringLiteral("读取人员失败！"), [&] {
        // The read comes before the loaded mark, so when it fails the node stays unmarked and the
        // next expansion tries again.
        const QList<StaffRef> staff = store_.workingStaff(node->data(0, kNodeId).toString());
        node->setData(0, kNodeLoaded, true);
        for (const StaffRef& s : staff) {
            auto* item = new QTreeWidgetItem(node, {s.name});
            item->setData(0, kNodeId, s.id);
            item->setData(0, kNodeKind, NodeStaff);
            // A staff node has nothing below it to read.
            item->setData(0, kNodeLoaded, true);
        }
        // Without children the mark goes; a department added later brings it back.
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    });
}

void TfrmManager::dropPendingNode() {
    // A new department or staff member not saved leaves nothing behind.
    QList<QTreeWidgetItem*> pending;
    // The current node is spared: when a new node has just been selected, it is itself pending,
    // and this call comes from that very selection.
    for (QTreeWidgetItemIterator it(tvOrgMan); *it; ++it)
        if ((*it)->data(0, kNodePending).toBool() && *it != tvOrgMan->currentItem()) pending << *it;
    // A pending node has no children, as addDepartment and bitManAddClick refuse to add below one.
    // The list therefore cannot hold a node together with its parent, and no node is deleted
    // twice.
    for (QTreeWidgetItem* n : pending) delete n;
}

// The one way from the tree to the forms. It first removes an unsaved node left behind, then opens
// the page for the kind of node and fills it.
void TfrmManager::nodeChanged(QTreeWidgetItem* current) {
    if (filling_ || !current) return;
    // Deleting nodes can send change signals of its own, which would start this method again while
    // it runs.
    filling_ = true;
    dropPendingNode();
    filling_ = false;
    const QString id = current->data(0, kNodeId).toString();
    const bool pending = current->data(0, kNodePending).toBool();
    if (current->data(0, kNodeKind).toInt() == NodeStaff) {
        notebook->setCurrentIndex(1);
        // A pending person is not in the database, so his form starts from default values in place
        // of a read.
        if (pending)
            showNewStaff(departmentOf(current), id);
        else
            showStaff(id);
    } else {
        notebook->setCurrentIndex(0);
        showDepartment(id);
    }
}

// Selects a department or a person by code. It searches the nodes present first, and these include
// staff just for departments already expanded. False means that the code is unknown or that its
// node could not be brought into the tree.
bool TfrmManager::selectCode(const QString& id) {
    QTreeWidgetItem* n = findOrgNode(tvOrgMan, id);
    if (!n) {
        // A staff member: expand his department (by its code, not his) first.
        std::optional<StaffMember> m;
        if (!runAction(this, QStringLiteral("读取人员失败！"), [&] { m = store_.staff(id); }) || !m) return false;
        QTreeWidgetItem* dept = findOrgNode(tvOrgMan, m->orgId);
        if (!dept) return false;
        dept->setExpanded(true);
        // setExpanded sends no signal for a node that is already open, so the staff are asked for
        // directly too. If the signal did come, this second call finds them loaded.
        expandNode(dept);
        n = findOrgNode(tvOrgMan, id);
    }
    if (!n) return false;
    // All parents are opened, so the selected node can be seen.
    for (QTreeWidgetItem* p = n->parent(); p; p = p->parent()) p->setExpanded(true);
    tvOrgMan->setCurrentItem(n);
    return true;
}

// ---- page 1: departments -------------------------------------------------------------------

void TfrmManager::showDepartment(const QString& id) {
    QTreeWidgetItem* node = currentNode();
    const bool pending = node && node->data(0, kNodePending).toBool();
    runAction(this, QStringLiteral("读取组织失败！"), [&] {
        cboxManger->clear();
        if (pending) {
            // A new department has no row, so its grade is worked out from the parent's: below
            // grade 1 it gets 2, and the company, with no parent, gets 0. The manager list stays
            // empty until the department is saved.
            std::optional<Department> parent;
            if (node->parent()) parent = store_.department(departmentOf(node->parent()));
            edtOrgID->setText(id);
            edtOrgName->setText(node->text(0));
            edtGrd->setText(QString::number(parent ? parent->grade + 1 : 0));
            edtState->clear();
            moRemark->clear();
            return;
        }
        const std::optional<Department> d = store_.department(id);
        if (!d) throw Refusal(org_text::deptGone);
        edtOrgID->setText(d->id);
        edtOrgName->setText(d->name);
        edtGrd->setText(QString::number(d->grade));
        edtState->setText(d->state);
        moRemark->setPlainText(d->remark);
        // The manager list: no one, the manager, then the staff of the subtree.
        cboxManger->addItem(QString(), QString());
        // The present manager is listed even if he is not among the candidates below. Otherwise
        // the box would show no one, and a save for another reason would take him off.
        if (!d->managerId.isEmpty()) {
            cboxManger->addItem(d->managerName + QLatin1Char('(') + d->managerId + QLatin1Char(')'), d->managerId);
            cboxManger->setCurrentIndex(1);
        }
        for (const StaffRef& s : store_.managerCandidates(id))
            if (s.id != d->managerId) cboxManger->addItem(s.name + QLatin1Char('(') + s.id + QLatin1Char(')'), s.id);
    });
}

// Puts a pending department below the current node, or beside it when CHILD is false, and opens
// its form. The database gets the row when bitOrgYesClick confirms it.
void TfrmManager::addDepartment(bool child) {
    QTreeWidgetItem* node = currentNode();
    if (tvOrgMan->topLevelItemCount() == 0) {
        // An empty organisation begins with its company.
        auto* root = new QTreeWidgetItem(tvOrgMan, {QStringLiteral("总公司")});
        root->setData(0, kNodeId, OrgStore::rootCode());
        root->setData(0, kNodeKind, NodeRoot);
        root->setData(0, kNodePending, true);
        // The marks are set before this, because the selection runs nodeChanged at once, and that
        // reads them to fill the form.
        tvOrgMan->setCurrentItem(root);
        edtOrgName->setFocus();
        edtOrgName->selectAll();
        return;
    }
    // Nothing can hang below a person, and an unsaved department must be confirmed before it gets
    // children or siblings.
    if (!node || node->data(0, kNodeKind).toInt() == NodeStaff || node->data(0, kNodePending).toBool()) return;
    if (!child && node->data(0, kNodeKind).toInt() == NodeRoot) {
        Dialogs::warning(this, kCaption, org_text::rootNoSibling);
        return;
    }
    QTreeWidgetItem* parent = child ? node : node->parent();
    // The code is fetched before the node is made, so a failure leaves the tree untouched.
    QString code;
    if (!runChecked(this, QStringLiteral("新增组织失败！"), Dialogs::Kind::Warning,
                    [&] { code = store_.allocateDepartmentCode(parent->data(0, kNodeId).toString()); }))
        return;
    auto* item = new QTreeWidgetItem({QStringLiteral("新部门")});
    // Code, kind and pending mark must be in place before setCurrentItem, which runs nodeChanged
    // at once. Without the pending mark it would look for a row that does not exist.
    item->setData(0, kNodeId, code);
    item->setData(0, kNodeKind, NodeDept);
    item->setData(0, kNodePending, true);
    parent->insertChild(0, item);
    parent->setExpanded(true);
    tvOrgMan->setCurrentItem(item);
    // The focus moves last, after the form has been filled, so that typing replaces the default
    // name.
    edtOrgName->setFocus();
    edtOrgName->selectAll();
}

// Stores the department form. The kind of node and its pending mark choose between the company, a
// new department and a change. If the save is refused, the node keeps its state and the form its
// text, so the user can correct it and confirm again.
void TfrmManager::bitOrgYesClick() {
    QTreeWidgetItem* node = currentNode();
    if (!node || node->data(0, kNodeKind).toInt() == NodeStaff) return;
    const bool pending = node->data(0, kNodePending).toBool();
    Department d;
    d.id = edtOrgID->text();
    d.name = edtOrgName->text().trimmed();
    d.state = edtState->text();
    d.remark = moRemark->toPlainText();
    d.managerId = cboxManger->currentData().toString();
    // Set for a new department alone; a change sends no parent code.
    if (pending) d.parentId = departmentOf(node->parent());
    if (!runChecked(this, QStringLiteral("保存组织失败！"), Dialogs::Kind::Warning, [&] {
            if (pending && node->data(0, kNodeKind).toInt() == NodeRoot)
                store_.addRoot(d.name);
            else if (pending)
                store_.addDepartment(d);
            else
                store_.saveDepartment(d);
        }))
        return;
    if (pending) {
        // From here on nodeChanged no longer drops the node, and its staff may be read. The
        // expansion mark is shown until expandNode has looked and found none.
        node->setData(0, kNodePending, false);
        node->setData(0, kNodeLoaded, false);
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        log(QStringLiteral("新增"), QStringLiteral("新增组织") + d.name);
    } else {
        log(QStringLiteral("修改"), QStringLiteral("组织名称改成") + d.name);
    }
    node->setText(0, d.name);
    // Read again, so the form shows what is stored and the manager list, empty while the node was
    // pending, is filled.
    showDepartment(d.id);
}

// The company is refused first, even an unsaved one. An unsaved department goes without a
// question, as there is nothing in the database to lose.
void TfrmManager::deleteDepartment() {
    QTreeWidgetItem* node = currentNode();
    if (!node || node->data(0, kNodeKind).toInt() == NodeStaff) return;
    if (node->data(0, kNodeKind).toInt() == NodeRoot) {
        Dialogs::warning(this, kCaption, org_text::rootNoDelete);
        return;
    }
    if (node->data(0, kNodePending).toBool()) {
        delete node;
        return;
    }
    if (!Dialogs::question(this, kCaption, QStringLiteral("删除组织将删除此相关的人员与子组织，确认删除吗？"))) return;
    // Kept for the log entry that follows the deletion.
    const QString name = node->text(0);
    if (!runChecked(this, QStringLiteral("删除组织失败！"), Dialogs::Kind::Warning,
                    [&] { store_.deleteDepartment(node->data(0, kNodeId).toString()); }))
        return;
    log(QStringLiteral("删除"), QStringLiteral("删除组织") + name);
    // The database comes first and the node second, so a refusal leaves the tree as it was.
    // Deleting the node takes its whole branch along, and the tree then selects another node.
    delete node;
}

// ---- page 1: staff -------------------------------------------------------------------------

void TfrmManager::showPhoto() {
    QImage img;
    // No photo and bytes that are not a readable picture both end in an empty frame. The picture
    // keeps its proportions within 120 by 150: one of 600 by 600 is shown as 120 by 120.
    if (!shownStaff_.photo.isEmpty() && img.loadFromData(shownStaff_.photo))
        Image1->setPixmap(QPixmap::fromImage(img).scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        Image1->clear();
}

// Fills the staff form from the database and records what was loaded. bitManYesClick later
// compares against nothing on screen but passes these loaded values on to saveStaff.
void TfrmManager::showStaff(const QString& id) {
    runAction(this, QStringLiteral("读取人员失败！"), [&] {
        const std::optional<StaffMember> m = store_.staff(id);
        // Someone who has left is treated like someone deleted. The check comes before the shown
        // state changes, so the earlier record stays whole.
        if (!m || m->left) throw Refusal(org_text::staffGone);
        // The whole record is kept, because the department code and the photo bytes have no box on
        // the form and a save takes them from here.
        shownStaff_ = *m;
        loadedCode_ = m->id;
        loadedBadge_ = m->barcode;
        photoChosen_ = false;
        edtManID->setText(m->id);
        edtManOrg->setText(m->orgName);
        edtName->setText(m->name);
        mmRemark->setPlainText(m->remark);
        seAge->setValue(m->age);
        cbSex->setCurrentIndex(m->sex);
        cbLearn->setCurrentIndex(m->learn);
        edtCardNo->setText(m->cardNo);
        edtAddress->setText(m->address);
        edtTel->setText(m->tel);
        edtInfo->setText(m->zip);
        edtcode->setText(m->barcode);
        edtJobs->setText(m->jobs);
        // Types count from 1 and the list from 0: type 3 selects index 2. Type 0 gives -1, no
        // selection, which a save turns back into 0.
        cbSalary->setCurrentIndex(m->typeId - 1);
        edtBasePay->setText(m->basePay);
        edtPrize->setText(m->prizePay);
        edtOtherPay->setText(m->otherPay);
        edtTotalPay->setText(QString::number(m->totalPay, 'f', 2));
        showPhoto();
    });
}

// Sets the form to the defaults of a new person. The empty loadedCode_ is what marks him as new
// for bitManYesClick, and his department is kept for offerFreshCode.
void TfrmManager::showNewStaff(const QString& dept, const QString& code) {
    shownStaff_ = StaffMember{};
    shownStaff_.id = code;
    shownStaff_.orgId = dept;
    loadedCode_.clear();
    loadedBadge_.clear();
    photoChosen_ = false;
    std::optional<Department> d;
    // The department is read for its name alone; if that fails, the box stays empty and the rest
    // of the form is still set.
    runAction(this, QStringLiteral("读取组织失败！"), [&] { d = store_.department(dept); });
    edtManID->setText(code);
    edtManOrg->setText(d ? d->name : QString());
    edtName->setText(QStringLiteral("新员工"));
    for (QLineEdit* e : {edtCardNo, edtAddress, edtTel, edtInfo, edtcode, edtJobs}) e->clear();
    mmRemark->clear();
    seAge->setValue(21);
    cbSex->setCurrentIndex(0);
    cbLearn->setCurrentIndex(0);
    cbSalary->setCurrentIndex(staffTypes_.isEmpty() ? -1 : 0);
    for (QLineEdit* e : {edtBasePay, edtPrize, edtOtherPay, edtTotalPay}) e->setText(QStringLiteral("0.00"));
    showPhoto();
}

// Adds a pending person to the current department, or beside the current person in his department.
// Another unsaved node must be confirmed or left first.
void TfrmManager::bitManAddClick() {
    QTreeWidgetItem* node = currentNode();
    if (!node || node->data(0, kNodePending).toBool()) return;
    QTreeWidgetItem* dept = node->data(0, kNodeKind).toInt() == NodeStaff ? node->parent() : node;
    if (!dept) return;
    QString code;
    if (!runChecked(this, QStringLiteral("新增人员失败！"), Dialogs::Kind::Warning,
                    [&] { code = store_.allocateStaffCode(dept->data(0, kNodeId).toString()); }))
        return;
    // The stored staff are read before the new node goes in, so the department counts as loaded
    // when it is expanded below.
    expandNode(dept);
    auto* item = new QTreeWidgetItem({QStringLiteral("新员工")});
    item->setData(0, kNodeId, code);
    item->setData(0, kNodeKind, NodeStaff);
    item->setData(0, kNodeLoaded, true);
    item->setData(0, kNodePending, true);
    dept->insertChild(0, item);
    dept->setExpanded(true);
    tvOrgMan->setCurrentItem(item);
    edtName->setFocus();
    edtName->selectAll();
}

// Puts another code in the box after saveStaff has refused the one given. Nothing is saved by
// this; the user has to confirm again. If no code can be had, the old one stays.
void TfrmManager::offerFreshCode() {
    const QString dept = shownStaff_.orgId;
    runChecked(this, QStringLiteral("新增人员编号失败！"), Dialogs::Kind::Warning,
               [&] { edtManID->setText(store_.allocateStaffCode(dept)); });
    edtManID->setFocus();
}

// Stores the staff form, for a new person and a change alike. The form's fields go into a copy,
// and the shown record, the loaded values and the node change when the save has succeeded.
void TfrmManager::bitManYesClick() {
    QTreeWidgetItem* node = currentNode();
    if (!node || node->data(0, kNodeKind).toInt() != NodeStaff) return;
    // Starting from the shown record keeps what has no box, such as the department code and the
    // photo.
    StaffMember m = shownStaff_;
    m.id = edtManID->text().trimmed();
    m.name = edtName->text().trimmed();
    m.remark = mmRemark->toPlainText();
    m.age = seAge->value();
    m.sex = cbSex->currentIndex();
    m.learn = cbLearn->currentIndex();
    m.cardNo = edtCardNo->text();
    m.address = edtAddress->text();
    m.tel = edtTel->text();
    m.zip = edtInfo->text();
    m.barcode = edtcode->text().trimmed();
    m.jobs = edtJobs->text();
    // The reverse of showStaff: index 2 is type 3, and no selection, -1, is type 0.
    m.typeId = cbSalary->currentIndex() + 1;
    m.basePay = edtBasePay->text();
    m.prizePay = edtPrize->text();
    m.otherPay = edtOtherPay->text();
    // Taken now, because loadedCode_ is overwritten below and the log entry still needs to know.
    const bool isNew = loadedCode_.isEmpty();
    const bool saved = runChecked(
        this, QStringLiteral("保存人员失败！"), Dialogs::Kind::Warning,
        [&] { store_.saveStaff(m, loadedCode_, loadedBadge_, photoChosen_, ctx_.today()); },
        [&](const Refusal& r) {
            // The refusal names the field at fault, and the cursor goes to its box.
            switch (r.field()) {
            case FieldCode: offerFreshCode(); break;
            case FieldBadge:
                // A badge that was refused for a reason other than being empty is replaced by the
                // loaded one, which for a new person means an empty box.
                if (r.text() != org_text::badgeEmpty) edtcode->setText(loadedBadge_);
                edtcode->setFocus();
                break;
            case FieldBasePay: edtBasePay->setFocus(); break;
            case FieldPrize: edtPrize->setFocus(); break;
            case FieldOtherPay: edtOtherPay->setFocus(); break;
            case FieldName: edtName->setFocus(); break;
            default: break;
            }
        });
    if (!saved) return;
    // The saved values become the starting point of the next save, so a second press counts as a
    // change and not as another new person.
    shownStaff_ = m;
    loadedCode_ = m.id;
    loadedBadge_ = m.barcode;
    photoChosen_ = false;
    // The code can be edited on the form, so the node must take it over; later actions address the
    // person by the node's code.
    node->setData(0, kNodeId, m.id);
    // While this mark stands, selecting another node would remove the person from the tree.
    node->setData(0, kNodePending, false);
    node->setText(0, m.name);
    edtcode->setText(m.barcode);
    edtTotalPay->setText(QString::number(m.totalPay, 'f', 2));
    log(isNew ? QStringLiteral("新增") : QStringLiteral("修改"),
        (isNew ? QStringLiteral("新增人员") : QStringLiteral("人员名称改成")) + m.name);
}

void TfrmManager::bitManDelClick() {
    QTreeWidgetItem* node = currentNode();
    if (!node || node->data(0, kNodeKind).toInt() != NodeStaff) return;
    if (!Dialogs::question(this, kCaption, QStringLiteral("删除此人员，确认删除吗？"))) return;
    // An unsaved person has no row, so just his node goes. The question above is asked in both
    // cases.
    if (!node->data(0, kNodePending).toBool()) {
        const QString name = node->text(0);
        if (!runChecked(this, QStringLiteral("删除人员失败！"), Dialogs::Kind::Warning,
                        [&] { store_.deleteStaff(node->data(0, kNodeId).toString()); }))
            return;
        log(QStringLiteral("删除"), QStringLiteral("删除人员") + name);
    }
    // Reached after the database has agreed. The tree then moves to another node and the form
    // follows it.
    delete node;
}

// Registers that a person has left. His node goes, because showStaff refuses people who have left;
// they are listed on the last page.
void TfrmManager::leaveClick() {
    QTreeWidgetItem* node = currentNode();
    if (!node || node->data(0, kNodeKind).toInt() != NodeStaff || node->data(0, kNodePending).toBool()) return;
    if (!Dialogs::question(this, kCaption, QStringLiteral("确定此人下岗吗？"))) return;
    if (!runChecked(this, QStringLiteral("离职登记失败！"), Dialogs::Kind::Warning,
                    [&] { store_.leave(node->data(0, kNodeId).toString()); }))
        return;
    log(QStringLiteral("修改"), QStringLiteral("人员离职") + node->text(0));
    delete node;
}

void TfrmManager::transferClick() {
    QTreeWidgetItem* node = currentNode();
    if (!node || node->data(0, kNodeKind).toInt() != NodeStaff || node->data(0, kNodePending).toBool()) return;
    // Copied before the tree is built again, as the person has to be found by it afterwards.
    const QString code = node->data(0, kNodeId).toString();
    QList<OrgNode> depts;
    // Read from the database and not taken from the tree, so departments added elsewhere can be
    // chosen.
    if (!runAction(this, QStringLiteral("读取组织结构失败！"), [&] { depts = store_.departments(); })) return;
    TfrmTreeOrg picker(depts, this);
    if (Dialogs::run(picker) != QDialog::Accepted || picker.chosen().isEmpty()) return;
    if (!runChecked(this, QStringLiteral("部门调动失败！"), Dialogs::Kind::Warning,
                    [&] { store_.transfer(code, picker.chosen()); }))
        return;
    Dialogs::information(this, kCaption, QStringLiteral("部门调动成功！"));
    log(QStringLiteral("修改"), QStringLiteral("人员调动") + node->text(0));
    // The person's old node is not to be used past this point, which is why the log entry comes
    // first. In the new tree selectCode expands his new department and selects him there.
    BuildOrgTree();
    selectCode(code);
}

void TfrmManager::printBadgeClick() {
    // The badge and name are taken from the boxes, so the label shows what is on the form even if
    // it has not been saved.
    const QString badge = edtcode->text().trimmed();
    if (badge.isEmpty()) {
        Dialogs::information(this, QStringLiteral("提示"), QStringLiteral("人员条码不能为空!"));
        return;
    }
    if (edtManID->text().trimmed().isEmpty()) return;
    if (!PrintFlowLabel(badge, edtName->text()))
        Dialogs::critical(this, kCaption, QStringLiteral("打印条码失败！\n") + lastLabelError());
}

// Takes a picture file as the photo of the shown person. The database is not touched until the
// form is confirmed.
void TfrmManager::openPhoto() {
    if (notebook->currentIndex() != 1) return;
    const QString path = choosePicture(this, false);
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    QFile f(path);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    QImage img;
    // Decoding is a test: a file that cannot be opened, is empty or is no picture leaves the
    // present photo in place.
    if (bytes.isEmpty() || !img.loadFromData(bytes)) {
        Dialogs::warning(this, kCaption, QStringLiteral("无法读取图片：") + path);
        return;
    }
    // The bytes of the file are kept as they are, without encoding them again. photoChosen_ tells
    // saveStaff that a photo was picked since the record was loaded.
    shownStaff_.photo = bytes;
    shownStaff_.photoPath = path;
    photoChosen_ = true;
    showPhoto();
}

void TfrmManager::savePhoto() {
    QImage img;
    // Checked before the dialog opens, so the user is not asked for a name when there is no
    // picture to write.
    if (shownStaff_.photo.isEmpty() || !img.loadFromData(shownStaff_.photo)) return;
    const QString path = choosePicture(this, true);
    if (path.isEmpty()) return;
    // Qt picks the format from the ending of the file name, so the picture is encoded anew and
    // need not match the stored bytes.
    if (!img.save(path)) Dialogs::critical(this, kCaption, QStringLiteral("图片保存错误！"));
}

// Shows the total of the pay boxes as typed. The local record is a carrier for payTotal, and the
// shown person is not changed.
void TfrmManager::sumPay() {
    StaffMember m;
    m.basePay = edtBasePay->text();
    m.prizePay = edtPrize->text();
    m.otherPay = edtOtherPay->text();
    int field = 0;
    QString message;
    // Without a total, payTotal gives the message and the field at fault, which gets the cursor;
    // the old total stays in its box.
    const std::optional<double> total = payTotal(m, &field, &message);
    if (!total) {
        Dialogs::warning(this, kCaption, message);
        (field == FieldBasePay ? edtBasePay : field == FieldPrize ? edtPrize : edtOtherPay)->setFocus();
        return;
    }
    // Two decimals, as showStaff writes it: 1500.5 appears as 1500.50.
    edtTotalPay->setText(QString::number(*total, 'f', 2));
}

}  // namespace mes
