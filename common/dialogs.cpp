#include "dialogs.h"

#include "dialog_box.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace mes {
namespace {

Dialogs::Handler& handler() {
    static Dialogs::Handler h;
    return h;
}

Dialogs::Answer showBox(QWidget* parent, const Dialogs::Message& m) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Nobody could see a box here (no widgets, or no screen): the message
        // goes to standard error instead of waiting for a click forever.
        std::fprintf(stderr, "%s: %s\n", qPrintable(m.caption), qPrintable(m.text));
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
    const Answer a = show(p, {Kind::Question, c, t, true});
    return a == Answer::Ok ? Answer::Yes : a;
}

}  // namespace mes
