// Every message code has its own text; unknown codes get the fallback.
#include "tagpress_errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(TagpressErrors, EveryCodeHasItsOwnText) {
    std::set<std::string> seen;
    for (int code = TAGPRESS_OK; code <= TAGPRESS_E_TOO_MANY_CHARS; ++code) {
        const std::string text = tagpress::messageText(code);
        EXPECT_NE(text, "未知错误！") << code;
        EXPECT_TRUE(seen.insert(text).second) << "duplicate text for " << code;
    }
    EXPECT_STREQ(tagpress::messageText(TAGPRESS_E_TOO_MANY_CHARS + 1), "未知错误！");
    EXPECT_STREQ(tagpress::messageText(-1), "未知错误！");
}
