#include "fun_com.h"

#include "db_error.h"
#include "dm_public.h"
#include "ids.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace mes {

QString GetProductId(TdmPublic& dm, const QString& productNo) {
    db::ResultSet q;
    if (dm.ExecSql(QStringLiteral("select ID from tabProduct where ProductNO = :no"), {{":no", productNo}}, &q) &&
        !q.isEmpty())
        return q.text(0, 0);
    return QStringLiteral("-1");
}

QDateTime CompactToDate(const QString& text) {
    bool okY = false, okM = false, okD = false;
    const int y = text.left(4).toInt(&okY);
    const int m = text.mid(4, 2).toInt(&okM);
    const int d = text.mid(6).toInt(&okD);
    const QDate date(y, m, d);
    if (!okY || !okM || !okD || !date.isValid()) return QDateTime::currentDateTime();
    return QDateTime(date, QTime(0, 0));
}

QString GetLocalIP() {
    static const QString ip = [] {
        for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
            const auto flags = nif.flags();
            if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack)) continue;
            for (const QNetworkAddressEntry& e : nif.addressEntries())
                if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) return e.ip().toString();
        }
        return QStringLiteral("127.0.0.1");
    }();
    return ip;
}

QString NextWholeNo(TdmPublic& dm, const QString& table) {
    if (!dm.acnDB()) return QStringLiteral("0");
    try {
        return QString::number(db::reserveNumber(*dm.acnDB(), table, QStringLiteral("WholeNO")));
    } catch (const db::DbError&) {
        return QStringLiteral("0");
    }
}

}  // namespace mes
