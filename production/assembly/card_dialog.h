// "条码（批次）编辑窗口" (TfrmCard): codes are scanned into the opener's
// list. The dialog edits that one list in place and has the opener redraw
// it after every change; the opener reads the result text when it closes.
// One dialog for every opener: the list's mode (assembly station, packing,
// office assembly) chooses which codes it takes.
#pragma once

#include "scan_list.h"

#include <QDialog>

#include <functional>

class QAction;
class QLineEdit;
class QTreeWidget;

namespace mes::assembly {

// Shows ITEMS in TREE as barcode, product number and product name.
void showCodeRows(QTreeWidget* tree, const QList<CodeRec>& items);

class TfrmCard : public QDialog {
    Q_OBJECT
public:
    // LIST belongs to the opener; REDRAW redraws the opener's view of it.
    TfrmCard(ScanList& list, CodeLookup& lookup, std::function<void()> redraw = {}, QWidget* parent = nullptr);

    QTreeWidget* componentList = nullptr;
    QLineEdit* ButtonEdit = nullptr;
    QAction* btnRescan = nullptr;  // the scan box's first button
    QAction* btnRemove = nullptr;  // its second button
    QAction* confirmAction = nullptr;  // "确定"
    QAction* deleteAction = nullptr;   // "删除"
    QAction* closeAction = nullptr;    // "关闭"

    // "Save", "Clear" or empty.
    const QString& result() const { return result_; }

    // Shows the dialog modally (through the dialog seam) and returns its
    // result text.
    QString run();

    // Enter in the scan box, or "确定".
    void scanBox();
    // TEXT typed into the scan box and scanned.
    void scan(const QString& text);
    // The codes listed now.
    QStringList codes() const { return list_.codes(); }
    void rescanBox();
    void removeBox();
    // "删除": every selected row leaves the list.
    void deleteSelected();
    void showList();

private:
    void handle(const ScanList::Outcome& o);

    ScanList& list_;
    CodeLookup& lookup_;
    std::function<void()> redraw_;
    QString result_;
};

}  // namespace mes::assembly
