/*
 * Edits the list of product codes of one package by scanning and deleting. The constructor loads
 * the codes it is given, scan() appends to them and deleteSelected() removes some; after each of
 * these showList() rebuilds the tree from codes_ and infos_. Those two lists share one index and
 * must change together. The service is only asked about codes here; the edited list is left to be
 * read through codes().
 */
#include "package_dialog.h"

#include "action.h"
#include "dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes::packing {
namespace {
const QString kError = QStringLiteral("错误！");
}

TfrmCard::TfrmCard(PackingService& service, const QStringList& codes, QWidget* parent)
    : QDialog(parent), service_(service) {
    setWindowTitle(QStringLiteral("条码（批次）编辑窗口"));
    resize(560, 420);
    auto* col = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    QAction* submit = bar->addAction(QStringLiteral("确定"));
    QAction* remove = bar->addAction(QStringLiteral("删除"));
    QAction* close = bar->addAction(QStringLiteral("关闭"));
    col->addWidget(bar);
    col->addWidget(new QLabel(QStringLiteral("条码（批次）列表："), this));
    tlSetWrkGrp = new QTreeWidget(this);
    tlSetWrkGrp->setRootIsDecorated(false);
    tlSetWrkGrp->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tlSetWrkGrp->setHeaderLabels({QStringLiteral("元件条码批次"), QStringLiteral("元件型号"), QStringLiteral("元件名称")});
    col->addWidget(tlSetWrkGrp, 1);
    ButtonEdit = new QLineEdit(this);
    col->addWidget(ButtonEdit);

    connect(submit, &QAction::triggered, this, [this] { scan(ButtonEdit->text()); });
    connect(remove, &QAction::triggered, this, [this] { deleteSelected(); });
    connect(close, &QAction::triggered, this, [this] { reject(); });
    connect(ButtonEdit, &QLineEdit::returnPressed, this, [this] { scan(ButtonEdit->text()); });
    connect(tlSetWrkGrp, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ButtonEdit->setText(item->text(0)); });

    runAction(this, QStringLiteral("读取包装内容失败"), [&] {
        for (const QString& c : codes) {
            // An unregistered code still gets a row, with an empty CodeInfo, so both lists keep
            // the same length. The lookup comes first: if it throws, neither list has grown for
            // this code.
            const std::optional<CodeInfo> info = service_.lookup(c);
            codes_ << c;
            infos_ << info.value_or(CodeInfo{});
        }
    });
    showList();
}

void TfrmCard::scan(const QString& text) {
    const QString code = text.trimmed();
    Standing standing = Standing::Free;
    // Empty text skips the query but still goes on to clear an earlier result_ below.
    if (!code.isEmpty() &&
        !runAction(this, QStringLiteral("查询条码失败"), [&] { standing = service_.standing(code); }))
        return;
    if (standing == Standing::Listed) {
        Dialogs::critical(this, kError, QStringLiteral("该产品已被扫描过了"));
        return;
    }
    result_.clear();
    if (code.isEmpty()) return;
    // The control words are matched exactly, case included. "Save" and "Clear" accept the dialog
    // and become the result; "Exit" rejects it with an empty result.
    if (code == QLatin1String("Exit") || code == QLatin1String("Save") || code == QLatin1String("Clear")) {
        result_ = code == QLatin1String("Exit") ? QString() : code;
        ButtonEdit->clear();
        done(result_.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        return;
    }
    ButtonEdit->clear();
    std::optional<CodeInfo> info;
    if (!runAction(this, QStringLiteral("查询条码失败"), [&] { info = service_.lookup(code); })) return;
    if (!info) {
        Dialogs::critical(this, kError, QStringLiteral("没有生成此条码"));
        return;
    }
    // Kind 1 is a product; a packing code (2) is refused, so a package cannot be put into another
    // one.
    if (info->kind != 1) {
        Dialogs::critical(this, kError, QStringLiteral("包装的不是整机"));
        return;
    }
    if (codes_.contains(code)) return;
    codes_ << code;
    infos_ << *info;
    showList();
}

void TfrmCard::deleteSelected() {
    for (QTreeWidgetItem* item : tlSetWrkGrp->selectedItems()) {
        // Found by code, not by row number, because each removal shifts the rest: with A, B, C, D
        // and B and D selected, removing B moves D from 3 to 2.
        const int i = static_cast<int>(codes_.indexOf(item->text(0)));
        if (i < 0) continue;
        codes_.removeAt(i);
        infos_.removeAt(i);
    }
    showList();
}

void TfrmCard::showList() {
    // Clearing deletes the tree items, so pointers from selectedItems() are dead afterwards;
    // deleteSelected() calls this only after its loop.
    tlSetWrkGrp->clear();
    for (int i = 0; i < codes_.size(); ++i)
        tlSetWrkGrp->addTopLevelItem(
            new QTreeWidgetItem(QStringList{codes_[i], infos_[i].productNo, infos_[i].productName}));
}

}  // namespace mes::packing
