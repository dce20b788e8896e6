/*
 * Opens a pseudo-terminal pair and plays the instrument on its master end, while the station opens
 * the slave end by name. If the pair cannot be opened, both descriptors are -1 and the name stays
 * empty.
 */
#include "fake_instrument.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace mes::test {

FakeInstrument::FakeInstrument() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    // The master side passes bytes through untouched.
    termios t{};
    if (tcgetattr(master_, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(master_, TCSANOW, &t);
    }
    // Without O_NONBLOCK the loop in take() would hang once the station's bytes are used up; now
    // read fails there and ends it.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    device_ = QString::fromLocal8Bit(name);
}

FakeInstrument::~FakeInstrument() { hangUp(); }

void FakeInstrument::hangUp() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    // The destructor calls this again, so the reset keeps a descriptor from being closed twice.
    slave_ = master_ = -1;
}

void FakeInstrument::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0) break;
        done += n;
    }
}

QByteArray FakeInstrument::take() {
    QByteArray out;
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, n);
    }
    return out;
}

termios FakeInstrument::lineSettings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

}  // namespace mes::test
