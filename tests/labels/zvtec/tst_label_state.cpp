// The label state: loading settings, setters and their error codes, object
// numbers, field values and references, unit conversion.
#include "label_state.h"
#include "object_values.h"
#include "file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>

using zvtec::ErrorCode;
using zvtec::LabelState;
using zvtec::ObjectKind;

namespace {

// Only builds the path, without looking for the file; the tests of a failed load pass names that
// must not exist.
std::string fixturePath(const char* name)
{
    return std::string(MES_TEST_DATA_DIR) + "/labels/" + name;
}

// Nothing is created here: a test that saves to this path also removes the file.
std::string tempPath(const char* name)
{
    // The pid keeps a test and its sanitizer twin, run at once, apart.
    return (std::filesystem::temp_directory_path()
            / ("zvtec_" + std::to_string(getpid()) + "_" + name)).string();
}

} // namespace

// These numbers matter beyond a new label: a load leaves a number alone when its key is missing,
// so they are still in force after a first file that lacks it.
TEST(LabelState, DefaultsAtLoad)
{
    const LabelState s;
    EXPECT_EQ(s.settings.printerName, "TEC B-572");
    EXPECT_EQ(s.settings.labelWidth, 780);
    EXPECT_EQ(s.settings.labelHeight, 350);
    EXPECT_EQ(s.settings.gap, 30);
    EXPECT_EQ(s.settings.density, 5);
    EXPECT_EQ(s.settings.speed, 6);
    EXPECT_EQ(s.settings.resolution, 306);
    EXPECT_EQ(s.settings.sensorType, 2);
    EXPECT_EQ(s.settings.version, 1);
    EXPECT_EQ(s.lastError, ErrorCode::Ok);
}

// Each setting whose default is fixed in the test above has a different value in this file, so a
// key that load skipped would show up as the old default.
TEST(LabelState, LoadReadsEveryLabelInfoKey)
{
    LabelState s;
    ASSERT_TRUE(s.load(fixturePath("canonical.lbl")));
    const auto& t = s.settings;
    EXPECT_EQ(t.printerName, "TEC B-472");
    EXPECT_EQ((std::array{t.labelWidth, t.labelHeight, t.gap}), (std::array{600, 400, 25}));
    EXPECT_EQ((std::array{t.mode, t.density, t.speed, t.offsetX, t.offsetY}), (std::array{1, -3, 4, 12, 7}));
    EXPECT_EQ((std::array{t.labelBox, t.labelGrid, t.resolution, t.direction, t.cutMode}),
              (std::array{1, 0, 203, 1, 2}));
    EXPECT_EQ((std::array{t.peelMode, t.sensorType, t.positionFirst, t.positionSecond, t.version}),
              (std::array{1, 1, 15, -20, 2}));
}

// The two kinds of settings differ when LabelInfo is missing: the printer name is emptied, while
// numbers stay. The speed is first set to 9, away from its default of 6, to show that load keeps
// the current value and does not go back to the default.
TEST(LabelState, FileWithoutLabelInfoEmptiesPrinterNameAndKeepsNumbers)
{
    LabelState s;
    ASSERT_TRUE(s.setSpeed(9));
    ASSERT_TRUE(s.load(fixturePath("no_labelinfo.lbl")));
    EXPECT_EQ(s.settings.printerName, "");
    EXPECT_EQ(s.settings.speed, 9);
    EXPECT_EQ(s.settings.resolution, 306);
}

// Both loads go into one object, so a rejected key must fall back to the value of the first file
// and not to the default: the width stays 600, not 780, and the density -3, not 5. The speed
// changes from 4 to 8, which shows that one bad key does not stop the others in the same file from
// being read.
TEST(LabelState, ShortOrUnreadableKeysKeepEarlierValuesAndResolutionZeroBecomes300)
{
    LabelState s;
    ASSERT_TRUE(s.load(fixturePath("canonical.lbl")));
    ASSERT_TRUE(s.load(fixturePath("partial_labelinfo.lbl")));
    EXPECT_EQ(s.settings.labelWidth, 600);   // "100, 200" is short
    EXPECT_EQ(s.settings.offsetX, 12);       // "5 ,6": the comma must follow the number
    EXPECT_EQ(s.settings.density, -3);       // "high"
    EXPECT_EQ(s.settings.speed, 8);
    EXPECT_EQ(s.settings.resolution, 300);
    EXPECT_EQ(s.settings.cutMode, 2);        // missing: from the earlier file
}

// The first load fills the document, so its empty section list afterwards is the work of the
// failed load. The failure is not a rollback: the document is emptied and takes the new file name,
// while the settings keep what the earlier file gave, here the width of 600.
TEST(LabelState, MissingFileFailsWithError1AndLeavesDocumentEmpty)
{
    LabelState s;
    ASSERT_TRUE(s.load(fixturePath("canonical.lbl")));
    EXPECT_FALSE(s.load(fixturePath("does_not_exist.lbl")));
    EXPECT_EQ(s.lastError, ErrorCode::FileUnreadable);
    EXPECT_TRUE(s.document.sections().empty());
    EXPECT_EQ(s.document.fileName(), fixturePath("does_not_exist.lbl"));
    EXPECT_EQ(s.settings.labelWidth, 600);
}

// A successful save also makes the new path the document's file name. A failed one returns false
// but leaves lastError at Ok, so a caller has to look at the return value to notice it.
TEST(LabelState, LoadSaveRoundTripsAndSaveUnwritableStaysQuiet)
{
    LabelState s;
    ASSERT_TRUE(s.load(fixturePath("canonical.lbl")));
    const std::string out = tempPath("roundtrip.lbl");
    EXPECT_TRUE(s.save(out));
    EXPECT_EQ(zvtec::readWholeFile(out), zvtec::readWholeFile(fixturePath("canonical.lbl")));
    EXPECT_EQ(s.document.fileName(), out);
    std::filesystem::remove(out);
    EXPECT_FALSE(s.save("/nonexistent-dir/x.lbl"));
    EXPECT_EQ(s.lastError, ErrorCode::Ok);
}

// Save and load both get the GBK bytes, and both must turn them into the same UTF-8 name. The
// second state is new, so "P1" can only have come from the file.
TEST(LabelState, GbkFileNameIsOpenedByItsUtf8Name)
{
    // "标签" in GBK; the file system holds the UTF-8 name.
    const std::string gbk = tempPath("\xb1\xea\xc7\xa9.lbl");
    const std::string utf8 = tempPath("\xe6\xa0\x87\xe7\xad\xbe.lbl");
    LabelState s;
    ASSERT_TRUE(s.setPrinterName("P1"));
    ASSERT_TRUE(s.save(gbk));
    ASSERT_TRUE(std::filesystem::exists(utf8));
    LabelState t;
    EXPECT_TRUE(t.load(gbk));
    EXPECT_EQ(t.settings.printerName, "P1");
    std::filesystem::remove(utf8);
}

// The call is stored as a function so that setters with different parameter lists fit in one
// table. For a refused call, key and value are not read and stay empty.
struct SetterCase {
    const char* name;
    std::function<bool(LabelState&)> call;
    bool ok;
    const char* key;       // LabelInfo key written, when ok
    const char* value;
};

class Setters : public ::testing::TestWithParam<SetterCase> {};

// The document is serialized before the call, so a refused setter has to leave it exactly as it
// was. The settings are not compared here; FailedSetterChangesNoSetting looks at those for one
// setter.
TEST_P(Setters, ResultErrorAndKey)
{
    const SetterCase& c = GetParam();
    LabelState s;
    const std::string before = s.document.serialize();
    EXPECT_EQ(c.call(s), c.ok);
    EXPECT_EQ(s.lastError, c.ok ? ErrorCode::Ok : ErrorCode::BadArgument);
    if (c.ok)
        EXPECT_EQ(s.document.value("LabelInfo", c.key), c.value);
    else
        EXPECT_EQ(s.document.serialize(), before);
}

// Turns a setter call into a lambda that takes the state. Commas between the setter's arguments do
// no harm, as they stand inside its own parentheses and the preprocessor sees a single argument.
#define SET(expr) [](LabelState& s) { return s.expr; }
// Many rows sit right at a limit: a width of 2100 passes and 2101 fails, a resolution of 75 passes
// and 74 fails. Several numbers go under one key joined by a comma and a blank, as in "2100, 2100,
// 210". The printer name with a line break must be refused because "[X]" would land on a line of
// its own and be read back as a section header.
INSTANTIATE_TEST_SUITE_P(
    Table, Setters,
    ::testing::Values(
        SetterCase{"printer_ok", SET(setPrinterName("TEC B-452")), true, "PrinterName", "TEC B-452"},
        SetterCase{"printer_empty", SET(setPrinterName("")), false, "", ""},
        SetterCase{"printer_line_break", SET(setPrinterName("A\r\n[X]")), false, "", ""},
        SetterCase{"size_max", SET(setLabelSize(2100, 2100, 210)), true, "LabelSize", "2100, 2100, 210"},
        SetterCase{"size_zero", SET(setLabelSize(0, 0, 0)), true, "LabelSize", "0, 0, 0"},
        SetterCase{"size_width_over", SET(setLabelSize(2101, 10, 10)), false, "", ""},
        SetterCase{"size_gap_over", SET(setLabelSize(10, 10, 211)), false, "", ""},
        SetterCase{"size_height_negative", SET(setLabelSize(10, -1, 10)), false, "", ""},
        SetterCase{"mode_1", SET(setMode(1)), true, "Mode", "1"},
        SetterCase{"mode_2", SET(setMode(2)), false, "", ""},
        SetterCase{"density_min", SET(setDensity(-10)), true, "Density", "-10"},
        SetterCase{"density_under", SET(setDensity(-11)), false, "", ""},
        SetterCase{"density_over", SET(setDensity(11)), false, "", ""},
        SetterCase{"speed_10", SET(setSpeed(10)), true, "Speed", "10"},
        SetterCase{"speed_0", SET(setSpeed(0)), false, "", ""},
        SetterCase{"resolution_75", SET(setResolution(75)), true, "Resolution", "75"},
        SetterCase{"resolution_2400", SET(setResolution(2400)), true, "Resolution", "2400"},
        SetterCase{"resolution_74", SET(setResolution(74)), false, "", ""},
        SetterCase{"resolution_2401", SET(setResolution(2401)), false, "", ""},
        SetterCase{"offset_ok", SET(setOffset(0, 35)), true, "Offset", "0, 35"},
        SetterCase{"offset_negative", SET(setOffset(-1, 0)), false, "", ""},
        SetterCase{"box_1", SET(setLabelBox(1)), true, "LabelBox", "1"},
        SetterCase{"box_2", SET(setLabelBox(2)), false, "", ""},
        SetterCase{"grid_neg", SET(setLabelGrid(-1)), false, "", ""},
        SetterCase{"direction_1", SET(setDirection(1)), true, "Direction", "1"},
        SetterCase{"cut_2", SET(setCutMode(2)), true, "CutMode", "2"},
        SetterCase{"cut_3", SET(setCutMode(3)), false, "", ""},
        SetterCase{"peel_1", SET(setPeelMode(1)), true, "PeelMode", "1"},
        SetterCase{"sensor_0", SET(setSensorType(0)), true, "SensorType", "0"},
        SetterCase{"sensor_3", SET(setSensorType(3)), false, "", ""},
        SetterCase{"version_2", SET(setVersion(2)), true, "Version", "2"},
        SetterCase{"version_0", SET(setVersion(0)), false, "", ""}),
    [](const auto& info) { return info.param.name; });
#undef SET

// Only the width is out of range here, yet the legal height of 10 must not be stored either: the
// call takes effect as a whole or not at all.
TEST(LabelState, FailedSetterChangesNoSetting)
{
    LabelState s;
    EXPECT_FALSE(s.setLabelSize(2101, 10, 10));
    EXPECT_EQ(s.settings.labelWidth, 780);
    EXPECT_EQ(s.settings.labelHeight, 350);
}

// Unlike SetterCase this names the section too, since each kind of object is written to a section
// of its own.
struct ObjectCase {
    const char* name;
    std::function<bool(LabelState&)> call;
    bool ok;
    const char* section;
    const char* key;
    const char* value;
};

class ObjectSetters : public ::testing::TestWithParam<ObjectCase> {};

TEST_P(ObjectSetters, WritesValue)
{
    const ObjectCase& c = GetParam();
    LabelState s;
    // Barcode2 exists but is empty, which counts as free. An automatic number must therefore be 2,
    // and neither 4, the first number without a key, nor 1, which is in use.
    s.document.parse("[Barcode]\nBarcode1=a\nBarcode2=\nBarcode3=c\n");
    const std::string before = s.document.serialize();
    EXPECT_EQ(c.call(s), c.ok);
    EXPECT_EQ(s.lastError, c.ok ? ErrorCode::Ok : ErrorCode::BadArgument);
    if (c.ok)
        EXPECT_EQ(s.document.value(c.section, c.key), c.value);
    else
        EXPECT_EQ(s.document.serialize(), before);
}

#define SET(expr) [](LabelState& s) { return s.expr; }
// Numbers 0 and -1 both ask for the first free number, 1 to 1000 name one directly, and 1001 or -2
// is refused. Text parts come last or after the position and must not contain CR or LF, as each
// object is one line of the file. A colour part outside 0 to 255 does not make the call fail but
// becomes 0, even when too large: 256, -1, 128 is written as "0, 0, 128".
INSTANTIATE_TEST_SUITE_P(
    Table, ObjectSetters,
    ::testing::Values(
        ObjectCase{"barcode_first_free_is_empty_2", SET(setBarcode(0, {1, 2, 3, 4, 5, 6, 7, 8}, "D")), true,
                   "Barcode", "Barcode2", "1, 2, 3, 4, 5, 6, 7, 8, D"},
        ObjectCase{"barcode_minus_one", SET(setBarcode(-1, {0, 0, 0, 0, 0, 0, 0, 0}, "")), true, "Barcode",
                   "Barcode2", "0, 0, 0, 0, 0, 0, 0, 0, "},
        ObjectCase{"barcode_explicit", SET(setBarcode(1000, {1, 1, 1, 1, 1, 1, 1, 1}, "%5")), true, "Barcode",
                   "Barcode1000", "1, 1, 1, 1, 1, 1, 1, 1, %5"},
        ObjectCase{"barcode_index_1001", SET(setBarcode(1001, {}, "x")), false, "", "", ""},
        ObjectCase{"barcode_index_minus_2", SET(setBarcode(-2, {}, "x")), false, "", "", ""},
        ObjectCase{"barcode_data_line_break", SET(setBarcode(5, {}, "x\ny")), false, "", "", ""},
        ObjectCase{"barcode2d", SET(setBarcode2D(0, {1, 2, 10, 3, 0, 3, 0, 0, -1, 0, 1}, "P")), true,
                   "Barcode2D", "Barcode2D1", "1, 2, 10, 3, 0, 3, 0, 0, -1, 0, 1, P"},
        ObjectCase{"string", SET(setString(0, 5, 6, "\xcb\xce\xcc\xe5", {40, 20, 1111, 0}, "t")), true, "String",
                   "String1", "5, 6, \xcb\xce\xcc\xe5, 40, 20, 1111, 0, t"},
        ObjectCase{"string_face_line_break", SET(setString(0, 5, 6, "a\r", {}, "t")), false, "", "", ""},
        ObjectCase{"picture", SET(setPicture(3, {1, 2, 3, 4, 1}, "a.bmp")), true, "Picture", "Picture3",
                   "1, 2, 3, 4, 1, a.bmp"},
        ObjectCase{"line", SET(setLine(0, {1, 2, 3, 4, 1, 0, 9})), true, "Line", "Line1", "1, 2, 3, 4, 1, 0, 9"},
        ObjectCase{"text", SET(setText(0, 1, 2, "A", {1, 2, 0, 3}, "%1")), true, "Text", "Text1",
                   "1, 2, A, 1, 2, 0, 3, %1"},
        ObjectCase{"color_clamped", SET(setColor(0, 256, -1, 128)), true, "Color", "Color1", "0, 0, 128"},
        ObjectCase{"color_bad_index", SET(setColor(5000, 1, 2, 3)), false, "", "", ""}),
    [](const auto& info) { return info.param.name; });
#undef SET

// With all 1000 lines in use, objectNumber gives 1000, a number already taken, and not an error.
// Numbers are counted per kind, so barcodes still start at 1.
TEST(LabelState, FirstFreeNumberWhenAllUsedIsLast)
{
    LabelState s;
    for (int i = 1; i <= 1000; ++i)
        ASSERT_TRUE(s.setLine(i, {i, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.objectNumber(ObjectKind::Line, 0), 1000);
    EXPECT_EQ(s.objectNumber(ObjectKind::Barcode, 0), 1);
}

// Field values do not belong to the label file: they outlast two successful loads and a failed
// one, and references still find them afterwards. Valid numbers run from 1 to 1000, both ends
// included.
TEST(LabelState, FieldValuesRangeAndSurvivalAcrossReload)
{
    LabelState s;
    EXPECT_FALSE(s.setFieldValue(0, "x"));
    EXPECT_EQ(s.lastError, ErrorCode::BadArgument);
    EXPECT_FALSE(s.setFieldValue(1001, "x"));
    EXPECT_TRUE(s.setFieldValue(1, "first"));
    // The call before this one that failed left BadArgument behind; a successful call sets
    // lastError back to Ok.
    EXPECT_EQ(s.lastError, ErrorCode::Ok);
    EXPECT_TRUE(s.setFieldValue(1000, "last"));
    EXPECT_TRUE(s.setFieldValue(7, "seven"));
    ASSERT_TRUE(s.load(fixturePath("canonical.lbl")));
    ASSERT_TRUE(s.load(fixturePath("no_labelinfo.lbl")));
    EXPECT_EQ(s.fields.value(7), "seven");
    EXPECT_EQ(s.fields.value(1000), "last");
    EXPECT_FALSE(s.load(fixturePath("missing.lbl")));
    EXPECT_EQ(zvtec::resolveFieldRef("%7", s.fields), "seven");
}

struct RefCase {
    const char* name;
    const char* data;
    const char* expected;
};

class FieldRefs : public ::testing::TestWithParam<RefCase> {};

TEST_P(FieldRefs, Resolve)
{
    // Field 1 holds a value of its own because it is the fallback, and field 12 shares its first
    // digit with it, so reading only one digit of "%12" would give "one".
    zvtec::FieldTable fields;
    fields.set(1, "one");
    fields.set(12, "twelve");
    fields.set(1000, "thousand");
    EXPECT_EQ(zvtec::resolveFieldRef(GetParam().data, fields), GetParam().expected);
}

// A reference counts only when the percent sign is the first character; "A%1" stays plain text.
// The digits right after it give the number and whatever follows is dropped, so "%12abc" gives
// "twelve". Without a digit there, as in "%x" or "%-3", field 1 is used. A number outside 1 to
// 1000 gives an empty string and not field 1, and the 20-digit number must end up there too
// instead of wrapping round to some valid field.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldRefs,
    ::testing::Values(RefCase{"plain", "ABC", "ABC"}, RefCase{"number", "%12", "twelve"},
                      RefCase{"trailing_text", "%12abc", "twelve"}, RefCase{"no_number", "%x", "one"},
                      RefCase{"bare_percent", "%", "one"}, RefCase{"sign_is_not_a_number", "%-3", "one"},
                      RefCase{"zero_out_of_range", "%0", ""}, RefCase{"over_range", "%1001", ""},
                      RefCase{"huge", "%99999999999999999999", ""}, RefCase{"last", "%1000", "thousand"},
                      RefCase{"percent_later", "A%1", "A%1"}),
    [](const auto& info) { return info.param.name; });

TEST(ObjectValues, FieldSplitting)
{
    // Splits into seven parts, 0 to 6: blanks around a part go first, then the quotes, doubled
    // ones included. Part 5 is empty, part 6 holds only blanks and part 7 does not exist, yet all
    // three give "".
    const std::string v = R"( 10 , -20 ,x, "quoted" ,""a"",,  )";
    EXPECT_EQ(zvtec::splitField(v, 0), "10");
    EXPECT_EQ(zvtec::splitFieldInt(v, 1), -20);
    // Text that is no number reads as 0, so this result alone does not tell it from a real 0.
    EXPECT_EQ(zvtec::splitFieldInt(v, 2), 0);
    EXPECT_EQ(zvtec::splitField(v, 3), "quoted");
    EXPECT_EQ(zvtec::splitField(v, 4), "a");
    EXPECT_EQ(zvtec::splitField(v, 5), "");
    EXPECT_EQ(zvtec::splitField(v, 6), "");
    EXPECT_EQ(zvtec::splitField(v, 7), "");
    // Numbers of a label file stay within a million either way.
    EXPECT_EQ(zvtec::splitFieldInt("99999999999", 0), 1000000);
    EXPECT_EQ(zvtec::splitFieldInt("-2147483648", 0), -1000000);
    // Each number is limited by itself, so -1000001 becomes -1000000, and the four values missing
    // at the end are filled with 0.
    EXPECT_EQ(zvtec::readLineValue("2147483647,-1000001,1000000"),
              (std::array<int, 7>{1000000, -1000000, 1000000, 0, 0, 0, 0}));
    // Reading stops at the first part that is no number: the 6 and 7 after "x" come out as 0 too,
    // whereas splitFieldInt takes each part on its own.
    EXPECT_EQ(zvtec::readLineValue("1,2, 3,4,x,6,7"), (std::array<int, 7>{1, 2, 3, 4, 0, 0, 0}));
    EXPECT_EQ(zvtec::readLineValue("1, 2, 3, 4, 1, 2, 30"), (std::array<int, 7>{1, 2, 3, 4, 1, 2, 30}));
}

// The last number is what converting the dots back gives. It can differ from the first, as whole
// dots lose precision at low resolutions.
struct UnitCase {
    int value, resolution, dots, back;
};

class Units : public ::testing::TestWithParam<UnitCase> {};

// An inch is 254 tenths of a millimetre, so 780 at 306 dpi is 780 * 306 / 254 = 939.7, rounded to
// 940 dots; back again, 940 * 254 / 306 = 780.3 gives 780.
TEST_P(Units, RoundToNearest)
{
    const UnitCase& c = GetParam();
    EXPECT_EQ(zvtec::tenthMmToDots(c.value, c.resolution), c.dots);
    EXPECT_EQ(zvtec::dotsToTenthMm(c.dots, c.resolution), c.back);
}

// At 127 dpi one tenth is half a dot and becomes 1 dot, which is 2 tenths on the way back. A
// resolution of 0 has to give 0 both ways, since converting dots back would otherwise divide by
// it.
INSTANTIATE_TEST_SUITE_P(Table, Units,
                         ::testing::Values(UnitCase{254, 300, 300, 254}, UnitCase{780, 306, 940, 780},
                                           UnitCase{100, 203, 80, 100}, UnitCase{-100, 203, -80, -100},
                                           UnitCase{1, 127, 1, 2},    // 0.5 rounds away from zero
                                           UnitCase{-1, 127, -1, -2}, UnitCase{2100, 2400, 19843, 2100},
                                           UnitCase{5, 0, 0, 0}));

// Inserting into the set fails for a text already there, which catches two codes sharing one. Code
// 3 is left out of the list because it has no text of its own: it gets the same fallback as -1,
// and that must differ from the other four.
TEST(Errors, EveryCodeHasItsOwnTextAndUnknownCodesAFallback)
{
    std::set<std::string> texts;
    for (int code : {0, 1, 2, 4})
        EXPECT_TRUE(texts.insert(zvtec::errorText(code)).second) << code;
    EXPECT_EQ(std::string(zvtec::errorText(3)), zvtec::errorText(-1));
    EXPECT_FALSE(texts.count(zvtec::errorText(3)));
}
