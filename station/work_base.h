// TfrmWorkBase: the frame of every station window: tool bar, finished list,
// status bar with operator, clock, line, station and status text, and the
// check-in service of this station. Descendants add the scan box and their
// own way of saving.
#pragma once

#include "check_in.h"
#include "floor_dm.h"

#include <QList>
#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QTimer;
class QTreeWidget;
class QWidget;

namespace mes::station {

class TfrmWorkBase : public QMainWindow {
public:
    TfrmWorkBase(TdmPublic& dm, QWidget* parent = nullptr);
    ~TfrmWorkBase() override;

    // Tool bar.
    QAction* toggleListAction = nullptr;  // "隐藏/显示"
    QAction* passwordAction = nullptr;    // "修改密码"
    QAction* noticeAction = nullptr;      // "公   告"
    QAction* clearAction = nullptr;       // "清   空"
    QAction* saveAction = nullptr;        // "保  存"
    QAction* exitAction = nullptr;        // "退出"
    // Finished list.
    QWidget* finishedPanel = nullptr;
    QTreeWidget* finishedList = nullptr;
    QLabel* finishedFooter = nullptr;
    // Status bar.
    QLabel* userLabel = nullptr;
    QLabel* clockLabel = nullptr;
    QLabel* lineLabel = nullptr;
    QLabel* stationLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QTimer* clockTimer = nullptr;

    // False when the line, station or station function is unknown: the
    // program ends after the window is made.
    bool isUsable() const { return usable_; }
    // The station's check-in service; null when the window is not usable.
    CheckIn* checkIn() { return checkIn_.get(); }
    const QList<DuctRec>& doneList() const { return done_; }

    // Status texts, caption, product, siblings, materials.
    void ShowStationInfo(int lineId, const QString& stationId);
    void AddDoneItem(const DuctRec& item);
    void ShowDoneList();

protected:
    void closeEvent(QCloseEvent* event) override;
    // "清   空": forget the kept barcode; descendants clear more.
    virtual void clearKept();
    // The window cannot serve: the program ends after it is made.
    void setUnusable() { usable_ = false; }

    TdmPublic& dm_;
    QWidget* centre_ = nullptr;

private:
    void showClock();
    void changePassword();

    std::unique_ptr<CheckIn> checkIn_;
    QList<DuctRec> done_;
    bool usable_ = true;
};

}  // namespace mes::station
