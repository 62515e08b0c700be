/*
 * Specifies the text helpers through tables of inputs and exact results: number parsing, case
 * changes, searching, trimming, digit grouping and printf-style formatting. ScanInteger reports a
 * value and the place where it stopped, while StringToInt accepts a text just when the whole of it
 * fits the syntax. The integer parsers wrap modulo 2^32 instead of reporting overflow. Edge inputs
 * such as empty text, a lone sign or null pointers have fixed results that callers can build on.
 */
#include "framework/util/StringUtil.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Kolvi;

// The shared reader under StringToInt, the modifiable values' integers and
// the symbol map's hexadecimal fields: where it stops decides what each of
// them accepts.
TEST(ScanInteger, StopsAtTheFirstCharacterOutsideTheSyntax)
{
    using S = IntegerSyntax;
    // The end is the index of the first character not taken. In DecimalOrHex an "x" counts just at
    // index 1 while the value is 0: "-x1F" gives -31, but "-0x10" has it at index 2 and stops
    // there with 0. Hex takes no prefix or sign, so "0x1F" ends after the "0". Overflow keeps the
    // low 32 bits: 4294967297 is 2^32 + 1 and gives 1.
    struct Case {
        const char* text;
        S syntax;
        uint32_t value;
        size_t end;
    } cases[] = {
        { "", S::DecimalOrHex, 0, 0 },
        { "123", S::DecimalOrHex, 123, 3 },
        { "123)", S::DecimalOrHex, 123, 3 },
        { "-42 ", S::DecimalOrHex, 0u - 42u, 3 },
        { "-", S::DecimalOrHex, 0, 1 },
        { "+1", S::DecimalOrHex, 0, 0 },
        { "0x1F", S::DecimalOrHex, 31, 4 },
        { "0XfFz", S::DecimalOrHex, 255, 4 },
        { "-x1F", S::DecimalOrHex, 0u - 31u, 4 },
        { "-0x10", S::DecimalOrHex, 0, 2 },
        { "5x1", S::DecimalOrHex, 5, 1 },
        { "x5", S::DecimalOrHex, 0, 0 },
        { "0x", S::DecimalOrHex, 0, 2 },
        { "1F", S::DecimalOrHex, 1, 1 },
        { "4294967297", S::DecimalOrHex, 1, 10 },
        { "0x123456789", S::DecimalOrHex, 0x23456789u, 11 },
        { "", S::Hex, 0, 0 },
        { "1fG", S::Hex, 31, 2 },
        { "0x1F", S::Hex, 0, 1 },
        { "-1", S::Hex, 0, 0 },
        { "123456789ABCDEF0", S::Hex, 0x9ABCDEF0u, 16 },
    };
    for (const Case& c : cases) {
        const IntegerScan scan = ScanInteger(c.text, c.syntax);
        EXPECT_EQ(scan.mValue, c.value) << c.text;
        EXPECT_EQ(scan.mEnd, c.end) << c.text;
    }
}

TEST(StringToInt, ParsesDecimalHexAndSign)
{
    // A refused text yields 0, not the part read so far: "12a" does not give 12. A lone "-" or
    // "0x" has no digits after it but is accepted as 0.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        { "123", true, 123 },
        { "-42", true, -42 },
        { "0x1F", true, 31 },
        { "0XfF", true, 255 },
        { "0X1f", true, 31 },
        { "", false, 0 },
        { "12a", false, 0 },
        { "x5", false, 0 },
        { "-0x10", false, 0 }, // the "x" stands at position 2
        { "5x1", false, 0 }, // "x" only switches while the value is 0
        { "-", true, 0 },
        { "0x", true, 0 },
        { "-x1F", true, -31 }, // "x" second after "-" switches to hexadecimal
        { "0x1G", false, 0 },
        { "0x-1", false, 0 },
        { "00x1", false, 0 },
        { "--1", false, 0 },
        { "+1", false, 0 },
        { " 1", false, 0 },
        { "2147483647", true, INT_MAX },
        { "-2147483648", true, INT_MIN },
    };
    for (const Case& c : cases) {
        // 77 is no expected result, so a refused text has to overwrite it with 0 to pass.
        int value = 77;
        EXPECT_EQ(StringToInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(StringToInt, WrapsWithoutOverflowChecks)
{
    int value = 0;
    EXPECT_TRUE(StringToInt("2147483648", value));
    // 2147483648 is 2^31, which becomes the sign bit of a 32-bit int.
    EXPECT_EQ(value, INT_MIN);
    EXPECT_TRUE(StringToInt("4294967297", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(StringToInt("0xFFFFFFFF", value));
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(StringToInt("99999999999999999999", value));
    EXPECT_EQ(static_cast<uint32_t>(value), 1661992959u); // 10^20 - 1 mod 2^32
}

TEST(StringToDouble, ParsesFixedPointOnly)
{
    // Digits are optional on either side of the point, so "." and "-" count as 0. An exponent, a
    // second point or a plus sign makes the whole text invalid and the value 0.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        { "3.25", true, 3.25 },
        { "1.5", true, 1.5 },
        { "-.5", true, -0.5 },
        { ".", true, 0.0 },
        { "-", true, 0.0 },
        { "42", true, 42.0 },
        { "1e3", false, 0.0 },
        { "1.2.3", false, 0.0 },
        { "", false, 0.0 },
        { "+1", false, 0.0 },
    };
    for (const Case& c : cases) {
        // As with the integers, a start value outside the table shows that failure really stores
        // 0.
        double value = 7.0;
        EXPECT_EQ(StringToDouble(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(StringCase, ChangesOnlyAsciiLetters)
{
    // The bytes 0xe4 and 0xc4 are a lower and upper case pair in Latin-1, yet both stay unchanged,
    // so the result does not depend on the locale.
    EXPECT_EQ(StringToUpper("abc-XYZ 09\xe4\xc4"), "ABC-XYZ 09\xe4\xc4");
    EXPECT_EQ(StringToLower("abc-XYZ 09\xe4\xc4"), "abc-xyz 09\xe4\xc4");
}

TEST(IndexOfIgnoreCase, FindsCaseBlindMatches)
{
    EXPECT_EQ(IndexOfIgnoreCase("Display Adapter", "ADAPTER"), 8);
    EXPECT_EQ(IndexOfIgnoreCase("abc", "cd"), -1);
    EXPECT_EQ(IndexOfIgnoreCase("abc", "ABC"), 0);
    EXPECT_EQ(IndexOfIgnoreCase("abc", "abcd"), -1);
    EXPECT_EQ(IndexOfIgnoreCase("abc", ""), 0);
    // An empty text gives -1 before the pattern matters, though an empty pattern is found at 0 in
    // any other text tried here.
    EXPECT_EQ(IndexOfIgnoreCase("", ""), -1);
    EXPECT_EQ(IndexOfIgnoreCase("", "a"), -1);
    // The attempts at 0 and 1 match one letter and then fail, so the search must restart one
    // character further on.
    EXPECT_EQ(IndexOfIgnoreCase("aaAB", "ab"), 2);
    // A null text behaves like an empty one, and below a null pattern like an empty pattern.
    EXPECT_EQ(IndexOfIgnoreCase(nullptr, "a"), -1);
    EXPECT_EQ(IndexOfIgnoreCase("abc", nullptr), 0);
}

TEST(Trim, RemovesBlanksAtBothEnds)
{
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // All six C blank characters are stripped at the ends, while the space between the letters
    // stays.
    EXPECT_EQ(Trim(" \t\r\n\v\fa b\t\r\n"), "a b");
    EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0"); // bytes from 0x80 up are not blanks
}

TEST(AddDigitGrouping, GroupsThreeDigitsFromTheRight)
{
    // A comma goes in before each full group of three, but not at the front: 100000 has two groups
    // and one comma. A negative value gives an empty text.
    struct Case {
        int value;
        const char* text;
    } cases[] = {
        { 0, "0" },
        { 7, "7" },
        { 999, "999" },
        { 1000, "1,000" },
        { 100000, "100,000" },
        { 1234567, "1,234,567" },
        { INT_MAX, "2,147,483,647" },
        { -5, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddDigitGrouping(c.value), c.text) << c.value;
}

TEST(FormatString, FormatsLikePrintf)
{
    EXPECT_EQ(FormatString("%d-%s-%03d", 12, "ab", 7), "12-ab-007");
    EXPECT_EQ(FormatString("%s", ""), "");
}

TEST(FormatString, LongTextsComeOutWhole)
{
    // The lengths lie closely around 160 and 320, then far beyond. The added "!" shifts each by
    // one, so 159 yields 160 characters, and a lost last character would show.
    for (size_t length : { 159u, 160u, 161u, 320u, 321u, 5000u, 700000u }) {
        const std::string text(length, 'q');
        const std::string result = FormatString("%s!", text.c_str());
        // A wrong size ends the test here, before the comparison could print two very long texts.
        ASSERT_EQ(result.size(), length + 1) << length;
        EXPECT_EQ(result, text + "!");
    }
}

TEST(FormatString, FiveThousandCharacterResultFromManyArguments)
{
    const std::string block(1000, 'z');
    // Five separate arguments have to survive whatever it takes to produce a long result, not just
    // a single one.
    const std::string result = FormatString(
        "%s%s%s%s%s", block.c_str(), block.c_str(), block.c_str(), block.c_str(), block.c_str());
    EXPECT_EQ(result.size(), 5000u);
    EXPECT_EQ(result, std::string(5000, 'z'));
}

TEST(FormatString, CutsAtTheLargestSize)
{
    const std::string text(1310720 + 50, 'w');
    // The text is 50 characters too long; the excess is dropped and the first 1310720 characters
    // are returned without an error.
    EXPECT_EQ(FormatString("%s", text.c_str()).size(), 1310720u);
}
