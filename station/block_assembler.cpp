/*
 * Cuts a serial byte stream into blocks at silences. Both new bytes and a one-shot timer can end a
 * block, and each path delivers what is due and then re-arms the timer for the block still
 * pending.
 */
#include "block_assembler.h"

#include <QTimer>

namespace mes::station {

QList<QByteArray> GapFramer::push(const QByteArray& bytes, qint64 now) {
    QList<QByteArray> out = due(now);
    // Must run before the append, or a late timer would merge two blocks: with gap 40 and last
    // byte at 100, bytes at 150 first release the old block.
    if (bytes.isEmpty()) return out;
    const qsizetype room = kMaxBlock - block_.size();
    if (room > 0) block_ += bytes.left(room);
    pending_ = true;
    // Moves even when a full block drops the bytes, so an overlong burst still ends only at a
    // pause.
    last_ = now;
    return out;
}

QList<QByteArray> GapFramer::due(qint64 now) {
    if (!pending_ || now - last_ < gap_) return {};
    pending_ = false;
    QList<QByteArray> out{block_};
    block_.clear();
    return out;
}

BlockAssembler::BlockAssembler(int gapMs) : framer_(gapMs), timer_(std::make_unique<QTimer>()) {
    clock_.start();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
        deliver(framer_.due(clock_.elapsed()));
        // If the clock still reads short of the deadline, due() gave nothing and this waits out
        // the rest.
        arm();
    });
}

BlockAssembler::~BlockAssembler() = default;

void BlockAssembler::feed(const QByteArray& bytes) {
    deliver(framer_.push(bytes, clock_.elapsed()));
    arm();
}

void BlockAssembler::reset() {
    timer_->stop();
    framer_ = GapFramer(framer_.gap());
}

void BlockAssembler::arm() {
    const qint64 at = framer_.deadline();
    if (at < 0) {
        timer_->stop();
        return;
    }
    // A deadline can already be past after a slow onBlock; zero then fires at the next event loop
    // pass.
    timer_->start(static_cast<int>(qMax<qint64>(0, at - clock_.elapsed())));
}

void BlockAssembler::deliver(const QList<QByteArray>& blocks) {
    for (const QByteArray& b : blocks)
        if (onBlock) onBlock(b);
}

}  // namespace mes::station
