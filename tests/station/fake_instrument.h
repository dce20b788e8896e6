// An instrument on the far end of a pseudo-terminal pair: the station opens
// the slave side as its serial port; the test writes readings into the
// master side and reads what the station sends (the resistance meter's
// poll).
#pragma once

#include <QByteArray>
#include <QString>

#include <termios.h>

namespace mes::test {

class FakeInstrument {
public:
    FakeInstrument();
    ~FakeInstrument();
    FakeInstrument(const FakeInstrument&) = delete;
    FakeInstrument& operator=(const FakeInstrument&) = delete;

    bool ok() const { return master_ >= 0; }
    // The path the station opens.
    QString device() const { return device_; }
    // Writes BYTES to the station at once.
    void write(const QByteArray& bytes);
    // What the station sent since the last call, without waiting.
    QByteArray take();
    // The line settings the station gave its side.
    termios lineSettings() const;
    // The instrument goes away, as an unplugged adapter does: both ends of
    // the pair the test holds are closed; the station keeps its own.
    void hangUp();

private:
    int master_ = -1;
    int slave_ = -1;
    QString device_;
};

}  // namespace mes::test
