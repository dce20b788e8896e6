#include "no_function.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mes::station {

TfrmMain::TfrmMain(QWidget* parent) : QDialog(parent) {
    // The station program's name, not the form's: the operator sees it.
    setWindowTitle(QStringLiteral("Floorpost"));
    auto* col = new QVBoxLayout(this);
    lblInfo = new QLabel(QStringLiteral("您所在工位没有设置功能"), this);
    lblInfo->setStyleSheet(QStringLiteral("color: red;"));
    QFont big = lblInfo->font();
    big.setPointSize(big.pointSize() + 6);
    lblInfo->setFont(big);
    col->addWidget(lblInfo);
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    col->addWidget(btnExit, 0, Qt::AlignCenter);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace mes::station
