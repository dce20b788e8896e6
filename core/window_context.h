// What a working window of the office program takes from the program: the
// connection, the home folder, the server date, the account and its rights,
// the operation log. The main program fills it from the data module and the
// session; tests fill it by hand. Also the factory of a window made from its
// main window's context.
#pragma once

#include "database.h"
#include "mainwin/window_catalogue.h"

#include <QDate>
#include <QString>

#include <functional>

namespace mes {

class TfrmMain;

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
// The same for a window of MAIN, with MAIN's rights.
WindowContext contextOf(TfrmMain& main);

// The factory of a working window W made from its main window's context
// (none when the program has no connection): most windows need no more.
template <class W>
WindowFactory contextWindow() {
    WindowFactory f;
    f.create = [](TfrmMain& main, int) -> QWidget* {
        WindowContext c = contextOf(main);
        return c.db ? new W(std::move(c)) : nullptr;
    };
    return f;
}

}  // namespace mes
