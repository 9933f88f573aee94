#include "util/formatstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatString, FormatsLikePrintf)
{
    EXPECT_EQ(formatString("%d-%s-%.2f|%5s|%-3d|", 42, "ab", 1.5, "x", 7), "42-ab-1.50|    x|7  |");
}

TEST(FormatString, GrowsPastTheFirstBufferWithoutLosingText)
{
    // 256 fits the first buffer exactly; the others need one or more doublings.
    for (const int size : {255, 256, 257, 300, 511, 512, 513, 5000}) {
        const std::string text(static_cast<std::size_t>(size), 'q');
        const std::string out = formatString("%s", text.c_str());
        EXPECT_EQ(out, text) << size;
        // Arguments after a long one are formatted again on every retry.
        EXPECT_EQ(formatString("%s|%d", text.c_str(), 77), text + "|77") << size;
    }
}

TEST(FormatString, EmptyResultIsMarkedAsAnError)
{
    EXPECT_EQ(formatString("%s", ""), "<#output_error#>");
    EXPECT_EQ(formatString("%.0s", "hidden"), "<#output_error#>");
}

} // namespace
