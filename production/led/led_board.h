// What the office program says to the workshop's LED board through
// Lumacast: the link, the pages it shows, and the words for the library's
// notifications. No widgets here; the LED window drives it.
#pragma once

#include "lumacast.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <mutex>

namespace mes::production {

// The controller's fixed port and address on its link.
inline constexpr int kLedPort = 6666;
inline constexpr int kLedAddress = 1;
// The notification message number the window asks for.
inline constexpr int kLedMessage = 1025;

// Opens (or gets back) the serial link on COM number COM at 57600 baud with
// notifications; the link index, or -1.
int openLedLink(int com);

// One text line of a page.
struct LedPageLine {
    QString text;
    LedRect rect;
    int size;
};

// The greeting page: TEXT in 36 points over the middle of the board.
QList<LedPageLine> greetingPage(const QString& text);
// A figure page: the date line, then the four figure lines in 13 points.
QList<LedPageLine> figurePage(const QString& date, const QString& l1, const QString& l2, const QString& l3,
                              const QString& l4);
// The display parameters of a page's lines: 2,1,1 for the greeting, 1,1,1 otherwise.
struct LedPageStyle {
    int p3, p4, p5;
};
inline constexpr LedPageStyle kGreetingStyle{2, 1, 1};
inline constexpr LedPageStyle kFigureStyle{1, 1, 1};

// Builds a one-page program of LINES in white "宋体" and queues it on LINK
// for the controller at CONTROLLER. False when the library refused a part
// (then nothing is queued).
bool sendLedPage(int link, const QString& controller, const QList<LedPageLine>& lines, LedPageStyle style);
// Queues power on (1) or off (0).
void setLedPower(int link, const QString& controller, int value);

// The log line for a notification; empty for those that add none.
QString ledNotifyText(const LedNotify& rec);

// Carries the library's notifications from a link's worker to the GUI
// thread. The worker copies the record and posts it; nothing waits on the
// GUI thread. A receiver that is gone (a closed window) gets nothing.
class LedNotifyRelay {
public:
    using Receiver = std::function<void(const LedNotify&)>;
    // Registers with the library and delivers to RECEIVER in CONTEXT's thread.
    static void attach(QObject* context, Receiver receiver);
    // Unregisters; notifications posted before are dropped.
    static void detach(QObject* context);

private:
    static void handler(int32_t window, int32_t message, const LedNotify* rec, const void* data, void* user);
};

}  // namespace mes::production
