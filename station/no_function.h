// TfrmMain of Floorpost: the small window of a station without a function.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace mes::station {

class TfrmMain : public QDialog {
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    QLabel* lblInfo = nullptr;
    QPushButton* btnExit = nullptr;
};

}  // namespace mes::station
