// Link table and worker threads.
#include "link_manager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "lumacast_errors.h"
#include "packet.h"
#include "serial_transport.h"
#include "udp_transport.h"

namespace lumacast {
namespace {

// A monotonic clock, so changing the system time does not disturb intervals measured with it.
class SteadyClock : public Clock {
public:
    int64_t nowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// Set on worker threads: a handler may not open or close links (a worker
// cannot join itself, and a restart would join the calling worker).
thread_local bool tOnWorker = false;

// Joins the two halves into one number for comparing links: low 5000 and high 1 give 70536.
uint32_t udpKey(const LedLink& l) { return static_cast<uint32_t>(l.udpPort) | static_cast<uint32_t>(l.udpPortHigh) << 16; }

}  // namespace

std::unique_ptr<Transport> openTransport(const LedLink& link) {
    if (link.type == kLinkUdp) return UdpTransport::open(link.udpPort);
    // Whatever is not UDP is opened as serial; openLink has already turned away other types.
    return SerialTransport::open(serialDevicePath(link.com), link.baud, link.handshake);
}

// One open port with its worker thread. It is held by shared_ptr, so a caller that looked it up
// just before closeLink can still lock its mutex; a null protocol then tells that caller the link
// is gone.
struct LinkManager::Link : NotifySink {
    LinkManager* manager = nullptr;
    LedLink record{};
    // The buffer comes from calloc, so it has to go back through free.
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Free> buffer;
    std::mutex protocolMutex;  // held while queueing and while the worker is swapped
    std::unique_ptr<Transport> transport;
    std::unique_ptr<LinkProtocol> protocol;
    std::thread worker;
    std::atomic<bool> stop{false};
    std::atomic<bool> lost{false};  // the worker ended on a lost line

    void notify(const LedNotify& rec, const void* data) override { manager->deliver(rec, data); }

    void stopWorker() {
        // Joined before protocolMutex is taken: a handler running on this worker may be queueing
        // on its own link, and holding the mutex here would deadlock. A link whose worker never
        // started skips the join.
        if (worker.joinable()) {
            stop = true;
            worker.join();
        }
        std::lock_guard<std::mutex> g(protocolMutex);
        // The protocol was built on a reference to the transport, so it is destroyed first.
        protocol.reset();
        transport.reset();
    }
};

LinkManager::LinkManager() : LinkManager(Options{}) {}

LinkManager::LinkManager(Options options) : options_(std::move(options)) {
    // A clock supplied in the options is borrowed and must outlive the manager; otherwise the
    // manager owns one.
    if (!options_.clock) {
        ownClock_ = std::make_unique<SteadyClock>();
        options_.clock = ownClock_.get();
    }
    if (!options_.factory) options_.factory = openTransport;
}

LinkManager::~LinkManager() {
    std::map<int, std::shared_ptr<Link>> links;
    {
        std::lock_guard<std::mutex> g(tableMutex_);
        // Emptied under the lock but stopped outside it, because a worker's handler may still need
        // the table while it is being joined.
        links.swap(links_);
    }
    for (auto& [i, l] : links) l->stopWorker();
}

// The previous worker must have been joined already, since assigning over a running std::thread
// terminates the process. If the port does not open, nothing in the link has changed.
bool LinkManager::startWorker(Link& link) {
    auto transport = options_.factory(link.record);
    if (!transport) return false;
    std::lock_guard<std::mutex> g(link.protocolMutex);
    link.transport = std::move(transport);
    link.protocol = std::make_unique<LinkProtocol>(link.record, *link.transport, *options_.clock, link,
                                                   link.buffer.get(), kReceiveBufferSize, options_.timing);
    // Cleared before the thread starts; after a restart the old flag would end the new worker at
    // once.
    link.stop = false;
    link.lost = false;
    // The thread works with plain pointers into the link. They stay valid because stopWorker joins
    // it before destroying the protocol.
    LinkProtocol* protocol = link.protocol.get();
    std::atomic<bool>* stop = &link.stop;
    std::atomic<bool>* lost = &link.lost;
    const int pollMs = options_.pollMs;
    link.worker = std::thread([protocol, stop, lost, pollMs] {
        tOnWorker = true;
        while (!stop->load() && !protocol->lost()) protocol->step(pollMs);
        // A lost line was closed and reported by the protocol: the worker
        // ends rather than poll a dead port; the next open starts a new one.
        if (protocol->lost()) *lost = true;
    });
    return true;
}

int LinkManager::openLink(const LedLink* record, int32_t notify, int32_t window, int32_t message) {
    if (!record) return setLastError(LedError::NullArgument), -1;
    // Tested before opsMutex_ is taken: a closing thread holds that mutex while it joins this very
    // worker, so waiting for it here would not end.
    if (tOnWorker) return setLastError(LedError::InsideNotification), -1;
    if (record->type != kLinkSerial && record->type != kLinkUdp) return setLastError(LedError::BadLinkType), -1;
    // Held to the end, so opens and closes run one after another and two opens of the same port
    // cannot both miss it in the table.
    std::lock_guard<std::mutex> ops(opsMutex_);

    std::shared_ptr<Link> found;
    size_t open = 0;
    {
        std::lock_guard<std::mutex> g(tableMutex_);
        open = links_.size();
        for (auto& [i, l] : links_) {
            const LedLink& r = l->record;
            if (r.type != record->type) continue;
            // Serial links are the same when their com matches, UDP links when the joined port
            // does. Types were compared first, so equal numbers of different types do not clash.
            if (r.type == kLinkSerial ? r.com == record->com : udpKey(r) == udpKey(*record)) {
                found = l;
                break;
            }
        }
    }
    if (found) {
        LedLink& r = found->record;
        // A link whose line was lost opens its port afresh whatever it is
        // asked for.
        if (!found->lost && r.notify == notify && r.window == window && r.message == message &&
            (r.type != kLinkSerial || r.baud == record->baud))
            return setLastError(LedError::Ok), r.index;
        // The old transport has to be gone before the same port can be opened again.
        found->stopWorker();
        {
            // findLink copies the record under this mutex and so does not see it half changed. The
            // index stays the same, so the caller's number remains good after a reopen.
            std::lock_guard<std::mutex> g(found->protocolMutex);
            r.baud = record->baud;
            r.message = message;
            r.notify = notify;
            r.window = window;
        }
        if (!startWorker(*found)) {
            std::lock_guard<std::mutex> g(tableMutex_);
            // The old port is already closed, so a failed reopen removes the link and its index
            // becomes unknown.
            links_.erase(r.index);
            return setLastError(LedError::PortOpenFailed), -1;
        }
        return setLastError(LedError::Ok), r.index;
    }

    // Applies to new links; a reopen has returned above and works even with a full table.
    if (open >= static_cast<size_t>(kMaxLinks)) return setLastError(LedError::TooManyLinks), -1;
    auto link = std::make_shared<Link>();
    link->manager = this;
    link->record = *record;
    // Zeroed (no stale bytes between short blocks reach a handler), and by
    // calloc, so its pages cost nothing until a transfer touches them.
    link->buffer.reset(static_cast<uint8_t*>(std::calloc(kReceiveBufferSize, 1)));
    if (!link->buffer) return setLastError(LedError::OutOfMemory), -1;
    link->record.buffer = 0;
    link->record.bufferSize = static_cast<int32_t>(kReceiveBufferSize);
    link->record.notify = notify;
    link->record.window = window;
    link->record.message = message;
    // Set before the worker starts, because the protocol is built from this record.
    link->record.index = nextIndex_;
    // The link enters the table after its port has opened. On failure the shared_ptr frees it, and
    // the index is left for the next attempt.
    if (!startWorker(*link)) return setLastError(LedError::PortOpenFailed), -1;
    {
        std::lock_guard<std::mutex> g(tableMutex_);
        links_[nextIndex_] = link;
    }
    setLastError(LedError::Ok);
    // Numbers go up and are not given out again after a close, so an old index cannot reach a
    // newer link.
    return nextIndex_++;
}

bool LinkManager::closeLink(int index) {
    if (tOnWorker) return setLastError(LedError::InsideNotification), false;
    std::lock_guard<std::mutex> ops(opsMutex_);
    std::shared_ptr<Link> link;
    {
        std::lock_guard<std::mutex> g(tableMutex_);
        auto it = links_.find(index);
        if (it == links_.end()) return setLastError(LedError::UnknownLink), false;
        link = it->second;
        // Removed first, so new calls no longer find the link while its worker is still finishing.
        links_.erase(it);
    }
    // Joined outside the table lock: the worker's handler may still queue
    // commands on other links meanwhile.
    link->stopWorker();
    setLastError(LedError::Ok);
    return true;
}

// Returns a shared reference, which keeps the link alive after the table lock is released.
std::shared_ptr<LinkManager::Link> LinkManager::lookup(int index) {
    std::lock_guard<std::mutex> g(tableMutex_);
    auto it = links_.find(index);
    return it == links_.end() ? nullptr : it->second;
}

bool LinkManager::findLink(int index, LedLink* out) {
    auto link = lookup(index);
    if (!link) return false;
    std::lock_guard<std::mutex> g(link->protocolMutex);
    if (out) *out = link->record;
    return true;
}

bool LinkManager::makeEndpoint(const Link& link, const char* ip, int32_t port, Endpoint& out) {
    out = Endpoint{};
    out.port = port;
    if (!ip) ip = "";
    // Kept (cut to fit) for the notification even when it is refused.
    std::snprintf(out.ip, sizeof out.ip, "%s", ip);
    // Equal length is refused too, because the terminating zero needs a place. A null address has
    // become an empty string by now, which a serial link accepts.
    if (std::strlen(ip) >= sizeof out.ip) return false;
    // A serial link carries the address along unused.
    return link.record.type != kLinkUdp || validIpv4(ip);
}

int LinkManager::queueTransfer(int index, std::vector<uint8_t> data, uint8_t address, const char* ip, int32_t port,
                               bool reportRefusal) {
    auto link = lookup(index);
    if (!link) return setLastError(LedError::UnknownLink), -1;
    Endpoint to;
    const bool reachable = makeEndpoint(*link, ip, port, to);
    // With reportRefusal off, a bad address ends here and nothing reaches the worker.
    if (!reachable && !reportRefusal) return setLastError(LedError::BadAddress), -1;
    // Nothing would ever send it: a lost line keeps no queue growing.
    if (link->lost) return setLastError(LedError::LinkLost), -1;
    std::lock_guard<std::mutex> g(link->protocolMutex);
    // The protocol is null once the link was closed, or while openLink is restarting it, even
    // though the lookup succeeded.
    if (!link->protocol) return setLastError(LedError::UnknownLink), -1;
    // A refused address is queued with the flag set, so the caller gets -1 and the worker still
    // has an entry to report on.
    link->protocol->queueTransfer(address, to, std::move(data), !reachable);
    if (!reachable) return setLastError(LedError::BadAddress), -1;
    setLastError(LedError::Ok);
    return 0;
}

int LinkManager::queueCommand(int index, uint16_t code, uint8_t address, int32_t value, const char* ip, int32_t port,
                              const LedSystemTime* time) {
    auto link = lookup(index);
    if (!link) return setLastError(LedError::UnknownLink), -1;
    Endpoint to;
    const bool reachable = makeEndpoint(*link, ip, port, to);
    // Checked before queueing, so on a lost line even a refused address returns LinkLost and
    // produces no notification.
    if (link->lost) return setLastError(LedError::LinkLost), -1;
    std::lock_guard<std::mutex> g(link->protocolMutex);
    if (!link->protocol) return setLastError(LedError::UnknownLink), -1;
    // A refused address still gets its answer: "no answer" from the worker.
    link->protocol->queueCommand(address, to, commandBlock(code, address, value, time), !reachable);
    if (!reachable) return setLastError(LedError::BadAddress), -1;
    setLastError(LedError::Ok);
    return 0;
}

// Handler and user pointer change together under the mutex, so deliver cannot pair an old one with
// a new one. A delivery that has already copied the old pair may still call it after this returns.
void LinkManager::setHandler(LedNotifyHandler handler, void* user) {
    std::lock_guard<std::mutex> g(handlerMutex_);
    handler_ = handler;
    handlerUser_ = user;
}

size_t LinkManager::linkCount() {
    std::lock_guard<std::mutex> g(tableMutex_);
    return links_.size();
}

void LinkManager::deliver(const LedNotify& rec, const void* data) {
    // A link opened with notify 0 stays silent whatever handler is set.
    if (rec.link.notify == 0) return;
    LedNotifyHandler handler;
    void* user;
    {
        std::lock_guard<std::mutex> g(handlerMutex_);
        handler = handler_;
        user = handlerUser_;
    }
    // Called with handlerMutex_ released, so the handler may itself call setHandler. It runs on
    // the thread that reported the event, and rec is lent for the call.
    if (handler) handler(rec.link.window, rec.link.message, &rec, data, user);
}

LinkManager& linkManager() {
    // Built at first use; its destructor stops the remaining workers when the process exits
    // normally.
    static LinkManager manager;
    return manager;
}

}  // namespace lumacast
