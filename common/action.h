// The one error path of a window action. Every slot that calls the store
// runs its body through runAction: an error never leaves the slot, the
// database's own text (code and statement too) always reaches the trace, and
// the user sees the system's message followed by the database's text.
#pragma once

#include "dialogs.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace mes {

class SqlTrace;

// Where failed actions are traced. The data module installs its trace when it
// opens (both programs); without one the failure is still shown.
void setActionTrace(SqlTrace* trace);
SqlTrace* actionTrace();

// What a failed action shows. MESSAGE is the system's own text for this
// action (may be empty); the error's text follows it on a new line.
struct ActionError {
    QString message;
    QString caption = QStringLiteral("系统提示");
    Dialogs::Kind kind = Dialogs::Kind::Critical;
};

// The text of ERROR as the user sees it after MESSAGE, and as the trace
// keeps it (with native code and statement). Handles db::DbError, any
// std::exception and unknown throws.
QString actionErrorText(std::exception_ptr error);
QString actionErrorTrace(std::exception_ptr error);

// Traces ERROR after MESSAGE (may be empty) without showing it: for reads
// whose failure leaves a default the caller shows in its place.
void traceActionError(const QString& message, std::exception_ptr error);

// Traces and shows ERROR for the action described by HOW.
void reportActionError(QWidget* parent, const ActionError& how, std::exception_ptr error);

// Runs FN; on a throw the error is traced and shown as HOW says.
// Returns true when FN ran through without throwing.
template <class Fn>
bool runAction(QWidget* parent, const ActionError& how, Fn&& fn) {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (...) {
        reportActionError(parent, how, std::current_exception());
    }
    return false;
}

// Runs FN; on a throw the error is traced only (traceActionError). Returns
// true when FN ran through.
template <class Fn>
bool runTraced(const QString& message, Fn&& fn) {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (...) {
        traceActionError(message, std::current_exception());
    }
    return false;
}

// Shorthand: MESSAGE in the caption "系统提示", as a critical box.
template <class Fn>
bool runAction(QWidget* parent, const QString& message, Fn&& fn) {
    return runAction(parent, ActionError{message}, std::forward<Fn>(fn));
}

}  // namespace mes
