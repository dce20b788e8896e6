#include "tree_org.h"

#include "dialogs.h"

#include <QHash>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes {

void buildOrgTree(QTreeWidget* tree, const QList<OrgNode>& depts) {
    tree->clear();
    QHash<QString, QTreeWidgetItem*> byCode;
    for (int i = 0; i < depts.size(); ++i) {
        const OrgNode& d = depts[i];
        QTreeWidgetItem* parent = i == 0 ? nullptr : byCode.value(d.parentId);
        // A department whose parent is missing still shows, under the root.
        if (i > 0 && !parent) parent = tree->topLevelItem(0);
        auto* item = parent ? new QTreeWidgetItem(parent, {d.name}) : new QTreeWidgetItem(tree, {d.name});
        item->setData(0, kNodeId, d.id);
        item->setData(0, kNodeKind, i == 0 ? NodeRoot : NodeDept);
        item->setData(0, kNodeLoaded, false);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        byCode.insert(d.id, item);
    }
}

QTreeWidgetItem* findOrgNode(QTreeWidget* tree, const QString& id) {
    QList<QTreeWidgetItem*> todo;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) todo << tree->topLevelItem(i);
    while (!todo.isEmpty()) {
        QTreeWidgetItem* n = todo.takeFirst();
        if (n->data(0, kNodeId).toString() == id) return n;
        for (int i = 0; i < n->childCount(); ++i) todo << n->child(i);
    }
    return nullptr;
}

TfrmTreeOrg::TfrmTreeOrg(const QList<OrgNode>& depts, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("部门列表"));
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    buildOrgTree(tree_, depts);
    for (QTreeWidgetItem* n = tree_->topLevelItem(0); n; n = tree_->itemBelow(n))
        n->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    tree_->expandAll();
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tree_);
    lay->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* n) { choose(n); });
    resize(300, 420);
}

void TfrmTreeOrg::choose(QTreeWidgetItem* node) {
    if (!node) return;
    if (!Dialogs::question(this, QString(), QStringLiteral("确定要部门调动吗？"))) return;
    chosen_ = node->data(0, kNodeId).toString();
    accept();
}

}  // namespace mes
