// The two base forms other windows build on: TfrmBase (empty) and
// TfrmOpenBase (a one-field dialog "流水线定义").
#pragma once

#include "result_set.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace mes {

class TfrmBase : public QDialog {
public:
    explicit TfrmBase(QWidget* parent = nullptr) : QDialog(parent) {}
};

class TfrmOpenBase : public QDialog {
public:
    explicit TfrmOpenBase(QWidget* parent = nullptr);
    QWidget* Panel1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* edt_lineName = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    db::ResultSet qryCom1;
};

}  // namespace mes
