/*
 * Routes messages, modal dialogs, file requests and the tick through four replaceable hooks. A
 * request goes to its hook when one is set and otherwise to the real Qt dialog or the clock. The
 * hooks are process-wide statics, so one that is set stays in force for later callers until it is
 * set again.
 */
#include "dialogs.h"

#include "dialog_box.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include <chrono>
#include <cstdio>

namespace mes {
namespace {

// A function-local static is built on first use, so a hook can be set even while statics of other
// files are still being initialised. The returned reference lets the setter assign the very object
// that callers test.
Dialogs::Handler& handler() {
    static Dialogs::Handler h;
    return h;
}

Dialogs::Runner& runner() {
    static Dialogs::Runner r;
    return r;
}

Dialogs::FileChooser& chooser() {
    static Dialogs::FileChooser c;
    return c;
}

Dialogs::TickSource& tickSource() {
    static Dialogs::TickSource t;
    return t;
}

QString askForFile(QWidget* parent, const FileRequest& r) {
    QFileDialog dialog(parent, r.title, r.folder);
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(r.defaultSuffix);
    if (!r.filter.isEmpty()) dialog.setNameFilter(r.filter);
    if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
    // An accepted dialog without a file counts as cancelled, which also keeps first() off an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

Dialogs::Answer showBox(QWidget* parent, const Dialogs::Message& m) {
    // The order matters: platformName() is asked only once a QApplication is known to exist.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Nobody could see a box here (no widgets, or no screen): the message
        // goes to standard error instead of waiting for a click forever.
        std::fprintf(stderr, "%s: %s\n", qPrintable(m.caption), qPrintable(m.text));
        // A question that offers Cancel is answered No here as well.
        return m.kind == Dialogs::Kind::Question ? Dialogs::Answer::No : Dialogs::Answer::Ok;
    }
    const std::unique_ptr<QMessageBox> box = messageBox(parent, m);
    box->exec();
    return answerOf(*box, m);
}

}  // namespace

void Dialogs::setHandler(Handler h) { handler() = std::move(h); }

Dialogs::Answer Dialogs::show(QWidget* parent, const Message& message) {
    if (handler()) return handler()(parent, message);
    return showBox(parent, message);
}

void Dialogs::information(QWidget* p, const QString& c, const QString& t) { show(p, {Kind::Information, c, t}); }
void Dialogs::warning(QWidget* p, const QString& c, const QString& t) { show(p, {Kind::Warning, c, t}); }
void Dialogs::critical(QWidget* p, const QString& c, const QString& t) { show(p, {Kind::Critical, c, t}); }
bool Dialogs::question(QWidget* p, const QString& c, const QString& t) {
    return show(p, {Kind::Question, c, t}) == Answer::Yes;
}
Dialogs::Answer Dialogs::questionWithCancel(QWidget* p, const QString& c, const QString& t) {
    // Only a handler can answer a question with Ok; it counts as Yes here, while question()
    // returns false for it.
    const Answer a = show(p, {Kind::Question, c, t, true});
    return a == Answer::Ok ? Answer::Yes : a;
}

void Dialogs::setRunner(Runner r) { runner() = std::move(r); }

int Dialogs::run(QDialog& dialog) {
    if (runner()) return runner()(dialog);
    return dialog.exec();
}

void Dialogs::setFileChooser(FileChooser c) { chooser() = std::move(c); }

QString Dialogs::chooseFile(QWidget* parent, const FileRequest& request) {
    if (chooser()) return chooser()(parent, request);
    return askForFile(parent, request);
}

QString Dialogs::openFile(QWidget* parent, const QString& title, const QString& filter) {
    FileRequest r;
    r.title = title;
    r.filter = filter;
    return chooseFile(parent, r);
}

QString Dialogs::saveFile(QWidget* parent, const QString& title, const QString& proposed, const QString& filter) {
    FileRequest r;
    r.save = true;
    r.title = title;
    // PROPOSED travels in folder even when it is a whole path; fileName stays empty, so askForFile
    // makes no selectFile call for it.
    r.folder = proposed;
    r.filter = filter;
    return chooseFile(parent, r);
}

void Dialogs::setTickSource(TickSource t) { tickSource() = std::move(t); }

qint64 Dialogs::tick() {
    if (tickSource()) return tickSource()();
    using namespace std::chrono;
    // Counted from the clock's own epoch, so the value is no date; calls within one millisecond
    // can give the same number.
    return static_cast<qint64>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace mes
