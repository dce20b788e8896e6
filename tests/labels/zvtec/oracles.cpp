// Oracles over libzint and zxing-cpp.
#include "oracles.h"

// Defined ahead of the ZXing header because that header reads the macro while it is being
// included; a later definition would have no effect on it.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <zint.h>

namespace oracle {

std::optional<std::vector<int>> zintRuns(int zintSymbology, const std::string& data, int option2)
{
    zint_symbol* s = ZBarcode_Create();
    s->symbology = zintSymbology;
    s->option_2 = option2;
    const int rc = ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
    // Codes below ZINT_ERROR are warnings: the symbol is still drawn, so its runs are kept. The
    // symbol is freed on this path as on the normal one.
    if (rc >= ZINT_ERROR) {
        ZBarcode_Delete(s);
        return std::nullopt;
    }
    std::vector<int> runs;
    // Counting starts on black, so even indexes are bars. Modules 1101 give runs 2, 1, 1.
    bool current = true;
    int run = 0;
    for (int x = 0; x < s->width; ++x) {
        // A row packs eight modules to a byte, lowest bit first: x = 10 is bit 2 of byte 1.
        const bool bit = (s->encoded_data[0][x >> 3] >> (x & 7)) & 1;
        if (bit == current) {
            ++run;
        } else {
            runs.push_back(run);
            run = 1;
            current = bit;
        }
    }
    // The loop stores a run only when the colour changes, so the last one is stored here.
    runs.push_back(run);
    ZBarcode_Delete(s);
    return runs;
}

std::optional<std::string> zxingDecode(const zvtec::BitMatrix& m, Format format, int quiet)
{
    const int w = m.width() + 2 * quiet;
    const int h = m.height() + 2 * quiet;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h), 255);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.get(x, y))
                pixels[size_t(y + quiet) * size_t(w) + size_t(x + quiet)] = 0;
    ZXing::BarcodeFormat f = ZXing::BarcodeFormat::None;
    switch (format) {
    case Format::Code128: f = ZXing::BarcodeFormat::Code128; break;
    case Format::Pdf417: f = ZXing::BarcodeFormat::PDF417; break;
    case Format::Code39: f = ZXing::BarcodeFormat::Code39; break;
    case Format::Code93: f = ZXing::BarcodeFormat::Code93; break;
    case Format::Codabar: f = ZXing::BarcodeFormat::Codabar; break;
    case Format::Itf: f = ZXing::BarcodeFormat::ITF; break;
    case Format::Ean13: f = ZXing::BarcodeFormat::EAN13; break;
    case Format::Ean8: f = ZXing::BarcodeFormat::EAN8; break;
    case Format::UpcA: f = ZXing::BarcodeFormat::UPCA; break;
    case Format::UpcE: f = ZXing::BarcodeFormat::UPCE; break;
    }
    ZXing::DecodeHints hints;
    hints.setFormats(f);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setReturnCodabarStartEnd(true);
    // The picture holds only 0 and 255, so a fixed threshold separates them without any local
    // estimate.
    hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
    const ZXing::Result r = ZXing::ReadBarcode({pixels.data(), w, h, ZXing::ImageFormat::Lum}, hints);
    if (!r.isValid())
        return std::nullopt;
    // Bytes rather than text, so that no character set conversion comes between the symbol and the
    // comparison.
    const auto& bytes = r.bytes();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace oracle
