// What a working window of the office program takes from the program: the
// connection, the home folder, the server date, the account and its rights,
// the operation log. The main program fills it from the data module and the
// session; tests fill it by hand. (A window made from its main window's
// context: mainwin/window_catalogue.h.)
#pragma once

#include "database.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace mes {

struct WindowContext {
    db::Database* db = nullptr;
    QString home;
    std::function<QDateTime()> serverNow;  // the server clock
    QString account;
    std::function<bool(const QString& right)> hasRight;
    std::function<void(const QString& type, const QString& window, const QString& remark)> log;

    QDate today() const { return serverNow ? serverNow().date() : QDate::currentDate(); }
    bool right(const QString& no) const { return hasRight && hasRight(no); }
};

// The context of the program's windows over the data module's connection
// and the session, without rights; one without a connection when the
// program has none.
WindowContext programContext();

}  // namespace mes
