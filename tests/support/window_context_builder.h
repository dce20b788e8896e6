// windowContext: the context a working window takes, as a test gives it: the
// database, the home folder, the account, a server clock stopped at NOW (none
// when NOW is invalid) and the rights HASRIGHT grants (none when empty).
#pragma once

#include "window_context.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace mes::test {

inline WindowContext windowContext(db::Database& db, const QString& home = {}, const QString& account = {},
                                   const QDateTime& now = {},
                                   std::function<bool(const QString& right)> hasRight = {}) {
    WindowContext c;
    c.db = &db;
    c.home = home;
    c.account = account;
    if (now.isValid()) c.serverNow = [now] { return now; };
    c.hasRight = std::move(hasRight);
    return c;
}

// Rights for windowContext: every right, or those listed.
inline std::function<bool(const QString&)> allRights() {
    return [](const QString&) { return true; };
}
inline std::function<bool(const QString&)> rightsIn(QStringList rights) {
    return [rights = std::move(rights)](const QString& no) { return rights.contains(no); };
}

}  // namespace mes::test
