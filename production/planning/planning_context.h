// What the planning windows take from the program: the connection, the
// home folder, the server date, the account and its rights, the operation
// log. The main program fills it from the data module and the session;
// tests fill it by hand.
#pragma once

#include "database.h"

#include <QDate>
#include <QString>

#include <functional>

class QDialog;

namespace mes::production {

struct PlanningContext {
    db::Database* db = nullptr;
    QString home;
    std::function<QDateTime()> serverNow;  // the server clock
    QString account;
    std::function<bool(const QString& right)> hasRight;
    std::function<void(const QString& type, const QString& window, const QString& remark)> log;

    QDate today() const { return serverNow ? serverNow().date() : QDate::currentDate(); }
    bool right(const QString& no) const { return hasRight && hasRight(no); }
};

// How the planning windows run their modal dialogs: exec() unless a test
// replaced it (the test then drives the dialog and returns its result).
using DialogRunner = std::function<int(QDialog& dialog)>;
void setDialogRunner(DialogRunner runner);
int runDialog(QDialog& dialog);

}  // namespace mes::production
