// The department tree shared by the personnel window and the department
// picker "部门列表" (TfrmTreeOrg): the first department in code order is the
// root, every other one hangs under the department of its parent code.
#pragma once

#include "org_store.h"

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;

namespace mes {

// What a node of the organisation tree carries.
enum NodeKind { NodeRoot = 0, NodeDept = 1, NodeStaff = 2 };
inline constexpr int kNodeId = Qt::UserRole;          // code
inline constexpr int kNodeKind = Qt::UserRole + 1;    // NodeKind
inline constexpr int kNodeLoaded = Qt::UserRole + 2;  // a department's staff were read
inline constexpr int kNodePending = Qt::UserRole + 3; // shown, not saved yet

// Fills TREE with DEPTS; every department node shows an expand mark.
void buildOrgTree(QTreeWidget* tree, const QList<OrgNode>& depts);
// The node of code ID under ROOT, depth first; nullptr when none.
QTreeWidgetItem* findOrgNode(QTreeWidget* tree, const QString& id);

class TfrmTreeOrg : public QDialog {
public:
    TfrmTreeOrg(const QList<OrgNode>& depts, QWidget* parent = nullptr);
    // The chosen department's code once accepted.
    const QString& chosen() const { return chosen_; }
    // A double click on NODE: asks, then closes with OK.
    void choose(QTreeWidgetItem* node);
    QTreeWidget* tree() const { return tree_; }

private:
    QTreeWidget* tree_;
    QString chosen_;
};

}  // namespace mes
