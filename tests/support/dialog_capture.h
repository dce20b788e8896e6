// DialogCapture: for the life of the object every message box and question
// goes to it instead of the screen. It keeps what would have been shown and
// answers questions from a queue (then with the fallback, No unless the
// constructor says otherwise); the destructor puts message boxes back.
#pragma once

#include "dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

namespace mes::test {

class DialogCapture {
public:
    explicit DialogCapture(Dialogs::Answer questionFallback = Dialogs::Answer::No) : fallback(questionFallback) {
        Dialogs::setHandler([this](QWidget*, const Dialogs::Message& m) {
            messages << m;
            shown << m.caption + u'|' + m.text;
            texts << m.text;
            if (m.kind != Dialogs::Kind::Question) return Dialogs::Answer::Ok;
            ++questions;
            if (answers.empty()) return fallback;
            const Dialogs::Answer a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~DialogCapture() { Dialogs::setHandler({}); }
    DialogCapture(const DialogCapture&) = delete;
    DialogCapture& operator=(const DialogCapture&) = delete;

    // Queues the answer to the next question.
    void answer(Dialogs::Answer a) { answers.push_back(a); }
    void clear() {
        messages.clear();
        shown.clear();
        texts.clear();
        questions = 0;
    }
    // True when a message's text contains PART.
    bool anyContains(const QString& part) const {
        for (const Dialogs::Message& m : messages)
            if (m.text.contains(part)) return true;
        return false;
    }

    QList<Dialogs::Message> messages;
    QStringList shown;  // "caption|text", in order
    QStringList texts;  // the texts alone
    std::deque<Dialogs::Answer> answers;
    Dialogs::Answer fallback = Dialogs::Answer::No;
    int questions = 0;
};

}  // namespace mes::test
