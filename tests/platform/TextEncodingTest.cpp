/*
 * Pins the conversion between Windows-1252 bytes and UTF-8 in both directions. Every byte has a
 * UTF-8 form, so that way loses nothing, while the way back drops characters the code page lacks
 * and malformed sequences, keeping the text around them.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

using namespace Kolvi;

TEST(TextEncoding, Cp1252ToUtf8)
{
    EXPECT_EQ(Cp1252ToUtf8("abc"), "abc");
    EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\xC3\xA9"); // é
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC"); // €
    EXPECT_EQ(Cp1252ToUtf8("\x9F"), "\xC5\xB8"); // Ÿ
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xC2\x81"); // unassigned: the C1 control
    EXPECT_EQ(Cp1252ToUtf8("\xFF"), "\xC3\xBF");
}

TEST(TextEncoding, Utf8ToCp1252DropsWhatItCannotHold)
{
    EXPECT_EQ(Utf8ToCp1252("\xC3\xA9t\xC3\xA9"), "\xE9t\xE9");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC 5"), "\x80 5");
    // The literal is split because a hex escape takes every hex digit that follows: an unsplit b
    // would become part of the escape.
    EXPECT_EQ(Utf8ToCp1252("a\xE4\xB8\xAD"
                           "b"),
        "ab"); // CJK dropped
    EXPECT_EQ(Utf8ToCp1252("a\xF0\x9F\x98\x80"
                           "b"),
        "ab"); // emoji dropped
    EXPECT_EQ(Utf8ToCp1252("a\xC3"
                           "b"),
        "ab"); // cut sequence
    EXPECT_EQ(Utf8ToCp1252("a\xC0\xAF"
                           "b"),
        "ab"); // overlong
    EXPECT_EQ(Utf8ToCp1252("a\xED\xA0\x80"
                           "b"),
        "ab"); // surrogate
    EXPECT_EQ(Utf8ToCp1252("a\x80\xBF"
                           "b"),
        "ab"); // stray continuations
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82"), ""); // cut at the end
}

TEST(TextEncoding, EveryByteRoundTrips)
{
    // Starts at 1, so the zero byte is not covered. Byte 0x80, for example, becomes U+20AC and
    // must come back as 0x80.
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << b;
        EXPECT_EQ(CodePointToCp1252(Cp1252ToCodePoint(static_cast<uint8_t>(b))), b);
    }
    EXPECT_EQ(CodePointToCp1252(0x4E2D), -1);
}
