#include "retired_codes.h"

#include "sql.h"

#include <QSet>

namespace mes::db {

QString replacedBy(Database& db, const QString& code) {
    QString now;
    QSet<QString> seen{code};
    for (QString c = code;;) {
        const QVariant next = scalar(db,
                                     QStringLiteral("SELECT newCode FROM tabReplaceCode WHERE iFlag = 2 AND "
                                                    "oldCode = :c ORDER BY ID DESC LIMIT 1"),
                                     {{":c", c}});
        if (!next.isValid() || next.isNull() || seen.contains(next.toString())) return now;
        now = c = next.toString();
        seen.insert(c);
    }
}

QString retiredCodeText(const QString& code, const QString& newCode) {
    return QStringLiteral("条码") + code + QStringLiteral("已被替换为新条码") + newCode +
           QStringLiteral("，不能再使用!");
}

QString retiredCodeRefusal(Database& db, const QString& code) {
    if (code.isEmpty()) return {};
    // Held first: a replacement of the code that is under way finishes
    // before the log is read below (a new statement sees its commit).
    if (db.transactionDepth() > 0 && db.isPostgres())
        query(db, QStringLiteral("SELECT ID FROM tabCrtCode WHERE TmpCode = :c") + db.dialect().forKeyShare(),
              {{":c", code}});
    const QString now = replacedBy(db, code);
    return now.isEmpty() ? QString() : retiredCodeText(code, now);
}

}  // namespace mes::db
