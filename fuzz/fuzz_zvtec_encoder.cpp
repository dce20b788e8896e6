// Fuzzes the barcode encoder: the first bytes choose the entry and its
// numbers, the rest is the data. Sizes are kept small so a run explores
// data rather than allocating large pictures.
#include "encoder/code128.h"
#include "encoder/linear.h"
#include "encoder/pdf417.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int entry = data[0] % 4;
    const int a = data[1];
    const int b = data[2];
    const int c = data[3];
    const int angle = (data[4] % 5) * 90;  // 360 is refused
    const int level = int(data[5] % 11) - 2;
    const std::string payload(reinterpret_cast<const char*>(data + 6), size - 6);

    switch (entry) {
    case 0: {
        const int symbology = a % 18;
        const auto s = zvtec::linearSymbol(symbology, payload, 1 + b % 3, b % 10, 1 + c % 40, angle, c & 1);
        if (s && (s->bitmap.width() <= 0 || s->bitmap.height() <= 0))
            std::abort();
        break;
    }
    case 1: {
        const int mode = (a & 1) ? zvtec::kCode128Ean128 : zvtec::kCode128Auto;
        const auto coded = zvtec::code128Select(mode, payload);
        // Whatever the selection codes must be drawable.
        if (coded && !zvtec::code128Values(*coded))
            std::abort();
        (void)zvtec::code128Symbol(mode, payload, 1, 4, angle);
        break;
    }
    case 2:
        (void)zvtec::code128Values(payload);
        break;
    default: {
        const int rows = a % 95;
        const int columns = b % 33;
        const auto s = zvtec::pdf417Symbol(payload, rows, columns, level, angle, 1 + c % 3, 1 + (c >> 2) % 4);
        (void)s;
        break;
    }
    }
    return 0;
}
