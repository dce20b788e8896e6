// The one seam through which message boxes, questions, modal dialogs and
// file choosers are shown, and the tick that stamps an import run. Tests
// install handlers that record what would be shown and answer it, so no test
// ever blocks on a modal window.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace mes {

// The caption of the system's prompts: checks on input, refusals, failures.
inline const QString kSystemCaption = QStringLiteral("系统提示");

// What a file dialog asks for.
struct FileRequest {
    bool save = false;
    QString title;
    QString folder;
    QString defaultSuffix;
    QString fileName;
    QString filter;  // "文本文件(TXT) (*.txt)"; empty for all files
};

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

    // Runs DIALOG modally: exec() unless a test replaced the runner (the test
    // then drives the dialog and returns its result). An empty runner
    // restores exec().
    using Runner = std::function<int(QDialog& dialog)>;
    static void setRunner(Runner runner);
    static int run(QDialog& dialog);

    // Asks for a file to open or to save to; empty when the user cancels.
    // An empty chooser restores the file dialog.
    using FileChooser = std::function<QString(QWidget* parent, const FileRequest& request)>;
    static void setFileChooser(FileChooser chooser);
    static QString chooseFile(QWidget* parent, const FileRequest& request);
    // The same for an existing file, and for a file to save to (PROPOSED
    // the folder or the path offered first).
    static QString openFile(QWidget* parent, const QString& title, const QString& filter);
    static QString saveFile(QWidget* parent, const QString& title, const QString& proposed, const QString& filter);

    // A millisecond tick that only ever grows (an import stamps its run with
    // it); tests fix it. An empty source restores the steady clock.
    using TickSource = std::function<qint64()>;
    static void setTickSource(TickSource ticks);
    static qint64 tick();

private:
    static Answer show(QWidget* parent, const Message& message);
};

}  // namespace mes
