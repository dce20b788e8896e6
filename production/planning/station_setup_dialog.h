// "初始设定" (TfrminiSet): this PC's line and station, ticked in two lists
// and written into lines 1-2 of the station file. Accepted means the file
// was written and the program is to end.
#pragma once

#include "station_file_edit.h"
#include "window_context.h"

#include <QDialog>

class QTableWidget;

namespace mes::production {

// The word of a station class (WholeNo): 0 生产装配 .. 4 生产完成, other
// values as they stand.
QString stationClassWord(const QVariant& wholeNo);

class TfrminiSet : public QDialog {
    Q_OBJECT
public:
    // PATH is the station file; a missing file shows "配置文件inifile.txt不存在！"
    // when confirmed (the lists still open).
    TfrminiSet(WindowContext ctx, QString path, QWidget* parent = nullptr);

    QTableWidget* lines() const { return lines_; }
    QTableWidget* stations() const { return stations_; }
    void clickLine(int row);
    void clickStation(int row);
    // "确定": writes the file and accepts; stays open when it cannot.
    void confirm();

private:
    void fill();
    void showTicks();
    WindowContext ctx_;
    QString path_;
    QTableWidget* lines_;
    QTableWidget* stations_;
    TickList lineTicks_, stationTicks_;
    QStringList lineIds_, stationIds_;
};

}  // namespace mes::production
