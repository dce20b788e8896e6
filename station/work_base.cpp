/*
 * Builds the common station window and ties it to the check-in service. The constructor lays out
 * the tool bar, finished list and status bar, then calls ShowStationInfo, which looks up the
 * names, loads the product and creates the CheckIn object that descendants use for scanning and
 * saving. Problems on the way clear usable_, which is not set back to true here. Finished products
 * collect in done_ and reach the screen when ShowDoneList is called.
 */
#include "work_base.h"

#include "action.h"
#include "board.h"
#include "db_error.h"
#include "dialogs.h"
#include "login/account_store.h"
#include "login/pwd_change.h"
#include "login/pwd_dlg.h"
#include "station_route.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes::station {
namespace {
const QString kCaption = kSystemCaption;
}

TfrmWorkBase::TfrmWorkBase(TdmPublic& dm, QWidget* parent) : QMainWindow(parent), dm_(dm) {
    // Closing hides the window but does not delete it, so its lifetime stays with whoever created
    // it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* bar = addToolBar(QStringLiteral("tools"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont big = bar->font();
    big.setPointSize(big.pointSize() + 4);
    bar->setFont(big);
    toggleListAction = bar->addAction(QStringLiteral("隐藏/显示"));
    passwordAction = bar->addAction(QStringLiteral("修改密码"));
    noticeAction = bar->addAction(QStringLiteral("公   告"));
    clearAction = bar->addAction(QStringLiteral("清   空"));
    saveAction = bar->addAction(QStringLiteral("保  存"));
    // The expanding spacer takes up the free width and pushes the exit button to the far end of
    // the bar.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    exitAction = bar->addAction(QStringLiteral("退出"));

    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    finishedPanel = new QWidget(body);
    auto* left = new QVBoxLayout(finishedPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(new QLabel(QStringLiteral("完成产品列表"), finishedPanel));
    finishedList = new QTreeWidget(finishedPanel);
    finishedList->setHeaderLabels({QStringLiteral("产品编号"), QStringLiteral("数量"), QStringLiteral("产品名称"),
                                  QStringLiteral("条码")});
    // Hides the quantity column. ShowDoneList still fills it, so the order of the headers and of
    // the row texts must stay the same.
    finishedList->setColumnHidden(1, true);
    finishedList->setRootIsDecorated(false);
    left->addWidget(finishedList);
    finishedFooter = new QLabel(finishedPanel);
    left->addWidget(finishedFooter);
    finishedPanel->setMinimumWidth(360);
    // The list takes a third of the window's width (at least 360 px): a
    // wide screen shows whole barcodes instead of an empty centre.
    row->addWidget(finishedPanel, 1);
    // Left empty here: descendants put their own layout on centre_.
    centre_ = new QWidget(body);
    row->addWidget(centre_, 2);
    setCentralWidget(body);

    userLabel = new QLabel(this);
    clockLabel = new QLabel(this);
    lineLabel = new QLabel(this);
    stationLabel = new QLabel(this);
    statusLabel = new QLabel(this);
    statusBar()->addWidget(userLabel);
    statusBar()->addWidget(clockLabel);
    statusBar()->addWidget(new QLabel(QStringLiteral("流水线:"), this));
    statusBar()->addWidget(lineLabel);
    statusBar()->addWidget(new QLabel(QStringLiteral(" 工位:"), this));
    statusBar()->addWidget(stationLabel);
    statusBar()->addPermanentWidget(statusLabel);

    clockTimer = new QTimer(this);
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, [this] { showClock(); });
    connect(toggleListAction, &QAction::triggered, this, [this] { finishedPanel->setVisible(!finishedPanel->isVisible()); });
    connect(passwordAction, &QAction::triggered, this, [this] { changePassword(); });
    // clearKept is virtual and is called at the time of the click, so the button runs the
    // descendant's version.
    connect(clearAction, &QAction::triggered, this, [this] { clearKept(); });
    connect(noticeAction, &QAction::triggered, this, [this] {
        if (db::Database* conn = dm_.acnDB()) showStationBoard(*conn, dm_.home(), this);
    });
    // Goes through close() so that closeEvent can ask for confirmation.
    connect(exitAction, &QAction::triggered, this, [this] { close(); });

    // FormCreate: status text, station information, the server clock.
    statusLabel->setText(dm_.run.StationText);
    // Needs the labels made above. It must also run within this constructor, because descendants'
    // constructors read checkIn() right after it.
    ShowStationInfo(dm_.run.CurLineID, dm_.run.CurStationID);
    // The server time has to be stored before showClock, which reads it back from dm_.run;
    // otherwise the first text would not show it.
    dm_.run.setServerTime(dm_.GetServerTime());
    showClock();
    clockTimer->start();
    // With nothing finished yet this just sets the footer to a count of 0.
    ShowDoneList();
}

TfrmWorkBase::~TfrmWorkBase() = default;

// Fills the status texts and creates the check-in service. A missing line or station name clears
// usable_ but goes on, so the operator sees the other problems too; a missing module stops before
// the service is created.
void TfrmWorkBase::ShowStationInfo(int lineId, const QString& stationId) {
    userLabel->setText(QStringLiteral("用户:") + dm_.run.CurUser);
    db::Database* conn = dm_.acnDB();
    if (!conn) {
        usable_ = false;
        return;
    }
    // A return inside the lambda leaves the lambda, not ShowStationInfo. When runAction reports
    // false, the window is marked unusable below.
    const bool ran = runAction(this, checkin_text::setupFailed, [&] {
        const QString line = station::lineName(*conn, lineId);
        if (line.isEmpty()) {
            Dialogs::warning(this, kCaption, QStringLiteral("没有流水线记录,请与管理员联系!"));
            usable_ = false;
        }
        lineLabel->setText(line);
        const QString name = station::stationName(*conn, stationId);
        if (name.isEmpty()) {
            Dialogs::warning(this, kCaption, QStringLiteral("没有定义流水线,请先定义!"));
            usable_ = false;
        }
        stationLabel->setText(name);
        bool found = false;
        const QString module = station::moduleName(*conn, dm_.run.stationFunction, &found);
        if (!found) {
            Dialogs::warning(this, kCaption, QStringLiteral("功能模块不正确!"));
            usable_ = false;
            return;
        }
        setWindowTitle(module + QStringLiteral("--") + dm_.run.step.WorkName);
        const StationProduct p = LoadProduct(*conn, lineId, stationId, dm_.run.step);
        StationSetup setup;
        setup.lineId = lineId;
        setup.stationId = stationId;
        setup.user = dm_.run.CurUser;
        setup.step = dm_.run.step;
        // The logged-in user replaces the operator in this copy of the step; dm_.run.step is not
        // changed.
        setup.step.ManName = dm_.run.CurUser;
        setup.product = p.product;
        setup.siblings = p.siblings;
        setup.materials = p.materials;
        // A second call replaces the service and its kept barcode, so pointers obtained from
        // checkIn() before it must not be used afterwards.
        checkIn_ = std::make_unique<CheckIn>(*conn, setup);
    });
    if (!ran) usable_ = false;
}

// Does not redraw; call ShowDoneList afterwards.
void TfrmWorkBase::AddDoneItem(const DuctRec& item) { done_ << item; }

// Rebuilds the whole list from done_. The footer counts entries, not pieces: two entries with
// Count 3 and 1 give 2.
void TfrmWorkBase::ShowDoneList() {
    finishedList->clear();
    for (const DuctRec& d : done_)
        finishedList->addTopLevelItem(new QTreeWidgetItem(
            QStringList{d.ProductNO, QString::number(d.Count), d.ProductName, d.BarCode}));
    finishedFooter->setText(QStringLiteral("合计: %1 项").arg(done_.size()));
}

// checkIn_ is null when the setup did not get as far as creating it, but the button can still be
// pressed. The finished list is left alone.
void TfrmWorkBase::clearKept() {
    if (checkIn_) checkIn_->clear();
}

void TfrmWorkBase::showClock() {
    clockLabel->setText(dm_.run.ServerTime().toString(QStringLiteral("HH:mm:ss")));
}

// The dialog works on logic and logic on store, so they are declared in this order and all outlive
// the dialog run.
void TfrmWorkBase::changePassword() {
    DmAccountStore store(dm_.base());
    PasswordChange logic(store, AccountKey::byAccount(dm_.run.CurUser), false);
    TfrmPwd dlg(logic, this, QStringLiteral("修改用户密码"));
    Dialogs::run(dlg);
}

// Each way of closing through close() passes here, including the exit button and an "Exit" scan.
// Ignoring the event keeps the window open.
void TfrmWorkBase::closeEvent(QCloseEvent* event) {
    if (Dialogs::question(this, kCaption, QStringLiteral("是否真要退出MES生产系统？")))
        event->accept();
    else
        event->ignore();
}

}  // namespace mes::station
