// Pictures: every format of the loader (PCX by our reader), where relative
// names are looked for, and the one-bit bitmap: turns and black-on-white
// shrinking that keeps thin lines.
#include "pcx_reader.h"
#include "picture_loader.h"
#include "print_fixtures.h"
#include "print_job.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using zvtec::BitMatrix;

namespace {

// A PCX file written here from the format's description: header, then each
// scan line's planes run-length coded (runs of 1..63, and a run for every
// byte of 0xC0 or more).
std::string pcxFile(const QImage& image, int bits, int planes)
{
    const int w = image.width(), h = image.height();
    const int bytesPerLine = ((w * bits + 7) / 8 + 1) & ~1;
    std::string header(128, '\0');
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = char(bits);
    header[8] = char((w - 1) & 0xFF);
    header[9] = char((w - 1) >> 8);
    header[10] = char((h - 1) & 0xFF);
    header[11] = char((h - 1) >> 8);
    header[65] = char(planes);
    header[66] = char(bytesPerLine & 0xFF);
    header[67] = char(bytesPerLine >> 8);
    std::string body;
    for (int y = 0; y < h; ++y) {
        std::string line;
        for (int p = 0; p < planes; ++p) {
            std::string plane(bytesPerLine, '\0');
            for (int x = 0; x < w; ++x) {
                const QRgb c = image.pixel(x, y);
                if (bits == 8 && planes == 3)
                    plane[x] = char(p == 0 ? qRed(c) : p == 1 ? qGreen(c) : qBlue(c));
                else if (bits == 8)
                    plane[x] = char(qGray(c));
                else if (qGray(c) >= 128)
                    plane[x / 8] = char(uint8_t(plane[x / 8]) | (0x80 >> (x % 8)));
            }
            line += plane;
        }
        for (size_t i = 0; i < line.size();) {
            size_t run = 1;
            while (i + run < line.size() && run < 63 && line[i + run] == line[i])
                ++run;
            if (run > 1 || (uint8_t(line[i]) & 0xC0) == 0xC0)
                body += char(0xC0 | run);
            body += line[i];
            i += run;
        }
    }
    std::string file = header + body;
    if (bits == 8 && planes == 1) {
        file += char(12);
        for (int i = 0; i < 256; ++i)
            file += std::string(3, char(i));
    }
    return file;
}

// A black-and-white GIF written here: LZW with a clear code before every two
// pixels, so that every code stays three bits wide.
std::string gifFile(const QImage& image)
{
    const int w = image.width(), h = image.height();
    std::string f = "GIF89a";
    f += char(w & 0xFF), f += char(w >> 8), f += char(h & 0xFF), f += char(h >> 8);
    f += char(0x80), f += '\0', f += '\0';                    // 2-colour global table
    f += std::string(3, '\0') + std::string(3, char(0xFF));   // black, white
    f += ',';
    f += std::string(4, '\0');
    f += char(w & 0xFF), f += char(w >> 8), f += char(h & 0xFF), f += char(h >> 8), f += '\0';
    f += char(2);                                             // minimum code size
    std::string data;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= uint32_t(code) << bits;
        bits += 3;
        while (bits >= 8) {
            data += char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    };
    for (int i = 0; i < w * h; ++i) {
        if (i % 2 == 0)
            put(4);  // clear
        put(qGray(image.pixel(i % w, i / w)) >= 128 ? 1 : 0);
    }
    put(5);  // end of information
    if (bits > 0)
        data += char(acc & 0xFF);
    for (size_t i = 0; i < data.size(); i += 255) {
        const std::string block = data.substr(i, 255);
        f += char(block.size());
        f += block;
    }
    f += '\0';
    f += ';';
    return f;
}

// An uncompressed true-colour TGA, top row first.
std::string tgaFile(const QImage& image)
{
    std::string f(18, '\0');
    f[2] = 2;
    f[12] = char(image.width() & 0xFF), f[13] = char(image.width() >> 8);
    f[14] = char(image.height() & 0xFF), f[15] = char(image.height() >> 8);
    f[16] = 24;
    f[17] = 0x20;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            f += char(qBlue(c)), f += char(qGreen(c)), f += char(qRed(c));
        }
    return f;
}

QImage testPicture()
{
    QImage image(37, 21, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(3, 2, 10, 15, Qt::black);
    p.fillRect(20, 5, 12, 4, QColor(200, 30, 30));
    p.drawLine(0, 20, 36, 0);
    return image;
}

std::string encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

TEST(Pictures, EveryFormatDecodesByContent)
{
    const QImage picture = testPicture();
    struct Row {
        const char* name;
        std::string file;
        bool exact;  // lossless
    } rows[] = {
        {"BMP", encoded(picture, "BMP"), true},
        {"PNG", encoded(picture, "PNG"), true},
        {"GIF", gifFile(picture), false},
        {"TGA", tgaFile(picture), true},
        {"TIFF", encoded(picture, "TIFF"), true},
        {"JPEG", encoded(picture, "JPEG"), false},
        {"PCX 24 bit", pcxFile(picture, 8, 3), true},
        {"PCX 8 bit grey palette", pcxFile(picture.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32), 8, 1), true},
        {"PCX 1 bit", pcxFile(picture, 1, 1), false},
    };
    const BitMatrix want = zvtec::pictureBitmap(picture, 37, 21, 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_FALSE(r.file.empty());
        const QImage image = zvtec::decodePicture(r.file);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), picture.size());
        if (r.exact && std::string(r.name).starts_with("PCX 24")) {
            EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), picture);
        }
        const BitMatrix got = zvtec::pictureBitmap(image, 37, 21, 0);
        int differ = 0;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 37; ++x)
                differ += got.get(x, y) != want.get(x, y);
        EXPECT_LE(differ, r.exact ? 0 : 12);
    }
}

TEST(Pictures, PcxReaderRefusesBrokenFiles)
{
    const std::string good = pcxFile(testPicture(), 8, 3);
    std::string huge = good;
    huge[8] = char(0xFF), huge[9] = char(0xFF);  // 65536 wide
    std::string wrongPlanes = good;
    wrongPlanes[65] = 2;
    const std::string cut = good.substr(0, good.size() / 2);
    for (const std::string& bad : {huge, wrongPlanes, cut, good.substr(0, 100), std::string("BM")})
        EXPECT_TRUE(zvtec::readPcx(bad).isNull());
    EXPECT_FALSE(zvtec::readPcx(good).isNull());
}

// Relative names: the label file's folder first, then the current folder.
TEST(Pictures, RelativeNamesLookBesideTheLabelFirst)
{
    const fs::path dir = fs::temp_directory_path() / ("zvprint-pictures-" + std::to_string(::getpid()));
    fs::create_directories(dir / "labels");
    const fs::path oldCwd = fs::current_path();
    fs::current_path(dir);
    QImage beside(10, 10, QImage::Format_RGB32);
    beside.fill(Qt::black);
    QImage here(20, 20, QImage::Format_RGB32);
    here.fill(Qt::black);
    beside.save(QString::fromStdString((dir / "labels/logo.bmp").string()));
    here.save(QString::fromStdString((dir / "logo.bmp").string()));
    here.save(QString::fromStdString((dir / "only-here.bmp").string()));

    const zvtec::PictureLoader loader("labels/box.lbl");
    EXPECT_EQ(loader.candidates("logo.bmp"), (std::vector<std::string>{"labels/logo.bmp", "logo.bmp"}));
    EXPECT_EQ(loader.candidates("/abs/logo.bmp"), std::vector<std::string>{"/abs/logo.bmp"});
    EXPECT_EQ(loader.candidates("C:\\logo.bmp"), std::vector<std::string>{"C:\\logo.bmp"});
    EXPECT_EQ(loader.load("logo.bmp").width(), 10);
    EXPECT_EQ(loader.load("only-here.bmp").width(), 20);
    EXPECT_TRUE(loader.load("missing.bmp").isNull());
    EXPECT_EQ(zvtec::PictureLoader("box.lbl").load("logo.bmp").width(), 20);

    fs::current_path(oldCwd);
    fs::remove_all(dir);
}

// Shrinking keeps a one-pixel line that plain sampling would drop.
TEST(Pictures, ShrinkingKeepsThinLines)
{
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int i = 0; i < 400; ++i) {
        image.setPixel(201, i, qRgb(0, 0, 0));    // a vertical hairline
        image.setPixel(i, 397, qRgb(0, 0, 0));    // a horizontal one
    }
    const BitMatrix small = zvtec::pictureBitmap(image, 40, 40, 0);
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(small.get(20, i)) << i;
        EXPECT_TRUE(small.get(i, 39)) << i;
        if (i < 39) {
            EXPECT_FALSE(small.get(5, i)) << i;
        }
    }
}

TEST(Pictures, ThresholdAndTransparency)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(127, 127, 127, 255));
    image.setPixel(1, 0, qRgba(128, 128, 128, 255));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    image.setPixel(3, 0, qRgba(0, 0, 0, 200));
    const BitMatrix m = zvtec::pictureBitmap(image, 4, 1, 0);
    EXPECT_TRUE(m.get(0, 0));
    EXPECT_FALSE(m.get(1, 0));
    EXPECT_FALSE(m.get(2, 0));
    EXPECT_TRUE(m.get(3, 0));
    EXPECT_EQ(zvtec::pictureBitmap(QImage(), 9, 5, 1).width(), 5) << "a missing picture is a white area";
}

// Turns: 1 a quarter counter-clockwise, 2 a half, 3 a quarter clockwise; the
// bitmap is then height x width.
TEST(Pictures, Turns)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));  // top left corner
    struct Row {
        int rotation, w, h, x, y;  // where the corner dot ends up
    } rows[] = {{0, 3, 2, 0, 0}, {1, 2, 3, 0, 2}, {2, 3, 2, 2, 1}, {3, 2, 3, 1, 0}};
    for (const Row& r : rows) {
        const BitMatrix m = zvtec::pictureBitmap(image, 3, 2, r.rotation);
        ASSERT_EQ(m.width(), r.w);
        ASSERT_EQ(m.height(), r.h);
        EXPECT_TRUE(m.get(r.x, r.y)) << r.rotation;
    }
}

// A picture in a print job: placed by the turning rule, converted to dots,
// skipped at 8 dots or less, left out and noted when the file cannot be read
// (a label with a note is not sent).
TEST(Pictures, InAPrintJob)
{
    const fs::path dir = fs::temp_directory_path() / ("zvprint-job-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    testPicture().save(QString::fromStdString((dir / "p.png").string()));
    const std::string label = (dir / "l.lbl").string();
    auto state = printtest::labelFromText("[LabelInfo]\nLabelSize=780,350,30\n[Picture]\n"
                                          "Picture1=100,300,200,100,1,p.png\nPicture2=0,0,7,100,0,p.png\n"
                                          "Picture3=0,0,100,100,0,nothing.png\n");
    state.document.setFileName(label);
    printtest::FakeGlyphRenderer glyphs;
    zvtec::CutFlags flags;
    const zvtec::Job job = zvtec::buildPrintJob(state, 1, glyphs, zvtec::PictureLoader(label), flags);
    ASSERT_EQ(job.commands.size(), 8u);
    // 200 x 100 (0.1 mm) at 306 dpi is 241 x 120 dots; turned, 120 wide at (100, 300 - 200).
    EXPECT_TRUE(job.commands[4].starts_with("{SG;0100,0100,0120,0300,3,")) << job.commands[4].substr(0, 30);
    EXPECT_TRUE(job.commands[5].starts_with("{XS;")) << "the unreadable picture is left out";
    ASSERT_EQ(job.notes.size(), 1u);
    EXPECT_NE(job.notes[0].find("Picture3"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace

namespace {

// A 1-bit PCX of SIDE x SIDE pixels, white but for a black square over the
// middle quarter of each side, every line coded in runs of 63 bytes.
std::string largeMonoPcx(int side)
{
    const int bytesPerLine = side / 8;
    std::string header(128, '\0');
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 1;
    header[8] = char((side - 1) & 0xFF);
    header[9] = char((side - 1) >> 8);
    header[10] = header[8];
    header[11] = header[9];
    header[65] = 1;
    header[66] = char(bytesPerLine & 0xFF);
    header[67] = char(bytesPerLine >> 8);
    auto runs = [](std::string& out, int count, char value) {
        for (; count > 0; count -= 63) {
            out += char(0xC0 | std::min(count, 63));
            out += value;
        }
    };
    std::string white, square;
    runs(white, bytesPerLine, char(0xFF));
    runs(square, bytesPerLine / 2, char(0xFF));
    runs(square, bytesPerLine / 4, '\0');
    runs(square, bytesPerLine / 4, char(0xFF));
    std::string body;
    for (int y = 0; y < side; ++y)
        body += (y >= side / 2 && y < side * 3 / 4) ? square : white;
    return header + body;
}

}  // namespace

// A 1 MB PCX of 16384 x 16384 pixels stays one bit a pixel, and its bitmap
// is made without copying the picture: square turned where it belongs.
TEST(Pictures, LargePcxStaysCompact)
{
    const std::string file = largeMonoPcx(16384);
    ASSERT_LT(file.size(), size_t{1200} * 1024);
    const QImage picture = zvtec::readPcx(file);
    ASSERT_FALSE(picture.isNull());
    EXPECT_LE(picture.sizeInBytes(), qsizetype{16384} * 2048 + 4096);
    // Turned a quarter counter-clockwise onto 500 x 500 dots: the square at
    // x 8192..12288, y 8192..12288 lands at x 250..375, y 125..250.
    const BitMatrix m = zvtec::pictureBitmap(picture, 500, 500, 1);
    ASSERT_EQ(m.width(), 500);
    int black = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x) {
            const bool inside = x >= 250 && x < 375 && y >= 125 && y < 250;
            EXPECT_EQ(m.get(x, y), inside) << x << "," << y;
            black += m.get(x, y);
            if (m.get(x, y) != inside)
                return;
        }
    EXPECT_EQ(black, 125 * 125);
}

// A picture file is read within a size cap: a device never ends, and a file
// beyond the cap is refused even when a decoder would stop early.
TEST(Pictures, PictureFilesAreReadWithinACap)
{
    const zvtec::PictureLoader loader("label.lbl");
    EXPECT_TRUE(loader.load("/dev/zero").isNull());

    const fs::path dir = fs::temp_directory_path() / ("zvprint-cap-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path png = dir / "logo.png";
    QImage logo(20, 20, QImage::Format_RGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(QString::fromStdString(png.string())));
    EXPECT_FALSE(loader.load(png.string()).isNull());
    // Zeros after the picture's end: a PNG decoder stops before them.
    fs::resize_file(png, zvtec::PictureLoader::kPictureFileMax + 1);
    EXPECT_TRUE(loader.load(png.string()).isNull());
    fs::resize_file(png, zvtec::PictureLoader::kPictureFileMax);
    EXPECT_FALSE(loader.load(png.string()).isNull());
    fs::remove_all(dir);
}
