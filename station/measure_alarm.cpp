/*
 * Plays the alarm sound through an external player process and counts the blink ticks. The sound
 * file and player are chosen once, at construction. AlarmBlink holds no timer or widget: its
 * caller asks for each tick and carries out what the result says.
 */
#include "measure_alarm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace mes::station {
namespace {

class FileAlarmSound final : public AlarmSound {
public:
    explicit FileAlarmSound(const QString& home) {
        const QDir dir(home);
        file_ = dir.filePath(QStringLiteral("DB/Error.wav"));
        if (!QFileInfo::exists(file_)) file_ = dir.filePath(QStringLiteral("DB/Error.mp3"));
        if (!QFileInfo::exists(file_)) {
            qWarning("Floorpost: no alarm sound file (DB/Error.wav or DB/Error.mp3); the alarm beeps");
            file_.clear();
        }
        const bool mp3 = file_.endsWith(QLatin1String(".mp3"));
        const QStringList players = mp3 ? QStringList{QStringLiteral("ffplay"), QStringLiteral("mpg123")}
                                        : QStringList{QStringLiteral("paplay"), QStringLiteral("aplay"), QStringLiteral("ffplay")};
        // List order is preference: the first player found wins. With none installed player_ ends
        // empty, and play() beeps.
        for (const QString& p : players)
            if (!(player_ = QStandardPaths::findExecutable(p)).isEmpty()) break;
    }
    ~FileAlarmSound() override { stop(); }

    void play() override {
        // A QProcess cannot start while it is still running, so the earlier sound ends first.
        stop();
        if (file_.isEmpty() || player_.isEmpty()) {
            QApplication::beep();
            return;
        }
        QStringList args;
        if (player_.endsWith(QLatin1String("ffplay"))) args << QStringLiteral("-nodisp") << QStringLiteral("-autoexit")
                                                             << QStringLiteral("-loglevel") << QStringLiteral("quiet");
        args << file_;
        process_.start(player_, args);
    }
    void stop() override {
        if (process_.state() != QProcess::NotRunning) {
            // Blocks the caller for at most 500 ms while the killed player ends.
            process_.kill();
            process_.waitForFinished(500);
        }
    }

private:
    QString file_;
    QString player_;
    QProcess process_;
};

}  // namespace

std::unique_ptr<AlarmSound> makeFileAlarmSound(const QString& home) { return std::make_unique<FileAlarmSound>(home); }

AlarmBlink::Tick AlarmBlink::tick() {
    Tick t;
    if (!running_) return t;
    // The twentieth toggling call leaves counter_ at 20; the next call reports stop without a
    // toggle and resets the state.
    if (counter_ >= kTicks) {
        t.stop = true;
        counter_ = 0;
        running_ = false;
        return t;
    }
    t.playAgain = counter_ % 5 == 4;
    t.toggleRed = true;
    ++counter_;
    return t;
}

}  // namespace mes::station
