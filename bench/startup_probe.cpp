// Loaded into an unchanged TovicMES or Floorpost (LD_PRELOAD) by bench_startup.
// When the application object is made it installs an application-wide event
// filter that tells the bench, on the file descriptor MES_PROBE_FD, the
// monotonic clock (ns) at these moments:
//   login <ns>   the login dialog was shown and the event loop then went idle
//   ok <ns>      just before its OK button is clicked (only with MES_PROBE_LOGIN)
//   window <ns> <class> <title>  the next window was shown and the event
//                loop then went idle
// MES_PROBE_LOGIN ("account:password") fills the real dialog's boxes and
// clicks its real OK button; without it the process ends at the login.
// Any message box ends the process with "error <text>". The process ends
// with _exit as soon as it has said what was asked.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void say(const QByteArray& line) {
    static const int fd = qEnvironmentVariableIntValue("MES_PROBE_FD");
    const QByteArray out = line + '\n';
    const ssize_t n = ::write(fd, out.constData(), static_cast<size_t>(out.size()));
    (void)n;
}

void sayAt(const char* what, long long ns) { say(QByteArray(what) + ' ' + QByteArray::number(ns)); }

// Runs FN once, when the event loop next waits for events.
template <class Fn>
void whenIdle(Fn fn) {
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     qApp, fn, Qt::SingleShotConnection);
}

class Probe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow()) return false;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            say("error " + (box->windowTitle() + QStringLiteral(": ") + box->text()).toUtf8().replace('\n', ' '));
            ::_exit(3);
        }
        if (!loginSeen_) {
            auto* user = w->findChild<QLineEdit*>(QStringLiteral("userBox"));
            auto* pwd = w->findChild<QLineEdit*>(QStringLiteral("passwordBox"));
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("okButton"));
            if (!user || !pwd || !ok) return false;
            loginSeen_ = true;
            login_ = w;
            whenIdle([user, pwd, ok] {
                sayAt("login", nowNs());
                const QByteArray login = qgetenv("MES_PROBE_LOGIN");
                const qsizetype colon = login.indexOf(':');
                if (colon < 0) ::_exit(0);
                user->setText(QString::fromUtf8(login.left(colon)));
                pwd->setText(QString::fromUtf8(login.mid(colon + 1)));
                sayAt("ok", nowNs());
                ok->click();
            });
            return false;
        }
        if (w != login_ && !windowSeen_) {
            windowSeen_ = true;
            const QByteArray what = QByteArray(w->metaObject()->className()) + ' ' + w->windowTitle().toUtf8();
            whenIdle([what] {
                say("window " + QByteArray::number(nowNs()) + ' ' + what);
                ::_exit(0);
            });
        }
        return false;
    }

private:
    bool loginSeen_ = false;
    bool windowSeen_ = false;
    QPointer<QWidget> login_;  // null once the dialog is gone
};

void installProbe() {
    if (!qEnvironmentVariableIsSet("MES_PROBE_FD")) return;
    qApp->installEventFilter(new Probe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
