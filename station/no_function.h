// TfrmMain of Floorpost: the small window of a station without a function.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace mes::station {

class TfrmMain : public QDialog {
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    QLabel* infoLabel = nullptr;
    QPushButton* exitButton = nullptr;
};

}  // namespace mes::station
