// Program stream records. Offsets are those of the controller's format.
#include "program_builder.h"

#include "bytes.h"

namespace lumacast {
namespace {

// Builds the display program in one growing byte stream: a root record, then pages, each followed
// by its items. makeRoot has to come first and addLeaf next, since ready() turns items away until
// both exist. An item is opened by beginItem, filled in by offset and closed by endItem, which
// adds its size to the current page and the root. Records are remembered as offsets, not pointers,
// because the stream may move in memory as it grows.
constexpr uint16_t kTypeA = 17, kTypeB = 18;
constexpr size_t kRootSize = 12;
constexpr size_t kRootPages = 2, kRootTotal = 4, kRootMode = 8;
constexpr uint16_t kPageTag = 48;
constexpr size_t kPageSize = 16;
constexpr size_t kPageItems = 2, kPageParam = 4, kPageTotal = 12;
constexpr uint16_t kTagPicture = 49, kTagClock = 50, kTagString = 51, kTagGlyphs = 55, kTagMovie = 56,
                   kTagCountDown = 57, kTagCountUp = 58;
constexpr size_t kItemHeader = 28, kStringHeader = 36, kClockHeader = 52;
constexpr size_t kItemSize = 4, kItemRect = 8;
// Item fields after the rectangle.
constexpr size_t kItemParamA = 16, kItemParamB = 18;        // pictures, strings, movies (+18: frame count)
constexpr size_t kStringParamC = 28, kStringParamD = 32;    // strings
constexpr size_t kClockOffset = 16;                         // clocks: time offset in ms
constexpr size_t kCountMs = 16, kCountDay = 20, kCountParam = 24, kCountDirection = 26;
constexpr size_t kMovieFrames = kItemParamB;
constexpr size_t kGlyphHeader = 8;
constexpr size_t kClockDescriptors = 20, kClockDescriptorBytes = 32;
constexpr uint16_t kGlyphParam = 4;  // mode 2 parameter of every picture this builder makes

// Descriptor kinds.
constexpr uint8_t kYear = 1, kMonth = 2, kDay = 3, kWeekday = 4, kHour = 5, kMinute = 6, kSecond = 7, kGlyph = 8,
                  kSeparator = 9;

// Digits take glyph numbers 0 to 9, so a digit is its own number and the first glyph added after
// them is number 10.
const std::u32string kDigits[10] = {U"0", U"1", U"2", U"3", U"4", U"5", U"6", U"7", U"8", U"9"};

std::vector<std::u32string> digitGlyphs() { return {std::begin(kDigits), std::end(kDigits)}; }

// Padding counts from the start of the stream, which also aligns each record because the root (12
// bytes) and pages (16 bytes) are multiples of 4.
void pad4(std::vector<uint8_t>& s) {
    while (s.size() % 4) s.push_back(0);
}

}  // namespace

int32_t dayNumber(int year, int month, int day) {
    // Days from civil (H. Hinnant), shifted so that 0001-01-01 is 1.
    const int y = year - (month <= 2);
    // Division must round down for negative years: y = -1 gives era -1 and yoe 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Months count from March (0) to February (11), so a leap day falls at the end of the shifted
    // year and needs no special case.
    const int mp = (month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2000-03-01 the era is 5 and doe is 0, giving 730485 - 719468 = 11017; the shift below
    // makes it 730180.
    const int64_t fromEpoch = static_cast<int64_t>(era) * 146097 + doe - 719468;  // days since 1970-01-01
    return static_cast<int32_t>(fromEpoch + 719163);
}

bool ProgramBuilder::makeRoot(int32_t type, int32_t mode) {
    // The comma expression stores the reason and returns false. The check comes before any change,
    // so a bad type leaves the previous program intact.
    if (type != kTypeA && type != kTypeB) return error_ = LedError::BadProgramType, false;
    stream_.assign(kRootSize, 0);
    store16(&stream_[0], static_cast<uint16_t>(type));
    store32(&stream_[kRootTotal], kRootSize);
    store16(&stream_[kRootMode], static_cast<uint16_t>(mode));
    hasRoot_ = true;
    // `page_` may still hold an offset into the old stream, so items are refused until addLeaf
    // sets it again.
    hasPage_ = false;
    mode_ = mode;
    error_ = LedError::Ok;
    return true;
}

bool ProgramBuilder::addLeaf(int32_t pageParam) {
    if (!hasRoot_) return error_ = LedError::NoRoot, false;
    // From here on endItem counts items into this page; earlier pages get no more.
    page_ = stream_.size();
    stream_.resize(page_ + kPageSize, 0);
    store16(&stream_[page_], kPageTag);
    store32(&stream_[page_ + kPageParam], static_cast<uint32_t>(pageParam));
    store32(&stream_[page_ + kPageTotal], kPageSize);
    store16(&stream_[kRootPages], static_cast<uint16_t>(load16(&stream_[kRootPages]) + 1));
    // The root total follows the stream length: 12 after makeRoot, 28 after the first page.
    store32(&stream_[kRootTotal], load32(&stream_[kRootTotal]) + kPageSize);
    hasPage_ = true;
    error_ = LedError::Ok;
    return true;
}

// Success leaves `error_` alone; an older error stays until the item is finished in endItem.
bool ProgramBuilder::ready() {
    if (!hasRoot_) return error_ = LedError::NoRoot, false;
    if (!hasPage_) return error_ = LedError::NoPage, false;
    return true;
}

// Appends a zeroed header and returns its offset. The page and root counters are not touched yet,
// so a failed item can be undone by cutting the stream back to this offset.
size_t ProgramBuilder::beginItem(uint16_t tag, int32_t p2, const LedRect& rect, size_t headerSize) {
    const size_t start = stream_.size();
    stream_.resize(start + headerSize, 0);
    store16(&stream_[start], tag);
    store16(&stream_[start + 2], static_cast<uint16_t>(p2));
    // The caller's 32-bit rectangle is cut to 16 bits, as the format has it.
    store16(&stream_[start + kItemRect], static_cast<uint16_t>(rect.left));
    store16(&stream_[start + kItemRect + 2], static_cast<uint16_t>(rect.top));
    store16(&stream_[start + kItemRect + 4], static_cast<uint16_t>(rect.right));
    store16(&stream_[start + kItemRect + 6], static_cast<uint16_t>(rect.bottom));
    return start;
}

void ProgramBuilder::endItem(size_t start) {
    // Padding comes before measuring, so the stored size includes it and leads straight to the
    // next record. A string item with "Hi" is 36 + 2 + 1 = 39 bytes, padded to 40.
    pad4(stream_);
    const uint32_t size = static_cast<uint32_t>(stream_.size() - start);
    store32(&stream_[start + kItemSize], size);
    store16(&stream_[page_ + kPageItems], static_cast<uint16_t>(load16(&stream_[page_ + kPageItems]) + 1));
    store32(&stream_[page_ + kPageTotal], load32(&stream_[page_ + kPageTotal]) + size);
    store32(&stream_[kRootTotal], load32(&stream_[kRootTotal]) + size);
    error_ = LedError::Ok;
}

bool ProgramBuilder::addPicture(const Picture& pic, const LedRect& rect, int32_t p2, int32_t p16, int32_t p18) {
    if (!ready()) return false;
    // Tested before beginItem, so there is nothing to undo on failure.
    if (pic.width > kMaxPictureSide || pic.height > kMaxPictureSide) return error_ = LedError::PictureTooLarge, false;
    const size_t start = beginItem(kTagPicture, p2, rect, kItemHeader);
    store16(&stream_[start + kItemParamA], static_cast<uint16_t>(p16));
    store16(&stream_[start + kItemParamB], static_cast<uint16_t>(p18));
    appendBitmapRecord(stream_, pic, mode_, kGlyphParam);
    endItem(start);
    return true;
}

bool ProgramBuilder::addString(const std::string& text, const LedRect& rect, int32_t p2, int32_t p16, int32_t p18,
                               int32_t p28, int32_t p32) {
    if (!ready()) return false;
    const size_t start = beginItem(kTagString, p2, rect, kStringHeader);
    store16(&stream_[start + kItemParamA], static_cast<uint16_t>(p16));
    store16(&stream_[start + kItemParamB], static_cast<uint16_t>(p18));
    store32(&stream_[start + kStringParamC], static_cast<uint32_t>(p28));
    store32(&stream_[start + kStringParamD], static_cast<uint32_t>(p32));
    // Copies the full length, including zero bytes inside the text.
    stream_.insert(stream_.end(), text.begin(), text.end());
    stream_.push_back(0);
    endItem(start);
    return true;
}

// Renders all the glyphs before writing any, so a failure here adds nothing to the stream. The
// caller must still drop the item header it has already begun.
bool ProgramBuilder::appendGlyphBlock(const std::vector<std::u32string>& texts, const FontSpec& font, Rasterizer& r) {
    std::vector<Picture> glyphs(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!r.render(texts[i], font, glyphs[i])) return error_ = LedError::TextRenderFailed, false;
        if (glyphs[i].width > kMaxPictureSide || glyphs[i].height > kMaxPictureSide)
            return error_ = LedError::PictureTooLarge, false;
    }
    const size_t start = stream_.size();
    stream_.resize(start + kGlyphHeader, 0);
    store16(&stream_[start], kTagGlyphs);
    store16(&stream_[start + 2], static_cast<uint16_t>(texts.size()));
    for (const Picture& g : glyphs) appendBitmapRecord(stream_, g, mode_, kGlyphParam);
    // The block size counts its own 8-byte header and is filled in last, once the bitmap records
    // are in place.
    store32(&stream_[start + 4], static_cast<uint32_t>(stream_.size() - start));
    return true;
}

bool ProgramBuilder::addClock(const LedRect& rect, int32_t p2, const FontSpec& font, int32_t format, int year,
                              Rasterizer& r) {
    if (!ready()) return false;
    // For 2024 these are 2 and 0. They are stored as fixed glyphs, while the two kYear descriptors
    // supply the rest of the year.
    const uint8_t thousands = static_cast<uint8_t>(year / 1000 % 10), hundreds = static_cast<uint8_t>(year / 100 % 10);
    std::vector<uint8_t> pairs;
    std::vector<std::u32string> glyphs = digitGlyphs();
    switch (format) {
    case 1:
        // Descriptors are pairs of kind and argument; for kGlyph the argument is a number in the
        // glyph block, so 10, 11 and 12 are the three characters added below.
        pairs = {kGlyph, thousands, kGlyph, hundreds, kYear, 0, kYear, 1, kGlyph, 10, kMonth, 0, kMonth, 1,
                 kGlyph, 11, kDay, 0, kDay, 1, kGlyph, 12};
        glyphs.insert(glyphs.end(), {U"年", U"月", U"日"});
        break;
    case 2:
        pairs = {kHour, 0, kHour, 1, kSeparator, 10, kMinute, 0, kMinute, 1};
        glyphs.push_back(U":");
        break;
    case 3:
        pairs = {kHour, 0, kHour, 1, kGlyph, 10, kMinute, 0, kMinute, 1, kGlyph, 10, kSecond, 0, kSecond, 1};
        glyphs.push_back(U":");
        break;
    case 4: pairs = {kGlyph, thousands, kGlyph, hundreds, kYear, 0, kYear, 1}; break;
    case 5: pairs = {kMonth, 0, kMonth, 1}; break;
    case 6: pairs = {kDay, 0, kDay, 1}; break;
    case 7: pairs = {kHour, 0, kHour, 1}; break;
    case 8: pairs = {kMinute, 0, kMinute, 1}; break;
    case 9: pairs = {kSecond, 0, kSecond, 1}; break;
    case 10:
        pairs = {kGlyph, 7, kWeekday, 127};
        // The weekday names replace the digits, starting with Sunday as glyph 0. Glyph 7 is the
        // two-character prefix, rendered as one picture and shown first.
        glyphs = {U"日", U"一", U"二", U"三", U"四", U"五", U"六", U"星期"};
        break;
    default: return error_ = LedError::BadClockFormat, false;
    }
    const size_t start = beginItem(kTagClock, p2, rect, kClockHeader);
    store32(&stream_[start + kClockOffset], 0);  // AddDateTime shows the controller's own time
    // The copy has no bound of its own: a format may use at most 16 pairs. Format 1, the longest,
    // uses 11 (22 bytes), and unused bytes stay zero.
    std::copy(pairs.begin(), pairs.end(), stream_.begin() + static_cast<long>(start + kClockDescriptors));
    static_assert(kClockHeader - kClockDescriptors == kClockDescriptorBytes);
    if (!appendGlyphBlock(glyphs, font, r)) {
        // Removes the header begun above; endItem has not run, so the counters still match the
        // stream.
        stream_.resize(start);
        return false;
    }
    endItem(start);
    return true;
}

bool ProgramBuilder::addCount(const LedRect& rect, int32_t p2, const FontSpec& font, int32_t p6,
                              const LedSystemTime& t, bool down, Rasterizer& r) {
    if (!ready()) return false;
    const size_t start = beginItem(down ? kTagCountDown : kTagCountUp, p2, rect, kItemHeader);
    // Milliseconds since midnight: 01:02:03.004 gives 3723004. A full day stays below 86400000,
    // well inside 32 bits.
    const uint32_t ms = ((static_cast<uint32_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.milliseconds;
    store32(&stream_[start + kCountMs], ms);
    store32(&stream_[start + kCountDay], static_cast<uint32_t>(dayNumber(t.year, t.month, t.day)));
    store16(&stream_[start + kCountParam], static_cast<uint16_t>(p6));
    // Repeats the choice already made by the tag: 1 for count-down, 0 for count-up.
    store16(&stream_[start + kCountDirection], down ? 1 : 0);
    std::vector<std::u32string> glyphs = digitGlyphs();
    glyphs.push_back(U":");
    if (!appendGlyphBlock(glyphs, font, r)) {
        stream_.resize(start);
        return false;
    }
    endItem(start);
    return true;
}

bool ProgramBuilder::addMovie(const LedRect& rect, const std::function<bool(Picture&)>& next) {
    if (!ready()) return false;
    const size_t start = beginItem(kTagMovie, 0, rect, kItemHeader);
    uint16_t frames = 0;
    Picture frame;
    // The frame count is a 16-bit field: a longer movie ends there.
    while (frames < 0xFFFF && next(frame)) {
        // Each frame goes into the stream as it arrives, and the same Picture is handed to `next`
        // again.
        appendBitmapRecord(stream_, frame, mode_, kGlyphParam);
        ++frames;
    }
    // The number of frames is known only now. A callback that gives none still produces an item,
    // with a count of 0.
    store16(&stream_[start + kMovieFrames], frames);
    endItem(start);
    return true;
}

}  // namespace lumacast
