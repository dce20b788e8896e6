// Type-ahead list search.
#include "list_search.h"

#include <gtest/gtest.h>

namespace {

struct SearchRow {
    QStringList items;
    QString typed;
    bool byInitials;
    int expected;
    const char* note;
};

TEST(ListSearch, FindListItem) {
    // An exact match anywhere in the list goes before a partial one: "ab" becomes AB, which XAB at
    // 0 contains but AB at 1 equals, so the answer is 1. By initials, 中国人 is compared as ZGR and
    // 中国 as ZG.
    const SearchRow rows[] = {
        {{u"XAB"_qs, u"AB"_qs}, u"ab"_qs, false, 1, "exact match beats an earlier partial one"},
        {{u"XAB"_qs, u"YAB"_qs}, u"ab"_qs, false, 0, "first partial match"},
        {{u"xab"_qs, u"ab"_qs}, u"ab"_qs, false, -1, "typed text is upper-cased, items are not"},
        {{}, u"ab"_qs, false, -1, "empty list"},
        {{u"AB"_qs}, u""_qs, false, -1, "empty text is in no item"},
        {{u"AB"_qs, u""_qs}, u""_qs, false, 1, "empty text equals an empty item"},
        {{u"天津"_qs, u"中国"_qs}, u"zg"_qs, true, 1, "by initials"},
        {{u"中国人"_qs, u"中国"_qs}, u"zg"_qs, true, 1, "by initials, exact beats partial"},
        {{u"中国人"_qs, u"美国"_qs}, u"g"_qs, true, 0, "by initials, first partial"},
        {{u"abc"_qs}, u"abc"_qs, true, 0, "initials upper-case Latin items"},
        {{u"中国"_qs}, u"中国"_qs, false, 0, "Chinese typed text matches the item"},
        {{u"ÄB"_qs}, u"äb"_qs, false, -1, "only a..z are upper-cased"},
    };
    for (const SearchRow& row : rows) {
        SCOPED_TRACE(row.note);
        // The result is a zero-based index, or -1 when no item equals or contains the text.
        EXPECT_EQ(mes::findListItem(row.items, row.typed, row.byInitials), row.expected);
    }
}

}  // namespace
