// TfrmWorkStep "随工单查询": the work-step bill of a barcode, its components
// on the left, and the step delete guarded by the administrator's password.
#pragma once

#include "quality_window_base.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTimer;
class QTreeWidget;
class QAction;

namespace mes::quality {

// The password box of guarded actions: what is typed stays hidden.
class PasswordBox : public QDialog {
public:
    explicit PasswordBox(QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    QString password() const;

private:
    QLineEdit* edit_;
};

class TfrmWorkStep : public QualityWindow {
public:
    explicit TfrmWorkStep(WindowContext ctx, QWidget* parent = nullptr);

    // Shows the bill of CODE; with WARN, a barcode without a bill shows
    // the warning for two seconds.
    void ShowBill(bool warn, const QString& code);
    // 删除: the focused step, after the password and the question. True
    // when a step was deleted.
    bool deleteFocusedStep();

    QLineEdit* codeBox() const { return codeBox_; }
    QTreeWidget* steps() const { return steps_; }
    QTreeWidget* components() const { return components_; }
    QLabel* warning() const { return warning_; }
    QLabel* headerLabel(int i) const { return header_[i]; }
    QWidget* leftPanel() const { return left_; }
    qint64 billId() const { return billId_; }

private:
    QLineEdit* codeBox_;
    QLabel* warning_;
    QTimer* warningTimer_;
    QLabel* header_[6];
    QTreeWidget* steps_;
    QTreeWidget* components_;
    QWidget* left_;
    QString code_;
    qint64 billId_ = 0;
};

}  // namespace mes::quality
