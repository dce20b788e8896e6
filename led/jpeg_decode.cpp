// libjpeg decoding. libjpeg reports errors by longjmp: no object with a
// destructor lives between setjmp and the decoding calls.
#include "jpeg_decode.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace lumacast {
namespace {

// The libjpeg part must stay the first member: onError gets a pointer to it and casts that back to
// the whole structure.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// libjpeg requires that this handler does not return; its default would end the process.
void onError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    longjmp(e->jump, 1);
}

// Replaces the default message hook, so warnings about damaged data are not printed.
void quiet(j_common_ptr, int) {}

bool decodeInto(jpeg_decompress_struct* cinfo, ErrorManager* err, const uint8_t* data, size_t n, Picture* out,
                size_t maxPixels) {
    cinfo->err = jpeg_std_error(&err->base);
    err->base.error_exit = onError;
    err->base.emit_message = quiet;
    // Set before the first call that can fail. A later error lands here, and the destroy call
    // copes with a partly built decoder.
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(n));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // Must come after the header is read, which sets the default colour space, and before
    // decompression starts.
    cinfo->out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(cinfo);
    // The output size is known once decompression has started. It is checked before the pixel
    // buffer is sized from it.
    const size_t w = cinfo->output_width, h = cinfo->output_height;
    if (w == 0 || h == 0 || w > static_cast<size_t>(kMaxPictureSide) || h > static_cast<size_t>(kMaxPictureSide) ||
        w * h > maxPixels) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    out->bgr.resize(w * h * 3);
    while (cinfo->output_scanline < cinfo->output_height) {
        // Rows are packed at w * 3 bytes without padding, and libjpeg writes straight into the
        // picture.
        JSAMPROW row = out->bgr.data() + static_cast<size_t>(cinfo->output_scanline) * w * 3;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t n, Picture& out, size_t maxPixels) {
    if (!data || n == 0) return false;
    // Both structures live here, outside the function that calls setjmp, so their contents stay
    // defined after a longjmp.
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    return decodeInto(&cinfo, &err, data, n, &out, maxPixels);
}

}  // namespace lumacast
