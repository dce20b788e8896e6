// DialogCapture: for the life of the object every message box and question
// goes to it instead of the screen. It keeps what would have been shown and
// answers questions from a queue (then with the fallback, No unless the
// constructor says otherwise). A test may also drive the modal dialogs
// (onDialog, or a queue of steps: queueDialogOf), answer the file choosers
// (chooseFile) and fix the import tick (fixTick). The destructor puts back
// what it replaced.
#pragma once

#include "dialogs.h"

#include <QDialog>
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
    ~DialogCapture() {
        Dialogs::setHandler({});
        if (runs) Dialogs::setRunner({});
        if (chooses) Dialogs::setFileChooser({});
        if (ticks) Dialogs::setTickSource({});
    }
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
    // Every modal dialog goes to RUNNER, which drives it and returns its result.
    void onDialog(Dialogs::Runner runner) {
        runs = true;
        queued = false;
        Dialogs::setRunner(std::move(runner));
    }
    // Every modal dialog of type D goes to RUN, which drives it; any other
    // is rejected.
    template <class D, class Fn>
    void onDialogOf(Fn run) {
        onDialog([run = std::move(run)](QDialog& d) mutable {
            auto* dialog = dynamic_cast<D*>(&d);
            if (!dialog) return int(QDialog::Rejected);
            run(*dialog);
            return d.result();
        });
    }
    // Every modal dialog goes to the next queued step (dialogSteps), which
    // drives it and returns its result; with none left it is rejected (its
    // title kept in unansweredDialogs).
    void runQueuedDialogs() {
        onDialog([this](QDialog& d) {
            if (dialogSteps.empty()) {
                unansweredDialogs << d.windowTitle();
                return int(QDialog::Rejected);
            }
            Dialogs::Runner step = std::move(dialogSteps.front());
            dialogSteps.pop_front();
            return step(d);
        });
        queued = true;
    }
    // Queues the step for the next modal dialog, as exec() would run it: a D
    // is shown, ACT drives it (closing it or not) and its result is returned;
    // a dialog of another type is rejected, its title kept in wrongDialogs.
    // Turns the queue on (runQueuedDialogs) when it is not.
    template <class D, class Fn>
    void queueDialogOf(Fn act) {
        if (!queued) runQueuedDialogs();
        dialogSteps.push_back([this, act = std::move(act)](QDialog& d) mutable {
            auto* dialog = dynamic_cast<D*>(&d);
            if (!dialog) {
                wrongDialogs << d.windowTitle();
                return int(QDialog::Rejected);
            }
            d.show();
            act(*dialog);
            d.hide();
            return d.result();
        });
    }
    // Every file chooser answers PATH; the requests are kept in fileRequests.
    void chooseFile(const QString& path) {
        chooseFile([this, path](QWidget*, const FileRequest& r) {
            fileRequests << r;
            return path;
        });
    }
    // Every file chooser answers the path it proposes.
    void chooseProposedFile() {
        chooseFile([](QWidget*, const FileRequest& r) { return r.folder; });
    }
    void chooseFile(Dialogs::FileChooser chooser) {
        chooses = true;
        Dialogs::setFileChooser(std::move(chooser));
    }
    // The import tick answers TICK.
    void fixTick(qint64 tick) {
        ticks = true;
        Dialogs::setTickSource([tick] { return tick; });
    }

    // The texts shown since the last call, joined by '|'; the record of them
    // is cleared.
    QString takeAll() {
        const QString all = texts.join(u'|');
        messages.clear();
        shown.clear();
        texts.clear();
        return all;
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
    QList<FileRequest> fileRequests;
    std::deque<Dialogs::Runner> dialogSteps;
    QStringList unansweredDialogs;  // dialogs the queue had no step for
    QStringList wrongDialogs;       // dialogs of another type than queued

private:
    bool runs = false, chooses = false, ticks = false, queued = false;
};

}  // namespace mes::test
