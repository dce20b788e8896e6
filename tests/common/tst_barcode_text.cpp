// Barcode texts: year letters and the two layouts.
#include "barcode_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(BarcodeText, YearLetters) {
    struct Row { int year; char letter; const char* note; };
    const Row rows[] = {
        {2006, 'A', "first"},         {2008, 'C', ""},
        {2013, 'H', "before the gap"}, {2014, 'J', "no I"},
        {2018, 'N', "before the gap"}, {2019, 'P', "no O"},
        {2029, 'Z', "last"},          {2030, 'A', "wraps"},
        {2053, 'Z', "second round"},  {2054, 'A', "third round"},
        {2005, 'Z', "before 2006 wraps backwards"},
        {1982, 'A', "24 years before"}, {1981, 'Z', ""},
        {0, 'L', "far back still has a letter"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.year) + " " + row.note);
        EXPECT_EQ(mes::yearLetter(row.year), QChar(row.letter));
    }
}

TEST(BarcodeText, MaterialBarcode) {
    struct Row { const char* code; QDate date; qint64 serial; const char* expected; const char* note; };
    // The first two characters of the code are dropped and the rest is cut or zero-filled on the
    // left to 12 places; then come year letter, month as one character and 5 serial digits. AB123
    // in March 2008 with serial 42 gives 000000000123, C, 3, 00042. The day of the month does not
    // appear.
    const Row rows[] = {
        {"AB123", {2008, 3, 15}, 42, "000000000123C300042", "the worked example"},
        {"AB123", {2008, 10, 1}, 42, "000000000123CA00042", "October is A"},
        {"AB123", {2008, 12, 31}, 42, "000000000123CC00042", "December is C"},
        {"AB123", {2030, 1, 1}, 1, "000000000123A100001", "year letter wraps"},
        {"AB123", {2008, 3, 15}, 123456, "000000000123C323456", "serial keeps its last 5 digits"},
        {"XX1234567890123", {2008, 3, 15}, 7, "234567890123C300007", "code keeps its last 12"},
        {"AB", {2008, 3, 15}, 7, "000000000000C300007", "nothing after the two dropped"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.note);
        const QString code = mes::materialBarcode(QString::fromUtf8(row.code), row.date, row.serial);
        EXPECT_EQ(code, QString::fromUtf8(row.expected));
        EXPECT_EQ(code.size(), 19);
    }
}

TEST(BarcodeText, ProductBarcode) {
    struct Row {
        const char* prefix; const char* productNo; QDate date; qint64 serial;
        std::optional<QDate> letterDate; const char* expected; const char* note;
    };
    // Two places of prefix, five of product number, year letter, three-digit day of the year and
    // four serial digits. The worked example splits into 01, 45678, C, 032 and 0007, as 1 February
    // is day 32. A letter date changes the letter alone: 2026 gives W, the day stays 032.
    const Row rows[] = {
        {"1", "12345678", {2008, 2, 1}, 7, {}, "0145678C0320007", "the worked example"},
        {"AB", "12", {2008, 1, 1}, 1, {}, "AB00012C0010001", "first day"},
        {"AB", "12", {2008, 12, 31}, 1, {}, "AB00012C3660001", "leap year's last day"},
        {"ABC", "12", {2009, 12, 31}, 12345, {}, "BC00012D3652345",
         "prefix and serial keep their last places"},
        {"1", "12345678", {2008, 2, 1}, 7, QDate(2026, 5, 5), "0145678W0320007",
         "year letter from the workstation's date"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.note);
        const QString code = mes::productBarcode(QString::fromUtf8(row.prefix),
                                                 QString::fromUtf8(row.productNo), row.date,
                                                 row.serial, row.letterDate);
        EXPECT_EQ(code, QString::fromUtf8(row.expected));
        EXPECT_EQ(code.size(), 15);
    }
}

TEST(BarcodeText, InvalidDateIsRefused) {
    EXPECT_THROW(mes::materialBarcode(u"AB1"_qs, QDate(), 1), std::invalid_argument);
    EXPECT_THROW(mes::productBarcode(u"1"_qs, u"2"_qs, QDate(), 1), std::invalid_argument);
    // An omitted letter date falls back to the main date, but an invalid one that is passed is
    // refused.
    EXPECT_THROW(mes::productBarcode(u"1"_qs, u"2"_qs, QDate(2008, 1, 1), 1, QDate()),
                 std::invalid_argument);
}

}  // namespace
