// The one error path of a window action. Every slot that calls the store
// runs its body through runAction (or runChecked, when the store's rules may
// refuse): an error never leaves the slot, the database's own text (code and
// statement too) always reaches the trace, and the user sees the system's
// message followed by the database's one-line reason. A Refusal is no failure: it is
// shown as the rule's own message.
#pragma once

#include "dialogs.h"

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

class QWidget;

namespace mes {

class SqlTrace;

// A rule of the system's data refused an action: the system's own message,
// shown as it stands, never as a database failure.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& text, const QString& caption = kSystemCaption, int field = 0)
        : std::runtime_error(text.toStdString()), text_(text), caption_(caption), field_(field) {}
    const QString& text() const { return text_; }
    const QString& caption() const { return caption_; }
    // Which input the refusal is about (the store's own numbering); 0 none.
    int field() const { return field_; }

private:
    QString text_;
    QString caption_;
    int field_ = 0;
};

// Where failed actions are traced. The data module installs its trace when it
// opens (both programs); without one the failure is still shown.
void setActionTrace(SqlTrace* trace);
SqlTrace* actionTrace();

// What a failed action shows. MESSAGE is the system's own text for this
// action (may be empty); the error's text follows it on a new line.
struct ActionError {
    QString message;
    QString caption = kSystemCaption;
    Dialogs::Kind kind = Dialogs::Kind::Critical;
};

// The text of ERROR as the user sees it after MESSAGE (of a database error
// the system's sentence or the server's one-line reason, never the statement
// or its context), and as the trace keeps it (the whole text, native code
// and statement). Handles db::DbError, any std::exception and unknown throws.
QString actionErrorText(std::exception_ptr error);
QString actionErrorTrace(std::exception_ptr error);

// Traces ERROR after MESSAGE (may be empty) without showing it: for reads
// whose failure leaves a default the caller shows in its place.
void traceActionError(const QString& message, std::exception_ptr error);

// Traces ERROR after MESSAGE and gives the text a box shows for it: for a
// plain class that hands a failure to its window as text (a station's scan
// and save results).
QString failureText(const QString& message, std::exception_ptr error);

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

// Runs FN. A Refusal is shown with KIND and handed to ON_REFUSAL; any other
// error is traced and shown after MESSAGE. True when FN ran through.
template <class Fn, class OnRefusal>
bool runChecked(QWidget* parent, const ActionError& how, Dialogs::Kind kind, Fn&& fn, OnRefusal&& onRefusal) {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const Refusal& r) {
        if (kind == Dialogs::Kind::Warning)
            Dialogs::warning(parent, r.caption(), r.text());
        else
            Dialogs::information(parent, r.caption(), r.text());
        onRefusal(r);
    } catch (...) {
        reportActionError(parent, how, std::current_exception());
    }
    return false;
}
template <class Fn, class OnRefusal>
bool runChecked(QWidget* parent, const QString& message, Dialogs::Kind kind, Fn&& fn, OnRefusal&& onRefusal) {
    return runChecked(parent, ActionError{message}, kind, std::forward<Fn>(fn), std::forward<OnRefusal>(onRefusal));
}
// HOW says how any other error than a Refusal is shown.
template <class Fn>
bool runChecked(QWidget* parent, const ActionError& how, Dialogs::Kind kind, Fn&& fn) {
    return runChecked(parent, how, kind, std::forward<Fn>(fn), [](const Refusal&) {});
}
template <class Fn>
bool runChecked(QWidget* parent, const QString& message, Dialogs::Kind kind, Fn&& fn) {
    return runChecked(parent, message, kind, std::forward<Fn>(fn), [](const Refusal&) {});
}

}  // namespace mes
