// A rule of the users' or the organisation's data refused an action: the
// system's own message, shown as it stands, never as a database failure.
// runChecked is the windows' one path for their actions: a refusal is shown
// as its message, anything else goes through the common error path.
#pragma once

#include "action.h"
#include "dialogs.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <utility>

class QDialog;

namespace mes {

class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& text, const QString& caption = QStringLiteral("系统提示"), int field = 0)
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

// Runs FN. A Refusal is shown with KIND and handed to ON_REFUSAL; any other
// error is traced and shown after MESSAGE. True when FN ran through.
template <class Fn, class OnRefusal>
bool runChecked(QWidget* parent, const QString& message, Dialogs::Kind kind, Fn&& fn, OnRefusal&& onRefusal) {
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
        reportActionError(parent, ActionError{message}, std::current_exception());
    }
    return false;
}
template <class Fn>
bool runChecked(QWidget* parent, const QString& message, Dialogs::Kind kind, Fn&& fn) {
    return runChecked(parent, message, kind, std::forward<Fn>(fn), [](const Refusal&) {});
}

}  // namespace mes
