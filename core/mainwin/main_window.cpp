/*
 * Builds the MDI main window from a command table and runs the command the user picks. The
 * constructor makes the menus, bars, status labels and a stopped clock timer; FormCreate, called
 * afterwards, logs in, applies the rights, reads the station file and starts the clock if the
 * server's time is valid. Menu items, buttons and the number box all end in trigger, which checks
 * rights and availability before act carries the command out. A command's index in the table ties
 * these parts together: the action vectors, the rights and the connected lambdas share it, so the
 * table's order must not change while the window lives.
 */
#include "main_window.h"
#include "wait_cursor.h"

#include "action.h"
#include "db_error.h"
#include "dialogs.h"
#include "dm_public.h"
#include "session.h"
#include "station_file.h"
#include "task_table.h"
#include "window_catalogue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace mes {
namespace {

// Returns a reference so that the constructor and destructor can assign through it. The static
// sits inside the function, so it is initialised on first use, whatever order the source files'
// globals are set up in.
TfrmMain*& mainPointer() {
    static TfrmMain* p = nullptr;
    return p;
}

const QString kCaption = kSystemCaption;


}  // namespace

TfrmMain* frmMain() { return mainPointer(); }

// The order of the steps matters: the registry needs the MDI area, the builders write into vectors
// that must already have their size, and the placed commands go onto a bar that buildToolBar
// makes.
TfrmMain::TfrmMain(TdmPublic& dm, QWidget* parent)
    : QMainWindow(parent), dm_(dm), table_(CommandTable::standard()) {
    mainPointer() = this;
    setWindowTitle(QGuiApplication::applicationDisplayName());
    mdi_ = new QMdiArea(this);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    registry_ = new WindowRegistry(mdi_, this);
    // One slot for each command, all nullptr at first. A command without a menu item or button
    // keeps its nullptr, so readers of these vectors have to test for it.
    menuActions_.resize(table_.size());
    barActions_.resize(table_.size());
    buildMenus();
    buildToolBar();
    buildNumberBar();
    buildStatusBar();
    clockTimer_ = new QTimer(this);
    // One tick a second. The timer stays stopped until FormCreate has a server time to show.
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, [this] { tick(); });
    loadPlacedCommands();
}

TfrmMain::~TfrmMain() {
    // The pointer is cleared only if it still names this window; a main window made later has put
    // itself there and stays registered.
    if (mainPointer() == this) mainPointer() = nullptr;
}

// ---- building the window from the command table ------------------------------------------

QAction* TfrmMain::makeAction(int index, QObject* parent) {
    const Command& c = table_.at(index);
    auto* a = new QAction(c.caption, parent);
    a->setEnabled(available(c));
    // The lambda keeps the index and not the command, so a click takes the same checked path as a
    // call of trigger from code. The enabled state set above is only a snapshot, which
    // updateCommandStates refreshes.
    connect(a, &QAction::triggered, this, [this, index] { trigger(index); });
    return a;
}

void TfrmMain::buildMenus() {
    // Keyed by the whole path and not by the caption, so submenus with the same caption under
    // different parents stay apart. A path of A, B, C is looked up as "A", then "A/B", then
    // "A/B/C", and each missing level is added to the menu found before it.
    QHash<QString, QMenu*> menus;
    for (const QString& top : table_.menus()) {
        QMenu* m = menuBar()->addMenu(top);
        menus.insert(top, m);
        // The table has to hold a top menu with exactly this text, mnemonic included, because the
        // code after the loop uses windowMenu_ unconditionally.
        if (top == QStringLiteral("窗口管理(&W)")) windowMenu_ = m;
    }
    for (int i = 0; i < table_.size(); ++i) {
        const Command& c = table_.at(i);
        if (c.menuPath.isEmpty() || c.placement != Placement::Shown) continue;
        QMenu* menu = menus.value(c.menuPath.first());
        QString path = c.menuPath.first();
        for (int level = 1; level < c.menuPath.size(); ++level) {
            path += QLatin1Char('/') + c.menuPath.at(level);
            QMenu* sub = menus.value(path);
            if (!sub) {
                sub = menu->addMenu(c.menuPath.at(level));
                menus.insert(path, sub);
            }
            menu = sub;
        }
        QAction* a = makeAction(i, menu);
        menu->addAction(a);
        menuActions_[i] = a;
    }
    windowMenu_->addSeparator();
    // The separator marks the end of the fixed items. Whatever follows it belongs to
    // rebuildWindowList and is deleted the next time the menu opens, so fixed items must be added
    // before it.
    windowListStart_ = windowMenu_->actions().last();
    connect(windowMenu_, &QMenu::aboutToShow, this, [this] { rebuildWindowList(); });
}

void TfrmMain::buildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("LargeButtons"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);
    // The bar shows its buttons in the order of the original bar; the table
    // keeps 生产排班 first for the number box's look-up.
    static const QStringList order{
        QStringLiteral("生产排产"), QStringLiteral("生产上料"), QStringLiteral("生产排班"),
        QStringLiteral("打印条码"), QStringLiteral("在制品查询"), QStringLiteral("随工单查询"),
        QStringLiteral("生产维修"), QStringLiteral("采购入库"), QStringLiteral("销售出库"),
        QStringLiteral("质量追溯"), QStringLiteral("销售追溯"), QStringLiteral("退出")};
    // The outer loop sets the order of the buttons, the inner one finds the command. A caption
    // with no tool-bar command in the table is passed over silently, and the first of several
    // matches wins.
    for (const QString& caption : order) {
        for (int i = 0; i < table_.size(); ++i) {
            if (!table_.at(i).toolBar || table_.at(i).caption != caption) continue;
            QAction* a = makeAction(i, bar);
            bar->addAction(a);
            barActions_[i] = a;
            break;
        }
    }
    customBar_ = addToolBar(QStringLiteral("自定义"));
    customBar_->setObjectName(QStringLiteral("CustomButtons"));
    customBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Stays hidden while it is empty; placeCommand shows it once a command stands on it.
    customBar_->hide();
}

void TfrmMain::buildNumberBar() {
    addToolBarBreak();
    QToolBar* bar = addToolBar(QStringLiteral("功能编号"));
    bar->setObjectName(QStringLiteral("NumberBar"));
    bar->setMovable(false);
    bar->addWidget(new QLabel(QStringLiteral("功能编号:"), bar));
    functionNumberBox_ = new QLineEdit(bar);
    functionNumberBox_->setFixedWidth(200);
    functionNumberBox_->setToolTip(QStringLiteral("请输入功能模块编号"));
    bar->addWidget(functionNumberBox_);
    functionNumberButton_ = new QPushButton(QStringLiteral("确认"), bar);
    bar->addWidget(functionNumberButton_);
    noRightLabel_ = new QLabel(QStringLiteral("您无此权限！"), bar);
    noRightLabel_->setStyleSheet(QStringLiteral("color: red"));
    // The action returned by addWidget is kept because a widget on a QToolBar is shown and hidden
    // through its action, not through its own setVisible.
    noRightAction_ = bar->addWidget(noRightLabel_);
    noRightAction_->setVisible(false);
    // Enter clicks the button, so both ways of confirming run the same handler.
    connect(functionNumberBox_, &QLineEdit::returnPressed, functionNumberButton_, &QPushButton::click);
    connect(functionNumberButton_, &QPushButton::clicked, this, [this] { runAction(this, QString(), [this] { openFunctionNumber(); }); });
}

void TfrmMain::buildStatusBar() {
    QStatusBar* s = statusBar();
    statusUser_ = new QLabel(QStringLiteral("主机地址:(未登陆)"), s);
    dateBox_ = new QDateEdit(QDate::currentDate(), s);
    dateBox_->setReadOnly(true);
    dateBox_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    dateBox_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    clockLabel_ = new QLabel(s);
    auto* progress = new QLabel(s);
    lineLabel_ = new QLabel(s);
    stationLabel_ = new QLabel(s);
    statusText_ = new QLabel(s);
    s->addWidget(statusUser_);
    s->addWidget(dateBox_);
    s->addWidget(clockLabel_);
    s->addWidget(progress);
    s->addWidget(new QLabel(QStringLiteral("流水线:"), s));
    s->addWidget(lineLabel_);
    s->addWidget(new QLabel(QStringLiteral(" 工位:"), s));
    s->addWidget(stationLabel_);
    // The stretch factor of 1 gives this label the width that the other labels leave over.
    s->addWidget(statusText_, 1);
}

void TfrmMain::rebuildWindowList() {
    // A copy of the list, so removing actions from the menu does not shift the indexes being
    // walked. With the separator at 4 and seven actions in all, 5 and 6 are deleted.
    const QList<QAction*> all = windowMenu_->actions();
    const int start = static_cast<int>(all.indexOf(windowListStart_));
    for (int i = start + 1; i < all.size(); ++i) {
        windowMenu_->removeAction(all.at(i));
        delete all.at(i);
    }
    QMdiSubWindow* current = mdi_->activeSubWindow();
    for (const WindowRegistry::Entry& e : registry_->entries()) {
        if (!e.window) continue;
        QAction* a = windowMenu_->addAction(e.caption);
        a->setCheckable(true);
        a->setChecked(e.window == current);
        // The list can outlive a window: the guarded pointer turns null when the window is
        // destroyed, and the click then does nothing.
        QPointer<QMdiSubWindow> w = e.window;
        connect(a, &QAction::triggered, this, [this, w] {
            if (w) registry_->bringToFront(w);
        });
    }
}

// value() gives nullptr for an index outside the vector as well as for a command without a menu
// item; barAction does the same.
QAction* TfrmMain::menuAction(int index) const { return menuActions_.value(index); }
QAction* TfrmMain::barAction(int index) const { return barActions_.value(index); }

// ---- creation ---------------------------------------------------------------------------------

void TfrmMain::updateCommandStates() {
    for (int i = 0; i < table_.size(); ++i) {
        const bool on = available(table_.at(i));
        if (menuActions_[i]) menuActions_[i]->setEnabled(on);
        if (barActions_[i]) barActions_[i]->setEnabled(on);
        // placedActions_ holds only the commands on the custom bar; value() gives nullptr for the
        // others without inserting them.
        if (QAction* placed = placedActions_.value(i)) placed->setEnabled(on);
    }
}

bool TfrmMain::FormCreate() {
    updateCommandStates();
    MainWindowHooks& hooks = mainWindowHooks();
    // A missing login hook counts as a cancelled login, so the hooks must be set before FormCreate
    // runs.
    if (!hooks.login || !hooks.login(dm_, this)) return false;  // a cancelled login ends here
    Session& s = session();
    // The start-up's reads leave their default (no rights, no names, no
    // shift row) when they fail; the failure goes to the trace.
    UserRights rights;
    runTraced(QStringLiteral("用户权限"), [&] { rights = readUserRights(dm_.database(), s.CurUserID); });
    ApplyRights(rights.qx, s.CurUser);
    LoadStationConfig();
    dm_.LogOperation(QStringLiteral("登录"), windowTitle(), QString());
    const QDateTime now = dm_.GetServerTime();
    // Without a valid server time the clock label stays empty, the timer never starts and the date
    // box keeps the PC's date that ApplyRights has just put there.
    const bool clock = now.isValid();
    if (clock) {
        s.setServerTime(now);
        dateBox_->setDate(s.ServerTime().date());
        // Fills the label at once; the timer's first timeout comes a second later.
        tick();
        clockTimer_->start();
    }
    // The shift record needs the server's date and this PC's line: without
    // them it would date a row 1899 or write it for line 0.
    const StationFile station = readStationFile(stationFilePath(dm_.home()));
    // ok() is asked here, whereas LoadStationConfig takes over the values of any file that is
    // found(). The line and station numbers written are the ones that call put into the session,
    // so it has to run first.
    if (s.ShiftRecordOn && clock && station.ok())
        runTraced(QStringLiteral("班次记录"), [&] {
            RecordShiftLogin(dm_.database(), s.ServerTime().date(), s.CurLineID, s.CurStationID, s.CurUser);
        });
    // If this hook is not set, noticeBoard_ stays null and the notice board command does nothing.
    if (hooks.createNoticeBoard) noticeBoard_ = hooks.createNoticeBoard(*this);
    return true;
}

void TfrmMain::ApplyRights(const QString& rightsText, const QString& account) {
    statusUser_->setText(QStringLiteral("业务员 － ") + account);
    dateBox_->setDate(QDate::currentDate());
    // Rights are worked out against the command table, since trigger later asks for them by
    // command index.
    rights_.apply(rightsText, table_);
}

void TfrmMain::ReloadRights() {
    runAction(this, QStringLiteral("权限无法读取"), [this] {
        const UserRights r = readUserRights(dm_.database(), session().CurUserID);
        // When the user's record is not found, the rights and the name already in force stay as
        // they are.
        if (r.found) ApplyRights(r.qx, r.account);
    });
}

void TfrmMain::LoadStationConfig() {
    Session& s = session();
    const StationFile f = readStationFile(stationFilePath(dm_.home()));
    if (!f.found()) {
        Dialogs::warning(this, QStringLiteral("错误"), QStringLiteral("配置文件inifile.txt不存在！"));
    } else {
        // Only a file that was found changes the session and the title; without one the warning is
        // shown and the session's line and station keep their earlier values.
        s.CurLineID = f.lineId;
        s.CurStationID = f.stationId;
        s.StationText = f.statusText;
        statusText_->setText(f.statusText);
        setWindowTitle(f.caption);
        runTraced(QStringLiteral("流水线和工位名称"), [&] {
            const StationNames names = lookUpStationNames(dm_.database(), s.CurLineID, s.CurStationID);
            // An empty name leaves the label's text alone, so a number unknown to the database
            // does not blank it.
            if (!names.lineName.isEmpty()) lineLabel_->setText(names.lineName);
            if (!names.stationName.isEmpty()) stationLabel_->setText(names.stationName);
        });
    }
    // Set to zero first, so a count that fails leaves 0 and not the number from an earlier load.
    // This runs with or without a station file.
    s.LineCount = 0;
    runTraced(QStringLiteral("流水线数"), [&] { s.LineCount = countLines(dm_.database()); });
}

// Keeps no count of seconds of its own; each call shows what the session's ServerTime returns, so
// setServerTime must come before the first tick.
void TfrmMain::tick() { clockLabel_->setText(session().ServerTime().toString(QStringLiteral("hh:mm:ss"))); }

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    functionNumberBox_->setFocus();
}

// ---- commands ------------------------------------------------------------------------------

bool TfrmMain::available(const Command& c) const {
    // Decides whether a command can run at all, apart from the user's rights. act relies on a true
    // result and uses the factory or hook without a null check, so a new action that needs one has
    // to be tested here too.
    switch (c.action) {
    case CommandAction::None:
    case CommandAction::RebuildTaskTable:
    case CommandAction::Arrange:
    case CommandAction::CloseMain:
        return true;
    case CommandAction::SystemFunction:
        // Of the system functions only tag 3 opens a registered window. Tags 1 and 2, backup and
        // restore, are part of this class and are available without a factory.
        return c.tag != 3 || windowFactory(c.window);
    case CommandAction::NoticeBoard:
        return static_cast<bool>(mainWindowHooks().showNoticeBoard);
    case CommandAction::ErpImport:
        return static_cast<bool>(mainWindowHooks().erpImport);
    default: {
        const WindowFactory* f = windowFactory(c.window);
        // A factory without hasKind accepts each argument; one with it can refuse single kinds,
        // which disables just those commands.
        return f && (!f->hasKind || f->hasKind(c.arg));
    }
    }
}

void TfrmMain::hasNoPower() {
    Dialogs::warning(this, kCaption, QStringLiteral("您没有被授权使用该功能！"));
}

void TfrmMain::trigger(int index) {
    if (index < 0 || index >= table_.size()) return;
    const Command& c = table_.at(index);
    // Rights come before availability, so a user without the right gets the message even when the
    // command could not run anyway.
    if (rights_.revoked(index)) {
        hasNoPower();
        return;
    }
    if (!available(c)) return;  // its window is not part of this build
    runAction(this, QString(), [&] { act(c); });
}

void TfrmMain::openFunctionNumber() {
    // The table and the rights decide the outcome here, and trigger checks the rights again. Of
    // the four outcomes only NoRight shows the red label and only Trigger hides it; the other two
    // leave it as it was.
    const NumberBoxResult r = resolveNumberBox(functionNumberBox_->text(), rights_, table_);
    switch (r.outcome) {
    case NumberBoxResult::Empty:
        Dialogs::information(this, kCaption, QStringLiteral("请输入功能模块编号！"));
        return;
    case NumberBoxResult::NoRight:
        noRightAction_->setVisible(true);
        functionNumberBox_->clear();
        functionNumberBox_->setFocus();
        return;
    case NumberBoxResult::Trigger:
        noRightAction_->setVisible(false);
        // Cleared before the command runs, because a modal window would otherwise stand over the
        // old number until it closes.
        functionNumberBox_->clear();
        trigger(r.index);
        return;
    case NumberBoxResult::NotHeld:
        functionNumberBox_->clear();
        return;
    }
}

// Call this through trigger only: it assumes that rights and availability have been checked, and
// runAction wraps it there.
void TfrmMain::act(const Command& c) {
    switch (c.action) {
    case CommandAction::None:
        return;
    case CommandAction::Window:
        openCommandWindow(c);
        return;
    case CommandAction::SchedulingList:
        // RebuildTaskTable asks the user first. Its result is not used, so the window opens after
        // a refusal too.
        if (!TableExists(QStringLiteral("TabCurTask"))) RebuildTaskTable();
        openCommandWindow(c);
        return;
    case CommandAction::Modal:
        windowFactory(c.window)->runModal(*this, c.arg);
        return;
    case CommandAction::StationSetup:
        // The new station file takes effect at the next start.
        if (windowFactory(c.window)->runModal(*this, c.arg) == QDialog::Accepted) endProgram();
        return;
    case CommandAction::UserManagement: {
        windowFactory(c.window)->runModal(*this, c.arg);
        WaitCursor wait;
        // Done however the dialog ended, since it may have changed the current user's own rights.
        // The children are closed after the reload, so windows opened under the old rights do not
        // stay. The wait cursor starts only after the dialog has gone.
        ReloadRights();
        CloseAllChildren();
        return;
    }
    case CommandAction::SystemFunction:
        systemFunction(c);
        return;
    case CommandAction::RebuildTaskTable:
        RebuildTaskTable();
        return;
    case CommandAction::NoticeBoard:
        if (noticeBoard_) mainWindowHooks().showNoticeBoard(noticeBoard_);
        return;
    case CommandAction::ErpImport: {
        // False ends the command without the completion message.
        if (!mainWindowHooks().erpImport(*this, c.arg)) return;
        // Argument 0 names the goods data, 1 the business partners, and any other value all basic
        // data.
        const QString done = c.arg == 0   ? QStringLiteral("商品资料更新完成！")
                             : c.arg == 1 ? QStringLiteral("往来单位资料更新完成！")
                                          : QStringLiteral("全部基础资料更新完成！");
        Dialogs::information(this, kCaption, done);
        return;
    }
    case CommandAction::Arrange:
        registry_->arrange(c.tag);
        return;
    case CommandAction::CloseMain:
        close();
        return;
    }
}

void TfrmMain::openCommandWindow(const Command& c) {
    const WindowFactory* f = windowFactory(c.window);
    // With style Single one window serves the whole class: if it is open with argument 1 and a
    // command asks for 2, the same window is found and reloaded with 2. With the other styles only
    // a window opened with the same argument counts as open.
    const bool byKind = c.style != OpenStyle::Single;
    if (QMdiSubWindow* open = registry_->find(c.window, c.arg, byKind)) {
        // KindFront brings the window forward with its contents untouched; the other styles
        // refresh it first if the factory offers reload.
        if (c.style != OpenStyle::KindFront && f->reload) f->reload(open->widget(), c.arg);
        registry_->bringToFront(open);
        return;
    }
    QWidget* w = f->create(*this, c.arg);
    // A factory may return null; then nothing is registered and no window appears.
    if (w) registry_->open(w, c.window, c.arg);
}

QWidget* TfrmMain::openWindow(const QString& windowClass) const {
    // The false makes the registry ignore the kind, so the 0 has no meaning here. The overload
    // below passes true and finds only the given kind.
    QMdiSubWindow* w = registry_->find(windowClass, 0, false);
    return w ? w->widget() : nullptr;
}

QWidget* TfrmMain::openWindow(const QString& windowClass, int kind) const {
    QMdiSubWindow* w = registry_->find(windowClass, kind, true);
    return w ? w->widget() : nullptr;
}

QWidget* TfrmMain::activeWindowOf(const QString& windowClass) const {
    QMdiSubWindow* w = registry_->active(windowClass);
    return w ? w->widget() : nullptr;
}

void TfrmMain::endProgram() {
    // Must be set before close(), because closeEvent reads it to leave out the question.
    ended_ = true;
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!ended_ && !Dialogs::question(this, kCaption, QStringLiteral("是否真要退出MES生产系统？"))) {
        event->ignore();
        return;
    }
    // Stopped only once the close is certain; after a "no" the window stays and its clock runs on.
    clockTimer_->stop();
    event->accept();
}

// ---- counters and the task table --------------------------------------------------------

QString TfrmMain::AllocWholeNo() { return mes::AllocWholeNo(*dm_.acnDB()); }

bool TfrmMain::IncTaskCounter(const QString& productId, const QString& column, int lineId) {
    // The mes:: prefix is needed in these wrappers: inside the class the bare name means the
    // member and hides the free function. Unlike TableExists, this one and AllocWholeNo need an
    // existing connection object.
    return mes::IncTaskCounter(*dm_.acnDB(), productId, column, lineId);
}

bool TfrmMain::TableExists(const QString& name) { return dm_.acnDB() && mes::TableExists(*dm_.acnDB(), name); }

bool TfrmMain::RebuildTaskTable() {
    if (!Dialogs::question(this, kCaption, QStringLiteral("重新创建任务数据库，将使排产单数据丢失，确定要创建吗?")))
        return false;
    WaitCursor wait;
    // The text promises that the old task data are unchanged, so mes::RebuildTaskTable has to keep
    // them whenever it throws.
    const ActionError failed{QStringLiteral("创建任务数据库失败，原有的任务数据保持不变："), kCaption, Dialogs::Kind::Warning};
    return runAction(this, failed, [&] { mes::RebuildTaskTable(*dm_.acnDB()); });
}

// Asks the action and not the label: a widget counts as visible only while its parents are shown,
// whereas the action keeps its own state.
bool TfrmMain::noRightShown() const { return noRightAction_->isVisible(); }

}  // namespace mes
