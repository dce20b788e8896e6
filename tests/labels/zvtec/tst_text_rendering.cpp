// Real text rendering with the installed CJK font (fonts-wqy-zenhei): the
// bitmap has the size the font gives, turns swap it, bitmap fonts or not.
#include "glyph_renderer.h"
#include "qt_glyph_renderer.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <algorithm>

namespace {

const char kHeGeZheng[] = "\xBA\xCF\xB8\xF1\xD6\xA4";  // 合格证 in GBK
const char kSongTi[] = "\xCB\xCE\xCC\xE5";                // 宋体 in GBK, as label files name it
const char kHeiTi[] = "\xBA\xDA\xCC\xE5";                 // 黑体

int blackDots(const zvtec::BitMatrix& m)
{
    int n = 0;
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            n += m.get(x, y);
    return n;
}

TEST(TextRendering, ChineseTextHasTheExpectedSize)
{
    ASSERT_TRUE(QFontDatabase::families().contains("WenQuanYi Zen Hei")) << "fonts-wqy-zenhei missing";
    zvtec::QtGlyphRenderer renderer;
    for (int height : {24, 48, 96}) {
        SCOPED_TRACE(height);
        const auto bitmap = zvtec::textBitmap(renderer, kHeGeZheng, kSongTi, height, 0, 0, 0);
        ASSERT_TRUE(bitmap);
        // Chinese characters are one em wide; the line is a little over an em high.
        EXPECT_NEAR(bitmap->width(), 3 * height, 0.1 * 3 * height);
        EXPECT_GE(bitmap->height(), height);
        EXPECT_LE(bitmap->height(), height * 3 / 2);
        EXPECT_GT(blackDots(*bitmap), 3 * height);
        EXPECT_LT(blackDots(*bitmap), bitmap->width() * bitmap->height() / 2);
    }
}

// The Windows faces label files name find installed ones.
TEST(TextRendering, WindowsFacesFindInstalledFonts)
{
    struct Row {
        const char* face;  // GBK
        QStringList families;  // any of these, as installed
    } rows[] = {
        {kSongTi, {"WenQuanYi Zen Hei"}},
        {kHeiTi, {"WenQuanYi Zen Hei"}},
        {"Arial", {"Liberation Sans", "Nimbus Sans", "DejaVu Sans"}},
        {"Times New Roman", {"Liberation Serif", "Nimbus Roman", "DejaVu Serif"}},
        {"Courier New", {"Liberation Mono", "Nimbus Mono PS", "DejaVu Sans Mono"}},
    };
    for (const Row& r : rows) {
        const QFont font = zvtec::labelFont(zvtec::fromLabelText(r.face), 30, zvtec::TextStyle{});
        const QString family = QFontInfo(font).family();
        const bool found = std::any_of(r.families.begin(), r.families.end(),
                                       [&](const QString& f) { return family.startsWith(f); });
        EXPECT_TRUE(found) << r.face << " gave " << family.toStdString();
    }
}

TEST(TextRendering, TurnsSwapTheSides)
{
    zvtec::QtGlyphRenderer renderer;
    const auto flat = zvtec::textBitmap(renderer, kHeGeZheng, kHeiTi, 40, 0, 0, 0);
    ASSERT_TRUE(flat);
    for (int rotation : {1, 2, 3}) {
        const auto turned = zvtec::textBitmap(renderer, kHeGeZheng, kHeiTi, 40, 0, 0, rotation);
        ASSERT_TRUE(turned);
        EXPECT_EQ(*turned, flat->rotated(rotation * 90)) << rotation;
    }
}

// The Chinese face has no bold design: bold is drawn heavier at every size.
TEST(TextRendering, BoldWithoutABoldDesign)
{
    zvtec::QtGlyphRenderer renderer;
    for (int height : {24, 48, 72, 120}) {
        const auto normal = zvtec::textBitmap(renderer, kHeGeZheng, kSongTi, height, 0, 0, 0);
        const auto bold = zvtec::textBitmap(renderer, kHeGeZheng, kSongTi, height, 0, 1, 0);
        ASSERT_TRUE(normal && bold);
        EXPECT_GT(blackDots(*bold), blackDots(*normal) * 11 / 10) << height;
        EXPECT_EQ(bold->height(), normal->height());
    }
}

TEST(TextRendering, WidthAndStyle)
{
    zvtec::QtGlyphRenderer renderer;
    const auto normal = zvtec::textBitmap(renderer, "ABCDEFGH", "Arial", 40, 0, 0, 0);
    const auto narrow = zvtec::textBitmap(renderer, "ABCDEFGH", "Arial", 40, 10, 0, 0);
    const auto wide = zvtec::textBitmap(renderer, "ABCDEFGH", "Arial", 40, 20, 0, 0);
    const auto bold = zvtec::textBitmap(renderer, "ABCDEFGH", "Arial", 40, 0, 1, 0);
    ASSERT_TRUE(normal && narrow && wide && bold);
    // The width asked for is the average character's, so twice the width
    // makes the line about twice as long.
    EXPECT_NEAR(double(wide->width()) / narrow->width(), 2.0, 0.25);
    EXPECT_EQ(narrow->height(), normal->height());
    EXPECT_GT(blackDots(*bold), blackDots(*normal));
    EXPECT_FALSE(zvtec::textBitmap(renderer, "", "Arial", 40, 0, 0, 0));
}

}  // namespace
