// Text rendering with FreeType, fonts found through fontconfig.
#pragma once

#include <memory>

#include "rasterizer.h"

namespace lumacast {

class FreeTypeRasterizer : public Rasterizer {
public:
    FreeTypeRasterizer();
    ~FreeTypeRasterizer() override;
    // The size is pixels = round(points * 96 / 72). The family is matched
    // by fontconfig together with the text's characters, so a CJK family
    // name that is not installed ("宋体") falls to an installed CJK font.
    bool render(const std::u32string& text, const FontSpec& font, Picture& out) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumacast
