// The TSC label's TSPL job, byte for byte: setup, the two texts in GBK, the
// Code 128 symbol and the copies.
#include "tspl_job.h"

#include <gtest/gtest.h>

namespace {

using mes::production::tsplLabelJob;

// The commands every job starts with (40 x 30 mm, gap 2 mm, speed 3,
// density 13, no offset) and clears the buffer.
#define HEAD "SIZE 40 mm,30 mm\r\nGAP 2 mm,0\r\nSPEED 3\r\nDENSITY 13\r\nOFFSET 0 mm\r\nCLS\r\n"

struct Row {
    const char* name;
    QString text;
    QString code;
    int copies;
    // The texts in GBK are written as hex escapes. An escape takes in every hex digit that follows
    // it, so a literal must be split where a digit or a letter from A to F comes straight after
    // such a byte.
    QByteArray expected;
    const char* note;
};

// The expected jobs are written out in full, so a changed position, font or line end shows up
// here. In the row with quotes each double quote becomes four characters, in the name, the printed
// code and the barcode alike. In the row with a line break the CR and the LF become one space
// each, so two spaces stand before PRINT and the words stay inside the string. A copy count of 0
// gives "PRINT 1,1".
TEST(TsplJob, BytesForATableOfInputs) {
    const Row rows[] = {
        {"product", QStringLiteral("智能电表"), QStringLiteral("0145678C0320007"), 1,
         HEAD "TEXT 30,30,\"TSS24.BF2\",0,1,1,\"\xd6\xc7\xc4\xdc\xb5\xe7\xb1\xed\"\r\n"
              "TEXT 25,160,\"TSS24.BF2\",0,1,1,\"0145678C0320007\"\r\n"
              "BARCODE 25,70,\"128\",80,0,0,1,2,\"0145678C0320007\"\r\n"
              "PRINT 1,1\r\n",
         "the product name in GBK"},
        {"copies", QStringLiteral("ABC"), QStringLiteral("000000000123C300042"), 9,
         HEAD "TEXT 30,30,\"TSS24.BF2\",0,1,1,\"ABC\"\r\n"
              "TEXT 25,160,\"TSS24.BF2\",0,1,1,\"000000000123C300042\"\r\n"
              "BARCODE 25,70,\"128\",80,0,0,1,2,\"000000000123C300042\"\r\n"
              "PRINT 1,9\r\n",
         "nine copies of one label"},
        {"empty text", QString(), QStringLiteral("X1"), 1,
         HEAD "TEXT 30,30,\"TSS24.BF2\",0,1,1,\"\"\r\n"
              "TEXT 25,160,\"TSS24.BF2\",0,1,1,\"X1\"\r\n"
              "BARCODE 25,70,\"128\",80,0,0,1,2,\"X1\"\r\n"
              "PRINT 1,1\r\n",
         "a product without a name still prints its code"},
        {"quotes", QStringLiteral("外壳 \"A\""), QStringLiteral("Q\"1"), 2,
         HEAD "TEXT 30,30,\"TSS24.BF2\",0,1,1,\"\xcd\xe2\xbf\xc7 \\[\"]A\\[\"]\"\r\n"
              "TEXT 25,160,\"TSS24.BF2\",0,1,1,\"Q\\[\"]1\"\r\n"
              "BARCODE 25,70,\"128\",80,0,0,1,2,\"Q\\[\"]1\"\r\n"
              "PRINT 1,2\r\n",
         "a double quote is TSPL's \\[\"] and cannot end the string"},
        {"line break", QStringLiteral("A\r\nPRINT 1,99"), QStringLiteral("C1"), 1,
         HEAD "TEXT 30,30,\"TSS24.BF2\",0,1,1,\"A  PRINT 1,99\"\r\n"
              "TEXT 25,160,\"TSS24.BF2\",0,1,1,\"C1\"\r\n"
              "BARCODE 25,70,\"128\",80,0,0,1,2,\"C1\"\r\n"
              "PRINT 1,1\r\n",
         "a name holding a line break cannot start a command"},
        {"no copies", QStringLiteral("A"), QStringLiteral("C2"), 0,
         HEAD "TEXT 30,30,\"TSS24.BF2\",0,1,1,\"A\"\r\n"
              "TEXT 25,160,\"TSS24.BF2\",0,1,1,\"C2\"\r\n"
              "BARCODE 25,70,\"128\",80,0,0,1,2,\"C2\"\r\n"
              "PRINT 1,1\r\n",
         "copies below one print one"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + ": " + r.note);
        const QByteArray job = tsplLabelJob(r.text, r.code, r.copies);
        // Both sides are compared as raw bytes. Going through QString instead would decode the GBK
        // bytes and could hide a difference.
        EXPECT_EQ(job.toStdString(), r.expected.toStdString());
    }
}

}  // namespace
