// Fuzzes the resistance meter's reply: number, unit and scale, at both
// resistance stations (the polled one and the two-step one).
#include "fuzz_reading.h"
#include "reading_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    using namespace mes::station;
    (void)ParseResistance(QString::fromLatin1(input));
    (void)ParseResistance(QString::fromUtf8(input));
    fuzz_reading::checkValue(parseResistanceLine(input));
    fuzz_reading::checkValue(parseBlock(MeasureKind::Resistance, input));
    fuzz_reading::feedStation(MeasureKind::Resistance, input);
    fuzz_reading::feedStation(MeasureKind::TwoStepResistance, input);
    return 0;
}
