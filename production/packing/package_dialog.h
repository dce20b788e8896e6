// TfrmCard "条码（批次）编辑窗口" as the packing window uses it: the codes of
// one package, scanned into a list. A code on a packing list is refused,
// so is one that is not registered or not a product code; a code listed
// already is dropped silently. "Save", "Clear" and "Exit" scanned into the
// box close the dialog with that result.
#pragma once

#include "packing_service.h"

#include <QDialog>

class QLineEdit;
class QTreeWidget;

namespace mes::packing {

class TfrmCard : public QDialog {
public:
    // CODES are the package's present contents.
    TfrmCard(PackingService& service, const QStringList& codes, QWidget* parent = nullptr);

    QTreeWidget* tlSetWrkGrp = nullptr;
    QLineEdit* ButtonEdit = nullptr;

    // Scans TEXT as Enter in the box does.
    void scan(const QString& text);
    // "删除": removes the selected rows.
    void deleteSelected();

    // "Save", "Clear" or empty.
    const QString& resultText() const { return result_; }
    const QStringList& codes() const { return codes_; }

private:
    void append(const QString& code);
    void showList();

    PackingService& service_;
    QStringList codes_;
    QList<CodeInfo> infos_;
    QString result_;
};

}  // namespace mes::packing
