// Fuzzes the height gauges' reading of either sign, and the hexadecimal
// texts: a dump read back gives the bytes up to the first CR.
#include "fuzz_reading.h"
#include "reading_parsers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    using namespace mes::station;
    const std::optional<QString> chars = HexTextToChars(HexDump(input));
    const qsizetype cr = input.indexOf('\r');
    if (!chars || *chars != QString::fromLatin1(cr < 0 ? input : input.left(cr))) std::abort();
    (void)HexTextToChars(QString::fromLatin1(input));
    for (const char sign : {'+', '-'}) {
        const LineReading r = parseHeightLine(input, sign);
        if (r.verdict == LineReading::Verdict::Value && r.value < 0) std::abort();  // the sign is the gauge's
        fuzz_reading::checkValue(r);
    }
    fuzz_reading::feedStation(MeasureKind::Height, input);
    fuzz_reading::feedStation(MeasureKind::HeightMinus, input);
    return 0;
}
