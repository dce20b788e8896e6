// The Qt side of Tagpress's reporter; lives outside the library so that
// Tagpress itself needs no Qt.
#include "tagpress_qt_reporter.h"

#include "dialogs.h"
#include "tagpress.h"

#include <QApplication>
#include <QThread>

#include <cstdio>

namespace tagpress {
namespace {

void qtReporter(const TagpressReport* r, void*) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && QThread::currentThread() == app->thread()) {
        mes::Dialogs::information(nullptr, QString::fromUtf8(r->caption),
                                  QString::fromUtf8(r->message));
        return;
    }
    std::fprintf(stderr, "%s [Tagpress %d] %s%s%s%s\n", r->caption, r->code, r->message,
                 *r->detail ? " (" : "", r->detail, *r->detail ? ")" : "");
}

}  // namespace

void installQtReporter() { TagpressSetReporter(&qtReporter, nullptr); }

}  // namespace tagpress
