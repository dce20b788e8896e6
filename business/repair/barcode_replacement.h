// Exchanging barcodes after a repair: a component's barcode inside an
// assembled product, or a finished product's own barcode. Every value is
// compared trimmed; a replacement is refused (RepairRefusal) unless both
// codes name the same product and the change would really change something;
// the change and its log row (tabReplaceCode) are one transaction.
#pragma once

#include "database.h"

#include <QString>

namespace mes::repair {

namespace replace_text {
inline const QString parentEmpty = QStringLiteral("被替换的父条码不能为空!");
inline const QString oldEmpty = QStringLiteral("被替换的条码不能为空!");
inline const QString newEmpty = QStringLiteral("替换的条码不能为空!");
inline const QString otherProduct = QStringLiteral("两个条码代表的不是同一种商品,不能替换!");
inline const QString sameCode = QStringLiteral("新旧条码相同，不需要替换!");
inline const QString notInside = QStringLiteral("父条码中没有此旧条码，不能替换!");
inline const QString newInUse = QStringLiteral("新条码已被使用，不能替换!");
inline const QString finishedOldEmpty = QStringLiteral("旧条码不能为空!");
inline const QString finishedNewEmpty = QStringLiteral("新条码不能为空!");
inline const QString oldUnknown = QStringLiteral("旧条码没有进入系统，请重新输入!");
inline const QString newUnknown = QStringLiteral("新条码不存在，请重新输入!");
inline const QString done = QStringLiteral("条码替换成功!");
}  // namespace replace_text

// What the shown product information says.
struct ReplacedProduct {
    qint64 id = 0;
    QString productNo;
    QString productName;
    QString typeName;
    // The three lines under "商品信息:".
    QString info() const;
};

class BarcodeReplacement {
public:
    explicit BarcodeReplacement(db::Database& db) : db_(db) {}

    // Checks a replacement of OLD by NEW inside PARENT without writing;
    // returns the product both codes name.
    ReplacedProduct checkInside(const QString& parent, const QString& oldCode, const QString& newCode);
    // Replaces OLD by NEW in PARENT's first binding of OLD and logs it
    // (iFlag 1). NEW must be free: bound nowhere, and not holding PARENT.
    ReplacedProduct replaceInside(const QString& parent, const QString& oldCode, const QString& newCode);
    // Moves finished product OLD's route record, bindings, packing and store
    // entries, sales bills, repair receipts, issues and records (and its
    // client) to NEW, a registered code of the same product that has no
    // history of its own and was never replaced, and logs it (iFlag 2). The
    // log row retires OLD in the same transaction (db::replacedBy).
    void replaceFinished(const QString& oldCode, const QString& newCode);

    // The "成功"/"失败" line of an inside replacement.
    static QString outcome(const QString& oldCode, const QString& newCode, bool ok);

private:
    bool productOf(const QString& code, ReplacedProduct* out);
    void log(const QString& parent, const QString& oldCode, const QString& newCode, int flag);

    db::Database& db_;
};

}  // namespace mes::repair
