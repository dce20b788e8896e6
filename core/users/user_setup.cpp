/*
 * Shows the account list and three modal dialogs opened from it, for an account's details, its
 * rights and its stores. Each handler takes the selected row, copies its Account, runs a dialog
 * filled from that copy, and passes what the dialog collected to UserStore together with the stamp
 * read with the row, so that a row changed elsewhere is refused. The list is then read again,
 * which renews the stamps for the next change. The dialogs never touch the database themselves:
 * rights and stores travel as comma-ended number texts, parsed when a dialog is built and rebuilt
 * after OK.
 */
#include "user_setup.h"

#include "dialog_buttons.h"
#include "dialogs.h"
#include "action.h"
#include "rights_catalogue.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes {
namespace {

const QString kCaption = kSystemCaption;
// Stands in the password box of an account being changed; never the stored text.
const QString kPlaceholder = QStringLiteral("********");

// The account ID sits under this role in column 0 of each row. selected() reads it back to find
// the Account, so the match does not depend on row order or on the shown name.
constexpr int kIdRole = Qt::UserRole;

}  // namespace

// ---- TFrmUserSetup_Edt ----------------------------------------------------------------------

TFrmUserSetup_Edt::TFrmUserSetup_Edt(Mode mode, QWidget* parent) : QDialog(parent), mode_(mode) {
    // Default title; the callers in this file replace it before they show the dialog.
    setWindowTitle(QStringLiteral("新建帐号"));
    edtAcct = new QLineEdit(this);
    passwordBox = new QLineEdit(this);
    passwordBox->setEchoMode(QLineEdit::Password);
    edtRemark = new QLineEdit(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("帐号："), edtAcct);
    form->addRow(QStringLiteral("密码："), passwordBox);
    form->addRow(QStringLiteral("说明："), edtRemark);
    const DialogButtons b = layOutWithButtons(
        this, form, QStringLiteral("确定"),
        [this] {
            // Without a save function OK simply closes. With one, a false result leaves the dialog
            // open with the input intact, so the user can correct it and press OK again.
            if (!save_ || save_()) accept();
        },
        QStringLiteral("取消"));
    btnOk = b.ok;
    btnCancel = b.close;
    btnOk->setDefault(true);
    // textEdited fires for typing only, not for setText, so filling in the placeholder does not
    // count as an edit.
    connect(passwordBox, &QLineEdit::textEdited, this, [this] { passwordEdited_ = true; });
    // A new account has no stored password to keep, so whatever the box holds counts as entered,
    // even when it is empty.
    if (mode_ == Mode::New) passwordEdited_ = true;
}

// Loads an existing account into the boxes. The placeholder shows that a password exists; an empty
// box shows that there is none. The edited flag is cleared last, so an untouched box leaves the
// stored password alone.
void TFrmUserSetup_Edt::fill(const Account& a) {
    edtAcct->setText(a.acct);
    edtRemark->setText(a.remark);
    passwordBox->setText(a.hasPassword ? kPlaceholder : QString());
    passwordEdited_ = false;
}

QString TFrmUserSetup_Edt::account() const { return edtAcct->text().trimmed(); }
// Returned untrimmed, unlike name and remark: the store decides with trimPassword whether it
// counts as empty. In change mode this may be the placeholder, so ask passwordEdited() first.
QString TFrmUserSetup_Edt::password() const { return passwordBox->text(); }
QString TFrmUserSetup_Edt::remark() const { return edtRemark->text().trimmed(); }

// ---- TFrmUserSetup_Detail -------------------------------------------------------------------

TFrmUserSetup_Detail::TFrmUserSetup_Detail(const QString& rightsText, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("权限分配"));
    // The held rights as separate numbers, so a box is compared with whole numbers: holding 1001
    // does not tick the box of 100.
    const QStringList held = rightNumbers(rightsText);
    pages = new QTabWidget(this);
    pages->setUsesScrollButtons(true);
    for (const QString& page : rightPages()) {
        // Created without a parent because setWidget below hands it to the scroll area, which
        // addTab in turn hands to the tab widget. The boxes are destroyed with them, and boxes_
        // only refers to them.
        auto* inner = new QWidget;
        auto* grid = new QGridLayout(inner);
        int n = 0;
        for (const RightBox& r : rightBoxes()) {
            // The catalogue is one flat list, so each page walks it whole and picks its own boxes.
            // n counts only the boxes placed on this page.
            if (r.page != page) continue;
            auto* box = new QCheckBox(QStringLiteral("%1 [%2]").arg(r.caption, r.number), inner);
            // The number is kept as a property because the caption is only for display;
            // checkedNumbers() and box() identify a box by it.
            box->setProperty("number", r.number);
            box->setChecked(held.contains(r.number));
            if (r.rarelyUsed) box->setToolTip(QStringLiteral("此功能不在显示的菜单中"));
            // Three boxes to a row, filled from left to right: the eighth box of a page has n = 7
            // and lands in row 2, column 1.
            grid->addWidget(box, n / 3, n % 3);
            boxes_.push_back(box);
            ++n;
        }
        // Gives spare height to an empty row below the boxes, so they stay together at the top.
        // With 7 boxes, rows 0 to 2 are used and row 3 stretches; with 6, rows 0 and 1 are used
        // and it is again row 3.
        grid->setRowStretch(n / 3 + 1, 1);
        auto* scroll = new QScrollArea;
        scroll->setWidget(inner);
        scroll->setWidgetResizable(true);
        pages->addTab(scroll, page);
    }
    // Must follow the loop, since the index refers to tabs already added. It matches the page
    // because tabs are added in rightPages() order.
    pages->setCurrentIndex(rightPages().indexOf(firstRightPage()));

    selectAllButton = new QPushButton(QStringLiteral("全选"), this);
    clearAllButton = new QPushButton(QStringLiteral("全清"), this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnOK->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(selectAllButton);
    row->addWidget(clearAllButton);
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(pages);
    lay->addLayout(row);
    connect(selectAllButton, &QPushButton::clicked, this, &TFrmUserSetup_Detail::selectAllOnPage);
    connect(clearAllButton, &QPushButton::clicked, this, &TFrmUserSetup_Detail::clearAllOnPage);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 420);
}

// Collects the ticked numbers from every page, not just the one on view, in the order the boxes
// were created. Rights without a box are absent here; buildRightsText adds them from the old text.
QStringList TFrmUserSetup_Detail::checkedNumbers() const {
    QStringList out;
    for (QCheckBox* b : boxes_)
        if (b->isChecked()) out.push_back(b->property("number").toString());
    return out;
}

// Gives the box of a right number, or nullptr when no box carries it, so callers must test the
// result.
QCheckBox* TFrmUserSetup_Detail::box(const QString& number) const {
    for (QCheckBox* b : boxes_)
        if (b->property("number").toString() == number) return b;
    return nullptr;
}

// Ticks or clears the boxes of the page on view and leaves the other pages as they are. The tab's
// widget is the scroll area, and the boxes lie deeper inside it, hence isAncestorOf instead of a
// comparison with the direct parent.
void TFrmUserSetup_Detail::setPage(bool checked) {
    QWidget* page = pages->currentWidget();
    for (QCheckBox* b : boxes_)
        if (page && page->isAncestorOf(b)) b->setChecked(checked);
}

void TFrmUserSetup_Detail::selectAllOnPage() { setPage(true); }
void TFrmUserSetup_Detail::clearAllOnPage() { setPage(false); }

// ---- TfrmsetPlace ---------------------------------------------------------------------------

TfrmsetPlace::TfrmsetPlace(const QList<Place>& places, const QString& placeIdText, QWidget* parent)
    : QDialog(parent), places_(places) {
    setWindowTitle(QStringLiteral("仓库授权"));
    const QList<qint64> held = idListNumbers(placeIdText);
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    // One box is added for each store in the same order, so boxes_[i] belongs to places_[i].
    // placeIdText() relies on this pairing; skipping or sorting on one side only would save the
    // wrong stores.
    for (const Place& p : places_) {
        auto* box = new QCheckBox(p.name, inner);
        // Names the box after its store, for example Check7 for ID 7, so it can be found by ID.
        box->setObjectName(QStringLiteral("Check%1").arg(p.id));
        box->setChecked(held.contains(p.id));
        col->addWidget(box);
        boxes_.push_back(box);
    }
    col->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    auto* lay = new QVBoxLayout;
    lay->addWidget(scroll);
    layOutWithButtons(this, lay, QStringLiteral("确定"), [this] { accept(); }, QStringLiteral("取消"));
    resize(260, 360);
}

// Builds the text from the ticked boxes alone: stores 3 and 7 ticked give "3,7,", and none ticked
// gives an empty text. Unlike the rights text, nothing is carried over from the old value.
QString TfrmsetPlace::placeIdText() const {
    QList<qint64> ids;
    for (int i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->isChecked()) ids.push_back(places_[i].id);
    return buildIdList(ids);
}

// ---- TfrmUserSetup --------------------------------------------------------------------------

TfrmUserSetup::TfrmUserSetup(db::Database& db, qint64 currentId, QWidget* parent)
    : QDialog(parent), store_(db, currentId) {
    setWindowTitle(QStringLiteral("用户管理"));
    TreeUser = new QTreeWidget(this);
    TreeUser->setColumnCount(2);
    TreeUser->setHeaderLabels({QStringLiteral("帐号"), QStringLiteral("说明")});
    TreeUser->setRootIsDecorated(false);
    TreeUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeUser->setToolTip(QStringLiteral("双击设置帐号权限！"));
    TreeUser->header()->resizeSection(0, 160);
    // The selected row: bold black on a light background.
    TreeUser->setStyleSheet(QStringLiteral("QTreeWidget::item:selected { background: rgb(225, 227, 190); color: black; }"));

    btnAppend = new QPushButton(QStringLiteral("新建"), this);
    btnDel = new QPushButton(QStringLiteral("删除"), this);
    btnModify = new QPushButton(QStringLiteral("修改"), this);
    btnLedIn = new QPushButton(QStringLiteral("导入"), this);
    btnGrant = new QPushButton(QStringLiteral("授权"), this);
    btnStores = new QPushButton(QStringLiteral("仓库授权"), this);
    btnCancel = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QVBoxLayout;
    // The order in this list is the order of the buttons from top to bottom; the stretch after it
    // pushes the close button to the lower edge.
    for (QPushButton* b : {btnAppend, btnDel, btnModify, btnLedIn, btnGrant, btnStores}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(TreeUser, 1);
    lay->addLayout(buttons);

    connect(btnAppend, &QPushButton::clicked, this, &TfrmUserSetup::btnAppendClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmUserSetup::btnDelClick);
    connect(btnModify, &QPushButton::clicked, this, &TfrmUserSetup::btnModifyClick);
    connect(btnLedIn, &QPushButton::clicked, this, &TfrmUserSetup::btnLedInClick);
    connect(btnGrant, &QPushButton::clicked, this, &TfrmUserSetup::btnGrantClick);
    connect(btnStores, &QPushButton::clicked, this, &TfrmUserSetup::grantStoresClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The lambda drops the signal's arguments; btnGrantClick works on the current row, as it does
    // for the button.
    connect(TreeUser, &QTreeWidget::itemDoubleClicked, this, [this] { btnGrantClick(); });
    connect(TreeUser, &QTreeWidget::currentItemChanged, this, [this] { showBold(); });
    resize(520, 400);
    // Comes last because it needs the finished tree, and the connection to showBold() must exist
    // before a row can become current.
    reload();
}

// Replaces accounts_ and rebuilds the rows, then selects the account that was selected before, by
// name. Pointers obtained from selected() are invalid afterwards, which is why the handlers work
// on copies.
bool TfrmUserSetup::reload() {
    // Taken as a copy before anything changes, since the Account it comes from goes away with the
    // old list.
    const QString keep = selected() ? selected()->acct : QString();
    return runAction(this, QStringLiteral("读取帐号失败！"), [&] {
        // Read before the tree is cleared: if the query throws, the old list and the old rows both
        // stay and still match.
        accounts_ = store_.accounts();
        TreeUser->clear();
        for (const Account& a : accounts_) {
            auto* item = new QTreeWidgetItem(TreeUser, {a.acct, a.remark});
            item->setData(0, kIdRole, a.id);
        }
        if (!keep.isEmpty()) selectAccount(keep);
    });
}

// Goes from the current row through its stored ID to the entry in accounts_. The pointer refers
// into that list and holds only until the next reload().
const Account* TfrmUserSetup::selected() const {
    const QTreeWidgetItem* item = TreeUser ? TreeUser->currentItem() : nullptr;
    if (!item) return nullptr;
    const qint64 id = item->data(0, kIdRole).toLongLong();
    for (const Account& a : accounts_)
        if (a.id == id) return &a;
    return nullptr;
}

// Finds a row by name without regard to case, as the store compares names, and makes it current,
// which also triggers showBold(). When no row matches, it returns false and leaves the selection
// as it is.
bool TfrmUserSetup::selectAccount(const QString& acct) {
    for (int i = 0; i < TreeUser->topLevelItemCount(); ++i)
        if (TreeUser->topLevelItem(i)->text(0).compare(acct, Qt::CaseInsensitive) == 0) {
            TreeUser->setCurrentItem(TreeUser->topLevelItem(i));
            return true;
        }
    return false;
}

// Sets the font of each row anew, so the row that was current before loses its bold type. Both
// columns take the font of column 0.
void TfrmUserSetup::showBold() {
    for (int i = 0; i < TreeUser->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = TreeUser->topLevelItem(i);
        QFont f = item->font(0);
        f.setBold(item == TreeUser->currentItem());
        item->setFont(0, f);
        item->setFont(1, f);
    }
}

void TfrmUserSetup::btnAppendClick() {
    TFrmUserSetup_Edt dlg(TFrmUserSetup_Edt::Mode::New, this);
    dlg.setWindowTitle(QStringLiteral("新增用户"));
    // Runs while the dialog is still open. A refusal such as a name already taken puts the focus
    // back in the name box, and the dialog closes only when runChecked returns true.
    dlg.setSave([&] {
        return runChecked(&dlg, QStringLiteral("新增帐号失败！"), Dialogs::Kind::Information,
                          [&] { store_.create(dlg.account(), dlg.password(), dlg.remark()); },
                          [&](const Refusal&) { dlg.edtAcct->setFocus(); });
    });
    if (Dialogs::run(dlg) != QDialog::Accepted) return;
    reload();
    // reload() has restored the earlier selection; this moves it to the new account. The dialog
    // object still exists here, and account() is trimmed just as the store trims the name it
    // saves.
    selectAccount(dlg.account());
    TreeUser->setFocus();
}

void TfrmUserSetup::btnModifyClick() {
    const Account* a = selected();
    if (!a) return;
    // A copy, because reload() below replaces the list the pointer refers to. It also keeps the ID
    // and stamp as they were when the dialog opened.
    const Account account = *a;
    TFrmUserSetup_Edt dlg(TFrmUserSetup_Edt::Mode::Change, this);
    dlg.setWindowTitle(QStringLiteral("修改用户  ") + account.acct);
    dlg.fill(account);
    dlg.setSave([&] {
        return runChecked(&dlg, QStringLiteral("修改帐号失败！"), Dialogs::Kind::Information, [&] {
            // An unedited box yields nullopt, which leaves the stored password untouched. Without
            // this test the placeholder itself would be saved as the new password.
            const std::optional<QString> pwd =
                dlg.passwordEdited() ? std::optional<QString>(dlg.password()) : std::nullopt;
            store_.change(account.id, dlg.account(), pwd, dlg.remark(), account.stamp);
        });
    });
    const bool saved = Dialogs::run(dlg) == QDialog::Accepted;
    // Read again either way: a change refused as made elsewhere is chosen anew.
    reload();
    if (!saved) return;
    // Needed after a rename: reload() looked for the old name and no longer finds it.
    selectAccount(dlg.account());
}

void TfrmUserSetup::btnDelClick() {
    const Account* a = selected();
    if (!a) return;
    const Account account = *a;
    // The store refuses Admin and oneself; ask only about what may go.
    if (isAdminAccount(account.acct)) {
        Dialogs::information(this, QStringLiteral("提示"), user_text::adminNoDelete);
        return;
    }
    if (!Dialogs::question(this, kCaption, QStringLiteral("确定要删除帐号“%1”吗？").arg(account.acct))) return;
    // The logged-in account passes the test above and is refused only here, by the store, after
    // the question. The list is read again whether or not the deletion went through.
    runChecked(this, QStringLiteral("删除帐号失败！"), Dialogs::Kind::Information, [&] { store_.remove(account.id); });
    reload();
}

void TfrmUserSetup::btnLedInClick() {
    int made = 0;
    // A failed import leaves the list as it is and skips the message with the count.
    if (!runChecked(this, QStringLiteral("导入帐号失败！"), Dialogs::Kind::Information,
                    [&] { made = store_.importStaff(); }))
        return;
    reload();
    Dialogs::information(this, kCaption, user_text::imported.arg(made));
}

void TfrmUserSetup::btnGrantClick() {
    const Account* a = selected();
    if (!a) return;
    const Account account = *a;
    TFrmUserSetup_Detail dlg(account.qx, this);
    dlg.setWindowTitle(QStringLiteral("用户：") + account.acct + QStringLiteral(" 的权限设置"));
    if (Dialogs::run(dlg) != QDialog::Accepted) return;
    // The old text is passed along so that rights without a box survive. If 900 had no box, old
    // text "5,900," with 5 cleared and 7 ticked would become "7,900,".
    const QString qx = buildRightsText(dlg.checkedNumbers(), account.qx);
    // The stamp dates from before the dialog opened, so a change saved on another PC while it was
    // open is refused instead of overwritten.
    runChecked(this, QStringLiteral("保存权限失败！"), Dialogs::Kind::Information,
               [&] { store_.setRights(account.id, qx, account.stamp); });
    reload();
}

void TfrmUserSetup::grantStoresClick() {
    const Account* a = selected();
    if (!a) return;
    const Account account = *a;
    QList<Place> places;
    // The stores are read afresh each time, before the dialog is built; if that fails, no dialog
    // appears.
    if (!runAction(this, QStringLiteral("读取仓库失败！"), [&] { places = store_.places(); })) return;
    TfrmsetPlace dlg(places, account.placeId, this);
    dlg.setWindowTitle(QStringLiteral("用户：") + account.acct + QStringLiteral(" 受仓库权限"));
    if (Dialogs::run(dlg) != QDialog::Accepted) return;
    const QString ids = dlg.placeIdText();
    runChecked(this, QStringLiteral("保存仓库权限失败！"), Dialogs::Kind::Information,
               [&] { store_.setStores(account.id, ids, account.stamp); });
    reload();
}

}  // namespace mes
