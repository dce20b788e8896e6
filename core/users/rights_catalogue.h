// Every right an account can hold: the boxes of the rights dialog page by
// page, and the rights that no page of boxes carries (numbers of commands
// without a box, rights that windows test). A rights text is the numbers,
// each followed by a comma; saving keeps the numbers no box represents.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mes {

struct RightBox {
    QString page;
    QString caption;
    QString number;
    bool rarelyUsed = false;  // a box of commands that stand in no shown menu
};

// The dialog's boxes in page order, then the page "其他权限" with every
// further right the system tests.
const QList<RightBox>& rightBoxes();
// The page names in order.
QStringList rightPages();
// The page the dialog opens on.
QString firstRightPage();

// The rights text's numbers, in order (pieces a comma ends, trimmed, empty
// pieces dropped).
QStringList rightNumbers(const QString& rightsText);

// The rights text after the dialog: the CHECKED numbers in box order, then
// the numbers of OLD that no box carries, each followed by a comma.
QString buildRightsText(const QStringList& checked, const QString& oldText);

// The store list (tabPower.PlaceId) of IDS, each followed by a comma.
QString buildIdList(const QList<qint64>& ids);
QList<qint64> idListNumbers(const QString& text);

}  // namespace mes
