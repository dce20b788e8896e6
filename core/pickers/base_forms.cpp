/*
 * Builds a small dialog entirely in its constructor: a labelled edit in Panel1 above two
 * right-aligned buttons that accept or reject. It loads and stores nothing; the public members
 * give other code access to the controls.
 */
#include "base_forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mes {

TfrmOpenBase::TfrmOpenBase(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("流水线定义"));
    Panel1 = new QWidget(this);
    Label3 = new QLabel(QStringLiteral("商品名称："), Panel1);
    edt_lineName = new QLineEdit(Panel1);
    auto* row = new QHBoxLayout(Panel1);
    row->addWidget(Label3);
    row->addWidget(edt_lineName, 1);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    // Enter in the edit field then acts as 确定.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    // Panel1 already carries its own row layout, so it goes in as one widget.
    layout->addWidget(Panel1);
    layout->addLayout(buttons);
}

}  // namespace mes
