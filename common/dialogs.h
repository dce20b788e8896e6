// The one seam through which message boxes and questions are shown. Tests
// install a handler that records what would be shown and answers questions,
// so no test ever blocks on a modal window.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace mes {

class Dialogs {
public:
    enum class Kind { Information, Warning, Critical, Question };
    enum class Answer { Yes, No, Ok, Cancel };

    struct Message {
        Kind kind;
        QString caption;
        QString text;
        bool withCancel = false;  // a question with a Cancel button
    };

    // Replaces how messages are shown; an empty handler restores message boxes.
    using Handler = std::function<Answer(QWidget* parent, const Message&)>;
    static void setHandler(Handler handler);

    static void information(QWidget* parent, const QString& caption, const QString& text);
    static void warning(QWidget* parent, const QString& caption, const QString& text);
    static void critical(QWidget* parent, const QString& caption, const QString& text);
    // Yes/No question; returns true for Yes.
    static bool question(QWidget* parent, const QString& caption, const QString& text);
    // Yes/No/Cancel question; returns Yes, No or Cancel.
    static Answer questionWithCancel(QWidget* parent, const QString& caption, const QString& text);

private:
    static Answer show(QWidget* parent, const Message& message);
};

}  // namespace mes
