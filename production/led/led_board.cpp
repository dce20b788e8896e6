/*
 * Builds the pages of the LED board, hands them to the Lumacast library and brings the library's
 * notifications back to the GUI thread. A page is a list of lines with boxes and sizes;
 * sendLedPage() turns it into a program and sends it over the link that openLedLink() returned. In
 * the other direction, handler() copies a record and posts it to the attached context, whose
 * receiver can put it into words with ledNotifyText(). Attaching, detaching and delivering share
 * one relay state, guarded by its mutex.
 */
#include "led_board.h"

#include "gbk.h"

#include <QMetaObject>

#include <cstring>

namespace mes::production {

int openLedLink(int com) {
    LedLink link;
    // Fields not set below reach the library as zero instead of stack leftovers.
    std::memset(&link, 0, sizeof link);
    link.type = 0;  // serial
    link.baud = 4;  // 57600
    link.com = com;
    return LED_Open(&link, 1, 0, kLedMessage);
}

QList<LedPageLine> greetingPage(const QString& text) { return {{text, LedRect{0, 24, 160, 80}, 36}}; }

QList<LedPageLine> figurePage(const QString& date, const QString& l1, const QString& l2, const QString& l3,
                              const QString& l4) {
    // Each box starts where the one above it ends, at 24, 41, 58 and 75, so the lines do not
    // overlap; a larger font needs new boxes.
    return {{date, LedRect{4, 2, 160, 24}, 14},
            {l1, LedRect{4, 24, 160, 41}, 13},
            {l2, LedRect{4, 41, 160, 58}, 13},
            {l3, LedRect{4, 58, 160, 75}, 13},
            {l4, LedRect{4, 75, 160, 96}, 13}};
}

bool sendLedPage(int link, const QString& controller, const QList<LedPageLine>& lines, LedPageStyle style) {
    static const QByteArray font = toGbk(QStringLiteral("宋体"));
    constexpr uint32_t white = 0xFFFFFF;
    // The root must exist before the leaf, and the leaf before its texts. Every refusal returns
    // before the send, so a half-built page never goes out.
    if (MakeRoot(17, 1) != 1 || AddLeaf(20000) != 1) return false;
    for (const LedPageLine& l : lines) {
        const QByteArray text = toGbk(l.text);
        if (AddText(text.constData(), &l.rect, style.p3, style.p4, style.p5, font.constData(), l.size, white) != 1)
            return false;
    }
    const QByteArray ip = controller.toLatin1();
    // True only tells that the page was built. Whether the board took it comes later as a
    // notification, code 2 for done or 4 for a timeout.
    LED_SendToScreen(link, kLedAddress, ip.constData(), kLedPort);
    return true;
}

void setLedPower(int link, const QString& controller, int value) {
    const QByteArray ip = controller.toLatin1();
    LED_SetPower(link, kLedAddress, ip.constData(), kLedPort, value);
}

QString ledNotifyText(const LedNotify& r) {
    auto power = [](int v) { return v == 1 ? QStringLiteral("电源打开") : QStringLiteral("电源关闭"); };
    switch (r.code) {
    case 2:
        return QStringLiteral("发送完成");
    case 3:
        switch (r.command) {
        case 4: return QStringLiteral("查询状态成功");
        case 6: return QStringLiteral("显示屏时钟已校正");
        case 9: return power(r.value);
        case 10:
            return r.result == 99 ? QStringLiteral("处于自动开关屏模式，不能进行电源操作") : power(r.value);
        case 11: return QStringLiteral("显示屏亮度为:") + QString::number(r.value);
        case 12:
            return r.result == 99 ? QStringLiteral("处于自动调节亮度状态，不能进行亮度调节")
                                  : QStringLiteral("显示屏亮度为:") + QString::number(r.value);
        default: return {};
        }
    case 4: {
        if (r.link.type != 0) {
            // strnlen() keeps the read inside the array even when the address fills it without a
            // closing zero.
            const QString peer = QString::fromLatin1(r.ip, static_cast<int>(strnlen(r.ip, sizeof r.ip)));
            return QStringLiteral("发送超时!  类型: 网络  发往: ") + peer;
        }
        return QStringLiteral("发送超时!  类型: 串口  地址：") + QString::number(r.id);
    }
    case 9:  // the serial device went away: the library closed the port
        return QStringLiteral("通讯链路已断开!  请检查串口连接后按“建立通讯”");
    default:
        return {};
    }
}

namespace {

struct RelayState {
    std::mutex mutex;
    QObject* context = nullptr;  // cleared by detach() before the window goes
    LedNotifyRelay::Receiver receiver;
};

RelayState& relay() {
    // Never destroyed: a notification being delivered while the program
    // ends must still find it.
    static auto* s = new RelayState;
    return *s;
}

}  // namespace

void LedNotifyRelay::attach(QObject* context, Receiver receiver) {
    {
        std::lock_guard<std::mutex> g(relay().mutex);
        relay().context = context;
        relay().receiver = std::move(receiver);
    }
    // Registered only after the context and receiver are stored, so the first notification already
    // finds them.
    LED_SetNotifyHandler(&LedNotifyRelay::handler, &relay());
}

void LedNotifyRelay::detach(QObject* context) {
    {
        std::lock_guard<std::mutex> g(relay().mutex);
        // A window that is no longer the attached one changes nothing, so a late or repeated
        // detach cannot cut off a newer window.
        if (relay().context != context) return;
        relay().context = nullptr;
        relay().receiver = nullptr;
    }
    // Outside the lock: the library may wait for a delivery in progress,
    // which itself takes the lock.
    LED_SetNotifyHandler(nullptr, nullptr);
}

void LedNotifyRelay::handler(int32_t, int32_t, const LedNotify* rec, const void*, void* user) {
    if (!rec || !user) return;
    auto* s = static_cast<RelayState*>(user);
    // The posted call runs after this handler has returned, so it must not depend on the library's
    // record still being there.
    const LedNotify copy = *rec;
    // Held until the call is posted: detach() has to wait for it, so the context cannot be
    // destroyed between the check and its use.
    std::lock_guard<std::mutex> g(s->mutex);
    QObject* context = s->context;
    if (!context) return;
    // The receiver is checked again on the GUI thread: the window may close
    // between this post and its delivery.
    QMetaObject::invokeMethod(
        context,
        [copy, s, context] {
            // The receiver is copied under the lock but called without it, so it may itself call
            // detach() without blocking on the mutex.
            Receiver r;
            {
                std::lock_guard<std::mutex> g2(s->mutex);
                if (s->context != context) return;
                r = s->receiver;
            }
            if (r) r(copy);
        },
        Qt::QueuedConnection);
}

}  // namespace mes::production
