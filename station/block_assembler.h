// Received serial bytes cut into blocks at pauses, the way an instrument
// sends them: a block ends when no byte has come for the gap (40 ms at the
// balance and height gauges, 100 ms at the resistance meters). A read of the
// port returns whatever the driver holds, half a line or two lines; the
// stations' rules ("every third block", "the first block after a poll")
// count blocks, so the cut must follow the instrument's pauses.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <functional>
#include <memory>

class QTimer;

namespace mes::station {

// The cutting rule, with the clock given by the caller (milliseconds).
class GapFramer {
public:
    // A block longer than this keeps its first bytes; the rest is dropped.
    static constexpr int kMaxBlock = 4096;

    explicit GapFramer(int gapMs) : gap_(gapMs) {}

    int gap() const { return gap_; }
    // BYTES arrived at NOW. Returns the block that the pause before them
    // ended, if any.
    QList<QByteArray> push(const QByteArray& bytes, qint64 now);
    // The block that has been quiet for the gap at NOW, if any.
    QList<QByteArray> due(qint64 now);
    // When the pending block falls due; -1 when none is pending.
    qint64 deadline() const { return pending_ ? last_ + gap_ : -1; }

private:
    int gap_;
    bool pending_ = false;
    QByteArray block_;
    qint64 last_ = 0;
};

// GapFramer on the GUI thread's clock: feed() what the port read; each block
// reaches onBlock once its gap has passed.
class BlockAssembler {
public:
    explicit BlockAssembler(int gapMs);
    ~BlockAssembler();

    void feed(const QByteArray& bytes);
    // Forgets a pending block (the port closed).
    void reset();
    std::function<void(const QByteArray&)> onBlock;

private:
    void deliver(const QList<QByteArray>& blocks);
    void arm();

    GapFramer framer_;
    QElapsedTimer clock_;
    std::unique_ptr<QTimer> timer_;
};

}  // namespace mes::station
