// TfrmWorkSetup "生产组装": the assembly station. The product barcode is
// scanned, its components are scanned into the scan-list dialog, and "0001"
// or a routing code in the routing box saves the step. The components are
// bound to the product in the step's own transaction: a step that fails
// binds nothing, and a step saved twice cannot bind twice.
#pragma once

#include "scan_list.h"
#include "work_place_base.h"

class QAction;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace mes::station {

class TfrmWorkSetup : public TfrmWorkPlaceBase {
public:
    explicit TfrmWorkSetup(TdmPublic& dm, QWidget* parent = nullptr);

    QLineEdit* routingBox = nullptr;
    QTreeWidget* componentList = nullptr;      // the components
    QLabel* componentCountLabel = nullptr;     // "合计: n 项"
    QAction* deleteAction = nullptr;  // "删 除"

    // Enter in the product box: the check, then the scan-list dialog.
    void ScanProduct();
    // "保  存": checks the components and moves on to the routing box.
    bool SaveRelations();
    // Enter in the routing box: the step with its component bindings.
    void routingEntered();
    // "删 除": the focused component leaves the list.
    void RemoveFocused();
    void ShowComponents();
    const assembly::ScanList& components() const { return list_; }

    void clearKept() override;

private:
    void bindWithStep(const QString& barcode);

    assembly::DbCodeLookup lookup_;
    assembly::ScanList list_{assembly::ScanMode::Station};
};

}  // namespace mes::station
