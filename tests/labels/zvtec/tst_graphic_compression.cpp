// Row compression of graphics: vectors worked out by hand from the printer
// maker's description, and round trips through the decoder of topix_decoder.h.
#include "graphic_compression.h"
#include "picture_loader.h"
#include "print_fixtures.h"
#include "topix_decoder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using printtest::hex;
using zvtec::BitMatrix;
using zvtec::compressGraphic;

namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

BitMatrix withDots(int width, int height, std::initializer_list<std::pair<int, int>> dots)
{
    BitMatrix m(width, height);
    for (auto [x, y] : dots)
        m.set(x, y, true);
    return m;
}

// The rows a bitmap should decode to, packed here independently.
std::vector<std::vector<uint8_t>> packed(const BitMatrix& m)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < m.height(); ++y) {
        std::vector<uint8_t> row((m.width() + 7) / 8);
        for (int x = 0; x < m.width(); ++x)
            if (m.get(x, y))
                row[x / 8] |= uint8_t(1u << (7 - x % 8));
        rows.push_back(row);
    }
    return rows;
}

struct Vector {
    const char* name;
    BitMatrix bitmap;
    std::string expected;
};

TEST(GraphicCompression, Vectors)
{
    const Vector vectors[] = {
        // All white: one 0 byte per row after the length.
        {"white 16x3", BitMatrix(16, 3), bytes({0, 3, 0, 0, 0})},
        // One dot at x = 0: L1 bit 0, L2 bit 0, L3 bit 0, the byte 0x80.
        {"dot at 0", withDots(8, 1, {{0, 0}}), bytes({0, 4, 0x80, 0x80, 0x80, 0x80})},
        // The same row again is a single 0; the row after it clears the dot (XOR).
        {"identical rows", withDots(8, 3, {{0, 0}, {0, 1}}),
         bytes({0, 9, 0x80, 0x80, 0x80, 0x80, 0, 0x80, 0x80, 0x80, 0x80})},
        // Dot 520 is byte 65: second 64-byte subgroup (L1 bit 1), its first
        // 8-byte group (L2 bit 0), its second byte (L3 bit 1), value 0x80.
        {"second subgroup", withDots(600, 1, {{520, 0}}), bytes({0, 4, 0x40, 0x80, 0x40, 0x80})},
        // Width 9: the ninth dot is the top bit of the second byte; the rest is padding.
        {"width 9", withDots(9, 1, {{8, 0}}), bytes({0, 4, 0x80, 0x80, 0x40, 0x80})},
        // 4100 dots: two level-1 groups; dot 4096 is byte 512, first of group two.
        {"two groups", withDots(4100, 1, {{4096, 0}}), bytes({0, 5, 0x00, 0x80, 0x80, 0x80, 0x80})},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.name);
        const auto out = compressGraphic(v.bitmap);
        ASSERT_TRUE(out);
        EXPECT_EQ(hex(*out), hex(v.expected));
    }
}

TEST(GraphicCompression, RoundTripsRandomBitmaps)
{
    const int widths[] = {1, 7, 8, 9, 63, 64, 65, 511, 512, 513, 1000, 4096, 4100, 5000};
    unsigned seed = 1;
    for (int width : widths) {
        for (int density : {0, 3, 50, 100}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " density " << density);
            const BitMatrix m = printtest::randomBitmap(width, 12, density, seed++);
            const auto out = compressGraphic(m);
            ASSERT_TRUE(out);
            const auto decoded = topix::decode(*out, (width + 7) / 8);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->rows, packed(m));
        }
    }
}

TEST(GraphicCompression, RoundTripsAPicture)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.setPen(QPen(Qt::black, 3));
        p.drawEllipse(20, 20, 200, 150);
        p.drawLine(0, 199, 299, 0);
        p.fillRect(240, 10, 50, 50, Qt::black);
    }
    for (int rotation = 0; rotation < 4; ++rotation) {
        const BitMatrix m = zvtec::pictureBitmap(picture, 250, 180, rotation);
        const auto out = compressGraphic(m);
        ASSERT_TRUE(out);
        const auto decoded = topix::decode(*out, (m.width() + 7) / 8);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->rows, packed(m));
        EXPECT_LT(out->size(), size_t(m.width() / 8 + 1) * m.height()) << "compresses";
    }
}

// The length field holds at most 65535 bytes: a busier graphic is refused,
// never cut; one just inside is taken whole.
TEST(GraphicCompression, RefusesWhatTheLengthFieldCannotHold)
{
    const BitMatrix noisy = printtest::randomBitmap(2000, 400, 50, 7);
    EXPECT_FALSE(compressGraphic(noisy));
    const BitMatrix quiet = printtest::randomBitmap(2000, 20, 50, 7);
    const auto out = compressGraphic(quiet);
    ASSERT_TRUE(out);
    EXPECT_LE(out->size(), 65537u);
    EXPECT_TRUE(topix::decode(*out, 250));
}

}  // namespace
