// Fuzzes the balance's reading: the block's one line, the "+" rule and the
// loose number reader under it.
#include "fuzz_reading.h"
#include "reading_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    using namespace mes::station;
    (void)ParseLooseNumber(QString::fromLatin1(input));
    fuzz_reading::checkValue(parseWeightLine(input));
    fuzz_reading::checkValue(parseBlock(MeasureKind::Weight, input));
    fuzz_reading::feedStation(MeasureKind::Weight, input);
    return 0;
}
