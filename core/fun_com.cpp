/*
 * Looks up product ids, parses compact dates, finds this PC's address and reserves bill numbers;
 * the functions are independent, and only the address is kept between calls.
 */
#include "fun_com.h"

#include "ids.h"
#include "sql.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace mes {

QString GetProductId(db::Database& db, const QString& productNo) {
    const QVariant id = db::scalar(db, QStringLiteral("SELECT ID FROM tabProduct WHERE ProductNO = :no"),
                                   {{QStringLiteral(":no"), productNo}});
    return id.isValid() ? id.toString() : QStringLiteral("-1");
}

// "20240315" gives 15 March 2024 at 00:00. "20240230" holds three readable numbers but no date, so
// it gives the present moment, time of day included.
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
    // The lambda runs on the first call only, so an address that changes later is not seen until
    // the program restarts.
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

QString NextWholeNo(db::Database& db, const QString& table) {
    // A failure reaches the caller's action: no bill is ever numbered 0.
    return QString::number(db::reserveNumber(db, table, QStringLiteral("WholeNO")));
}

}  // namespace mes
