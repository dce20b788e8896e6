// What every reading fuzzer checks besides its own parser: a value read is
// finite and compares with the limits as its size says; a station fed the
// input as blocks (whole, and cut in three) ends and judges only values.
#pragma once

#include "measure_reading.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace fuzz_reading {

inline void checkValue(const mes::station::LineReading& r) {
    using mes::station::LineReading;
    if (r.verdict != LineReading::Verdict::Value) return;
    if (!std::isfinite(r.value)) std::abort();
    // Far from a limit, the exact comparison agrees with plain doubles.
    for (const qint64 limit : {qint64(0), qint64(15000), qint64(-15000), qint64(123457), qint64(1) << 40}) {
        const int c = mes::station::compareTenThousandths(r.value, limit);
        const double scaled = r.value * 1e4;
        if (scaled < static_cast<double>(limit) - 1 && c >= 0) std::abort();
        if (scaled > static_cast<double>(limit) + 1 && c <= 0) std::abort();
    }
    (void)mes::station::readingText(r.value);
}

inline void feedStation(mes::station::MeasureKind kind, const QByteArray& input) {
    mes::station::ReadingInterpreter station(kind);
    station.setLimits(-10000, 10000);
    const qsizetype third = input.size() / 3;
    const QByteArray blocks[] = {input, input.left(third), input.mid(third, third), input.mid(2 * third), input};
    for (const QByteArray& b : blocks) {
        station.polled();
        const mes::station::ReadingStep s = station.onBlock(b, true);
        if (s.judged && !station.judged()) std::abort();
        if (station.judged() && !std::isfinite(station.judgedValue())) std::abort();
    }
    (void)station.typed(QString::fromLatin1(input));
    if (station.judged() && !std::isfinite(station.judgedValue())) std::abort();
}

}  // namespace fuzz_reading
