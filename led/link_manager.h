// The link table: opens, reopens and closes links, each with its transport,
// its protocol state machine and one worker thread, and hands commands and
// transfers to them. Notifications go to the registered handler.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "link_protocol.h"
#include "lumacast.h"
#include "transport.h"

namespace lumacast {

using TransportFactory = std::function<std::unique_ptr<Transport>(const LedLink&)>;

// Opens the serial port or UDP socket a link record names; null on failure.
std::unique_ptr<Transport> openTransport(const LedLink& link);

class LinkManager {
public:
    struct Options {
        Clock* clock = nullptr;  // null: the steady system clock
        LinkTiming timing{};
        TransportFactory factory;  // null: openTransport
        int pollMs = 10;           // longest wait of one worker turn
    };

    LinkManager();
    explicit LinkManager(Options options);
    // Closes every link, waiting for each worker.
    ~LinkManager();
    LinkManager(const LinkManager&) = delete;
    LinkManager& operator=(const LinkManager&) = delete;

    // Index of the new or reopened link, or -1 (last error says why). A link
    // whose line was lost (notification 9) is reopened: its port is opened
    // again, and when that fails the link is forgotten (-1).
    int openLink(const LedLink* record, int32_t notify, int32_t window, int32_t message);
    // False for an unknown index or a call from a worker thread.
    bool closeLink(int index);
    // Copies the stored record (when `out` is not null); false for an unknown index.
    bool findLink(int index, LedLink* out);
    // -1 for an unknown link or a bad address; the data is copied. A bad
    // address is also reported as "no answer" (code 4) by the link's worker
    // when REPORTREFUSAL is set, so that a caller without a result hears of it.
    int queueTransfer(int index, std::vector<uint8_t> data, uint8_t address, const char* ip, int32_t port,
                      bool reportRefusal = true);
    // Builds the command block; the clock command carries `time`. A bad
    // address gives -1 and "no answer" (code 4) from the worker.
    int queueCommand(int index, uint16_t code, uint8_t address, int32_t value, const char* ip, int32_t port,
                     const LedSystemTime* time = nullptr);

    void setHandler(LedNotifyHandler handler, void* user);
    size_t linkCount();

private:
    struct Link;
    void deliver(const LedNotify& rec, const void* data);
    bool startWorker(Link& link);
    std::shared_ptr<Link> lookup(int index);
    bool makeEndpoint(const Link& link, const char* ip, int32_t port, Endpoint& out);

    Options options_;
    std::unique_ptr<Clock> ownClock_;
    std::mutex opsMutex_;    // one open or close at a time
    std::mutex tableMutex_;  // guards links_
    std::map<int, std::shared_ptr<Link>> links_;
    int nextIndex_ = 0;
    std::mutex handlerMutex_;
    LedNotifyHandler handler_ = nullptr;
    void* handlerUser_ = nullptr;
};

// The library's manager, closed when the library unloads.
LinkManager& linkManager();

}  // namespace lumacast
