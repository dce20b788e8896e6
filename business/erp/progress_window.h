// The progress dialog of the ERP imports: a bar and the caption
// "<title>进行到: n%". The user cannot close it; its owner frees it.
#pragma once

#include <QDialog>

class QProgressBar;

namespace mes::erp {

// The percentage caption after COUNTER of MAXIMUM rows (MAXIMUM 0 reads 100%).
QString progressCaption(const QString& title, int counter, int maximum);

class TfrmProgress : public QDialog {
public:
    explicit TfrmProgress(QWidget* parent = nullptr);

    void StartProgress(int maximum, const QString& title);
    // True: one row more; false: the end (100%).
    void StepProgress(bool flag);
    int counter() const { return counter_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private:
    QProgressBar* bar_;
    QString title_;
    int maximum_ = 0;
    int counter_ = 0;
};

}  // namespace mes::erp
