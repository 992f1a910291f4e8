// Hexadecimal digits and the percent-encoding of query values.
#include <gtest/gtest.h>

#include "protocol/hex_text.h"

using namespace protocol;

TEST(HexText, DigitsOfEitherCaseAndNothingElse) {
    const struct {
        char c;
        int value;
    } cases[] = {{'0', 0},  {'9', 9},  {'A', 10}, {'f', 15},   {'F', 15},
                 {'g', -1}, {'G', -1}, {' ', -1}, {'\xC4', -1}};
    for (const auto& c : cases) EXPECT_EQ(hexDigitValue(c.c), c.value) << c.c;
}

TEST(HexText, QueryValuesKeepOnlyUnreservedCharactersAndTheAt) {
    EXPECT_EQ(encodeQueryValue("a-b_c.d~e@f"), "a-b_c.d~e@f");
    // Each other byte becomes a percent sign and two upper-case digits, a space included: %20, not
    // a plus sign.
    EXPECT_EQ(encodeQueryValue("& =#+%\xE4/?"), "%26%20%3D%23%2B%25%E4%2F%3F");
    // The explicit length keeps the leading NUL, at which a plain literal would end as an empty
    // text.
    EXPECT_EQ(encodeQueryValue(std::string("\0\x7F", 2)), "%00%7F");
}
