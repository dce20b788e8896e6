// What a measuring station makes of its instrument: the one reading line of
// a received block, the reading of each station kind, the judging against
// the step's limits, and the state of one product's measurement (which block
// counts, when a reading is confirmed, what the lamps do). No widgets, no
// port: the window feeds blocks in and shows what comes back.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace mes::station {

// The measuring stations, by station function 4 to 8.
enum class MeasureKind {
    Weight,             // 4: a balance, grams, "+" readings
    Height,             // 5: a height gauge reporting "+" readings, mm
    HeightMinus,        // 6: a height gauge reporting "-" readings, mm
    Resistance,         // 7: a resistance meter that answers a poll
    TwoStepResistance,  // 8: the same meter, polled always, two route steps
};
std::optional<MeasureKind> measureKindOf(int stationFunction);
bool isResistanceKind(MeasureKind kind);
// "g", "mm" or "Ω".
QString unitOf(MeasureKind kind);

// BYTES without the control bytes and blanks (every byte up to 0x20: STX,
// ETX, NUL, CR, LF, XON ...) at either end.
QByteArray trimCtl(const QByteArray& bytes);

// The reading line of a block: the block is cut at CR and LF, each piece
// trimmed with trimCtl and empty pieces dropped. A block must hold exactly
// one line to be a reading.
struct BlockLine {
    enum class Status { One, None, Several };
    Status status = Status::None;
    QByteArray line;
};
BlockLine readingLine(const QByteArray& block);

// A line read as a reading of one station kind.
struct LineReading {
    enum class Verdict {
        Value,      // `value` holds the reading
        OtherSign,  // a height with the other gauge's sign: not for this station
        Malformed,  // no reading: no number, junk, no unit, not finite
    };
    Verdict verdict = Verdict::Malformed;
    double value = 0;
};
// Balance: the line must begin with "+"; the number is read loosely ("+  12.50 g").
LineReading parseWeightLine(const QByteArray& line);
// Height gauge: SIGN ('+' or '-') and a plain decimal number ("+12.34").
LineReading parseHeightLine(const QByteArray& line, char sign);
// Resistance meter: number and unit ("+12.5 KO"), in ohms.
LineReading parseResistanceLine(const QByteArray& line);
// A whole block as a reading of KIND: one line, read as the kind reads it.
LineReading parseBlock(MeasureKind kind, const QByteArray& block);

// The sign of V x 10000 - LIMIT, with V taken as the shortest decimal that
// reads back as V, so that a reading equal to a four-decimal limit compares
// equal and 2.50004 stays above 2.5.
int compareTenThousandths(double v, qint64 limit);
// MIN <= V <= MAX, limits in ten-thousandths, both ends included.
bool withinLimits(double v, qint64 minLimit, qint64 maxLimit);
// A limit as a plain number: 15000 gives "1.5".
QString limitText(qint64 tenThousandths);
// A reading as a plain number: "12.5", "12500".
QString readingText(double v);
// A typed value: a plain decimal number, blanks around it allowed.
std::optional<double> parseTypedValue(const QString& text);

// What a block or a typed value changes on the window.
struct ReadingStep {
    bool toggleYellow = false;  // the reading changed, or was malformed
    bool unjudged = false;      // a changed reading withdrew the earlier judgement: lamps off
    bool judged = false;        // the lamps change:
    bool inLimits = false;      //   green when in limits, else red
    QString shown;              // the value box's text (empty: unchanged): the latest reading
};

// One station's measurement of the current product. Weight judges each
// changed reading; height and resistance store a changed reading and judge
// it when it arrives a second time unchanged. A changed reading withdraws
// the earlier judgement: what stands is always the latest reading. Every
// third block counts at weight and height stations; at the resistance
// station only the first block after a poll; at the two-step station every
// block. Nothing counts while no barcode is in the scan box.
class ReadingInterpreter {
public:
    explicit ReadingInterpreter(MeasureKind kind);

    MeasureKind kind() const { return kind_; }
    void setLimits(qint64 minLimit, qint64 maxLimit);
    // A product was scanned or the window cleared: nothing is read or judged.
    // The block counter runs on.
    void restart();
    // The poll went out: the next block is its reply.
    void polled() { awaiting_ = true; }
    // A received BLOCK; HASBARCODE: the scan box holds text.
    ReadingStep onBlock(const QByteArray& block, bool hasBarcode);
    // A value typed into the value box.
    ReadingStep typed(const QString& text);

    // The latest reading is judged (it has not changed since).
    bool judged() const { return judged_.has_value(); }
    double judgedValue() const { return judged_.value_or(0); }
    bool judgedInLimits() const { return judgedIn_; }
    // The judged value was typed, not read.
    bool judgedByHand() const { return byHand_; }
    // A reading came since the last restart; the latest of them and
    // whether it lies within the limits, judged or not yet.
    bool hasReading() const { return stored_.has_value(); }
    bool latestInLimits() const { return stored_ && withinLimits(*stored_, min_, max_); }

private:
    ReadingStep judge(double v, bool byHand);

    MeasureKind kind_;
    qint64 min_ = 0, max_ = 0;
    int counter_ = 0;
    bool awaiting_ = false;
    std::optional<double> stored_;
    std::optional<double> judged_;
    bool judgedIn_ = false;
    bool byHand_ = false;
};

}  // namespace mes::station
