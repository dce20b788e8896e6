/*
 * Builds a small dialog that tells the operator in red that the workstation has no function set;
 * its one button closes it through accept.
 */
#include "no_function.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mes::station {

TfrmMain::TfrmMain(QWidget* parent) : QDialog(parent) {
    // The station program's name, not the form's: the operator sees it.
    setWindowTitle(QStringLiteral("Floorpost"));
    auto* col = new QVBoxLayout(this);
    infoLabel = new QLabel(QStringLiteral("您所在工位没有设置功能"), this);
    infoLabel->setStyleSheet(QStringLiteral("color: red;"));
    QFont big = infoLabel->font();
    // Enlarged relative to the label's own font, so a 9 point default becomes 15.
    big.setPointSize(big.pointSize() + 6);
    infoLabel->setFont(big);
    col->addWidget(infoLabel);
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    col->addWidget(exitButton, 0, Qt::AlignCenter);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace mes::station
