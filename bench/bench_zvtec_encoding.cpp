// Encoding speed of our Code 128 and PDF417 against libzint on the same
// inputs: ours to a one-pixel-high bitmap, zint to its module rows.
#include "encoder/code128.h"
#include "encoder/linear.h"
#include "encoder/pdf417.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string>& code128Inputs()
{
    // Built on the first call and handed out by reference, so later iterations pay nothing for the
    // inputs. The set mixes long digit runs (12 and 22 digits), plain text, and a tab beside
    // lower-case letters, which no single Code 128 code set holds.
    static const std::vector<std::string> inputs = {
        "690123456789", "SN2026-000123-A", "Hello World 2026", "0123456789012345678901", "abc\tDEF",
    };
    return inputs;
}

const std::vector<std::string>& pdf417Inputs()
{
    // Mixes short text, long runs and non-ASCII text; the second input is 120 letters followed by
    // 31 digits, so an encoder has reason to change compaction mode midway.
    static const std::vector<std::string> inputs = {
        "TovicMES label 2026-12-17 SN 000123",
        std::string(120, 'x') + "0123456789012345678901234567890",
        "Product: ZV-100; Lot: 20261217; Qty: 24; Station: 7; Operator: 张三",
        std::string(300, '7'),
    };
    return inputs;
}

void BM_Code128_Ours(benchmark::State& state)
{
    // One iteration encodes the whole list, so a reported time is for five symbols together and
    // compares only with the zint benchmark over the same list.
    for (auto _ : state)
        for (const std::string& d : code128Inputs())
            benchmark::DoNotOptimize(zvtec::code128Symbol(zvtec::kCode128Auto, d, 1, 1, 0));
}

void BM_Code128_Zint(benchmark::State& state)
{
    zint_symbol* s = ZBarcode_Create();
    for (auto _ : state)
        for (const std::string& d : code128Inputs()) {
            // The one symbol is reused for all inputs, so the output of the previous encode is
            // cleared first; that cost is part of zint's time.
            ZBarcode_Clear(s);
            s->symbology = BARCODE_CODE128;
            benchmark::DoNotOptimize(
                ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(d.data()), int(d.size())));
        }
    ZBarcode_Delete(s);
}

void BM_Pdf417_Ours(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& d : pdf417Inputs())
            benchmark::DoNotOptimize(zvtec::pdf417Symbol(d, 0, 0, -1, 0, 1, 1));
}

void BM_Pdf417_Zint(benchmark::State& state)
{
    zint_symbol* s = ZBarcode_Create();
    for (auto _ : state)
        for (const std::string& d : pdf417Inputs()) {
            ZBarcode_Clear(s);
            s->symbology = BARCODE_PDF417;
            benchmark::DoNotOptimize(
                ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(d.data()), int(d.size())));
        }
    ZBarcode_Delete(s);
}

} // namespace

BENCHMARK(BM_Code128_Ours);
BENCHMARK(BM_Code128_Zint);
BENCHMARK(BM_Pdf417_Ours);
BENCHMARK(BM_Pdf417_Zint);
BENCHMARK_MAIN();
