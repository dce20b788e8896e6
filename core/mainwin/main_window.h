// TfrmMain: the MDI main window of TovicMES. Its menu, tool bar and
// function-number box come from the command table; its creation logs the
// user in and prepares the session; it keeps the working windows, the
// rights and the system functions (backup, restore, task table).
#pragma once

#include "command_table.h"
#include "rights.h"
#include "station_setup.h"
#include "window_registry.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QVector>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;

namespace mes {

class TdmPublic;

class TfrmMain : public QMainWindow {
public:
    explicit TfrmMain(TdmPublic& dm, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The creation sequence: login, rights, station file, login record,
    // server clock, shift record, notice board. False when the login was
    // cancelled: then nothing after the login has run.
    bool FormCreate();

    // Enables each menu item and button whose window is part of this build
    // (windows registered after the main window was made included).
    void updateCommandStates();
    // Runs command INDEX of the table as a click on it would.
    void trigger(int index);
    // The function-number box's confirm button.
    void openFunctionNumber();

    void ApplyRights(const QString& rightsText, const QString& account);
    void ReloadRights();
    void CloseAllChildren() { registry_->CloseAllChildren(); }
    const Rights& rights() const { return rights_; }
    const CommandTable& commands() const { return table_; }

    // Counters and the task table, over the data module's connection.
    QString AllocWholeNo();
    bool IncTaskCounter(const QString& productId, const QString& column, int lineId);
    bool TableExists(const QString& name);
    // Asks first; false when the user says no or a step fails (reported).
    bool RebuildTaskTable();

    // The open working window of CLASS (and KIND), or nullptr; the active
    // working window when it is of CLASS.
    QWidget* openWindow(const QString& windowClass) const;
    QWidget* openWindow(const QString& windowClass, int kind) const;
    QWidget* activeWindowOf(const QString& windowClass) const;
    // The kept windows other windows ask for (nullptr when not open).
    QWidget* GetComeInBill() const { return openWindow(QStringLiteral("TfrmComeInBill")); }
    QWidget* GetProductForm() const { return openWindow(QStringLiteral("TFrm_Product")); }
    QWidget* GetPutup() const { return openWindow(QStringLiteral("TfrmPutup")); }
    QWidget* GetRepairRecord() const { return openWindow(QStringLiteral("TfrmRepairRecord")); }
    QWidget* GetCodeBring1() const { return openWindow(QStringLiteral("TfrmCodeBring1")); }
    QWidget* GetWorkStep() const { return openWindow(QStringLiteral("TfrmWorkStep")); }
    QWidget* GetInStore() const { return openWindow(QStringLiteral("TfrmInStore")); }
    QWidget* GetOutStore() const { return openWindow(QStringLiteral("TfrmOutStore")); }
    QWidget* GetProFile() const { return openWindow(QStringLiteral("TfrmProFile")); }
    QWidget* GetpRepairRecord() const { return openWindow(QStringLiteral("TfrmpRepairRecord")); }
    QWidget* GetRepairComein() const { return openWindow(QStringLiteral("TfrmRepairComein")); }
    QWidget* GetRepairOut() const { return openWindow(QStringLiteral("TfrmRepairOut")); }
    QWidget* ActiveDBTabw() const { return activeWindowOf(QStringLiteral("TfrmDBTabw")); }
    QWidget* ActiveDBTab() const { return activeWindowOf(QStringLiteral("TfrmDBTab")); }
    QWidget* ActiveRepairCollect() const { return activeWindowOf(QStringLiteral("TfrmRepairCollect")); }
    QWidget* ActiveDBGrid() const { return activeWindowOf(QStringLiteral("TfrmDBGrid")); }
    // Runs the first command with function number NUMBER as its menu item
    // would (rights checked), for windows that open other working windows.
    void triggerNumber(const QString& number) { trigger(table_.findByNumber(number)); }
    WindowRegistry& registry() { return *registry_; }
    QMdiArea* mdiArea() const { return mdi_; }

    // Ends the program without the close question (restore, station set-up).
    void endProgram();
    bool programEnded() const { return ended_; }

    // The tool-bar customisation: places command INDEX on the custom bar or
    // takes it off. Only commands that are not hidden can be placed; the
    // placing is kept for this PC.
    bool placeCommand(int index, bool placed);
    bool isPlaced(int index) const { return placed_.contains(index); }
    void customiseBars();

    // Parts of the window the tests look at.
    QAction* menuAction(int index) const;
    QAction* barAction(int index) const;
    QMenu* windowMenu() const { return windowMenu_; }
    QLineEdit* functionNumberBox() const { return functionNumberBox_; }
    QPushButton* functionNumberButton() const { return functionNumberButton_; }
    QLabel* noRightLabel() const { return noRightLabel_; }
    bool noRightShown() const;
    QLabel* statusUser() const { return statusUser_; }
    QLabel* lineLabel() const { return lineLabel_; }
    QLabel* stationLabel() const { return stationLabel_; }
    QLabel* statusText() const { return statusText_; }
    QWidget* noticeBoard() const { return noticeBoard_; }
    TdmPublic& dm() { return dm_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void buildMenus();
    void buildToolBar();
    void buildNumberBar();
    void buildStatusBar();
    void rebuildWindowList();
    bool available(const Command& c) const;
    void hasNoPower();
    void act(const Command& c);
    void openCommandWindow(const Command& c);
    void systemFunction(const Command& c);
    void backup();
    void restore();
    void LoadStationConfig();
    void tick();
    QAction* makeAction(int index, QObject* parent);
    void loadPlacedCommands();
    void savePlacedCommands() const;

    TdmPublic& dm_;
    const CommandTable& table_;
    Rights rights_;
    QMdiArea* mdi_ = nullptr;
    WindowRegistry* registry_ = nullptr;
    QVector<QAction*> menuActions_;
    QVector<QAction*> barActions_;
    QMenu* windowMenu_ = nullptr;
    QAction* windowListStart_ = nullptr;
    QToolBar* customBar_ = nullptr;
    QHash<int, QAction*> placedActions_;
    QSet<int> placed_;
    QLineEdit* functionNumberBox_ = nullptr;
    QPushButton* functionNumberButton_ = nullptr;
    QLabel* noRightLabel_ = nullptr;
    QAction* noRightAction_ = nullptr;
    QLabel* statusUser_ = nullptr;
    QDateEdit* dateBox_ = nullptr;
    QLabel* clockLabel_ = nullptr;
    QLabel* lineLabel_ = nullptr;
    QLabel* stationLabel_ = nullptr;
    QLabel* statusText_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    QPointer<QWidget> noticeBoard_;
    bool ended_ = false;
};

// The main window of this program, while it exists.
TfrmMain* frmMain();

}  // namespace mes
