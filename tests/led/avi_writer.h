// Writes small AVI files for the movie tests: one video stream, frames as
// 24-bit bottom-up DIBs or as JPEG (MJPEG) made with libjpeg.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace ledtest {

// Turns RGB frames into the bytes of an AVI file. A frame passes through dibOf or jpegOf to become
// the payload of one movie chunk, and writeAvi nests the pieces from the inside out, because each
// chunk's size field needs its finished body. The payloads must already match the compression code
// given, and no index follows the frames.
struct RgbFrame {
    int width, height;
    std::vector<std::array<uint8_t, 3>> rgb;  // row by row from the top
};

// Rows are padded with zeros to a multiple of four bytes, as a DIB requires: a width of 5 has 15
// pixel bytes and a stride of 16, while a width of 4 stays at 12.
inline Bytes dibOf(const RgbFrame& f) {
    const size_t stride = (static_cast<size_t>(f.width) * 3 + 3) & ~size_t{3};
    Bytes b(stride * static_cast<size_t>(f.height), 0);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const auto& c = f.rgb[static_cast<size_t>(y * f.width + x)];
            // The top row is stored last, so with a height of 3, y = 0 goes to row 2; the channels
            // turn from RGB to BGR.
            uint8_t* p = &b[static_cast<size_t>(f.height - 1 - y) * stride + static_cast<size_t>(x) * 3];
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
        }
    return b;
}

inline Bytes jpegOf(const RgbFrame& f) {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(f.width);
    c.image_height = static_cast<JDIMENSION>(f.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Must follow in_color_space, which the defaults depend on, and precede jpeg_set_quality,
    // whose tables it would overwrite.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(f.width) * 3);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x)
            for (int k = 0; k < 3; ++k) row[static_cast<size_t>(x * 3 + k)] = f.rgb[static_cast<size_t>(y * f.width + x)][static_cast<size_t>(k)];
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // Pointer and size are final only after jpeg_finish_compress. jpeg_destroy_compress leaves
    // this buffer to the caller, hence the copy and the free.
    Bytes b(out, out + size);
    jpeg_destroy_compress(&c);
    free(out);
    return b;
}

inline void putId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }
// The size field leaves out the pad byte that keeps the next chunk on an even offset: a body of 5
// bytes stores 5 and takes 14 with its header.
inline Bytes chunk(const char* id, const Bytes& body) {
    Bytes b;
    putId(b, id);
    put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
    return b;
}
inline Bytes list(const char* type, const Bytes& body) {
    Bytes inner;
    putId(inner, type);
    inner.insert(inner.end(), body.begin(), body.end());
    return chunk("LIST", inner);
}

// `compression`: "DIB " for uncompressed, "MJPG", or any other code to write
// a stream this reader must refuse.
inline void writeAvi(const std::string& path, int width, int height, const std::string& compression,
                     const std::vector<Bytes>& frames) {
    Bytes avih(56, 0);
    // Only the low byte of these little-endian fields is set, so frame count, width and height
    // must stay below 256 here.
    avih[16] = static_cast<uint8_t>(frames.size());
    avih[24] = 1;  // streams
    avih[32] = static_cast<uint8_t>(width);
    avih[36] = static_cast<uint8_t>(height);
    Bytes strh;
    putId(strh, "vids");
    putId(strh, compression == "DIB " ? "DIB " : compression.c_str());
    strh.resize(56, 0);
    Bytes strf;
    put32(strf, 40);
    put32(strf, static_cast<uint32_t>(width));
    // A positive height marks the rows as bottom-up, the order dibOf writes.
    put32(strf, static_cast<uint32_t>(height));
    put16(strf, 1);
    put16(strf, 24);
    if (compression == "DIB ") put32(strf, 0);
    else putId(strf, compression.c_str());
    strf.resize(40, 0);
    Bytes hdrl = chunk("avih", avih);
    const Bytes strl = list("strl", chunk("strh", strh) + chunk("strf", strf));
    hdrl.insert(hdrl.end(), strl.begin(), strl.end());
    Bytes movi;
    for (auto& f : frames) {
        const Bytes c = chunk(compression == "DIB " ? "00db" : "00dc", f);
        movi.insert(movi.end(), c.begin(), c.end());
    }
    Bytes riffBody;
    putId(riffBody, "AVI ");
    const Bytes h = list("hdrl", hdrl), m = list("movi", movi);
    riffBody.insert(riffBody.end(), h.begin(), h.end());
    riffBody.insert(riffBody.end(), m.begin(), m.end());
    const Bytes file = chunk("RIFF", riffBody);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
}

}  // namespace ledtest
