// The alarm of a measuring station: the sound and the red lamp's blinking.
// The blinking runs 20 ticks of 500 ms (10 s), toggling the red lamp at each
// tick and playing the sound again at ticks 4, 9, 14 and 19.
#pragma once

#include <QString>

#include <memory>

namespace mes::station {

// The alarm sound. Tests put in their own.
class AlarmSound {
public:
    virtual ~AlarmSound() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
};

// DB/Error.wav in HOME, else DB/Error.mp3, played by the desktop's sound
// player (paplay, aplay, ffplay, whichever is there); without a file or a
// player, the system beep. A missing file is reported on stderr, not in a box.
std::unique_ptr<AlarmSound> makeFileAlarmSound(const QString& home);

// The blinking's ticks, without a timer.
class AlarmBlink {
public:
    static constexpr int kTicks = 20;

    struct Tick {
        bool stop = false;       // the alarm ends: stop the timer and the sound
        bool playAgain = false;  // restart the sound
        bool toggleRed = false;
    };
    // The alarm starts (the sound plays, the timer starts).
    void start() { counter_ = 0; running_ = true; }
    Tick tick();
    bool running() const { return running_; }

private:
    int counter_ = 0;
    bool running_ = false;
};

}  // namespace mes::station
