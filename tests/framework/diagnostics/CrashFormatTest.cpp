/*
 * Checks the crash report's own text formatter against the C library: a format and its arguments
 * go once through `vsnprintf` and once through `AppendFormatted`, and the two strings must match.
 * The remaining tests have no library counterpart and compare with fixed strings: formats the
 * formatter does not know, and text longer than its storage. The wrappers differ in whether the
 * compiler checks the format, as the unknown ones are passed on purpose.
 */
#include "framework/diagnostics/CrashFormat.h"
#include "framework/diagnostics/CrashText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

using namespace Kolvi;

namespace {

// The attribute has the compiler check the arguments against the format, so a case with a
// mismatched type is found in the build and not as a difference at run time. Output past 511
// characters is cut here, so a case must stay shorter to be compared whole.
__attribute__((format(printf, 1, 2))) std::string Library(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Takes a `va_list` so that the checked and the unchecked wrapper share one path into the
// formatter. The list is used up by the call; each wrapper starts and ends its own.
std::string OwnWithList(const char* format, va_list args)
{
    CrashTextBuffer<512> text;
    AppendFormatted(text, format, args);
    return text.ToString();
}

__attribute__((format(printf, 1, 2))) std::string Own(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = OwnWithList(format, args);
    va_end(args);
    return text;
}

// A format the compiler does not check: one the formatter does not know.
std::string OwnUnchecked(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = OwnWithList(format, args);
    va_end(args);
    return text;
}

struct Case {
    const char* mWhat;
    std::string mLibrary;
    std::string mOwn;
};

// Turns the arguments' source text into the label shown on a failure, then passes them to both
// formatters. They are evaluated twice, so an argument with a side effect would give the two sides
// different values.
#define KOLVI_FORMAT_CASE(...)                                                                               \
    Case                                                                                                     \
    {                                                                                                        \
#__VA_ARGS__, Library(__VA_ARGS__), Own(__VA_ARGS__)                                                 \
    }

} // namespace

TEST(CrashFormat, WritesWhatTheCLibraryWritesForTheReportsFormats)
{
    using U = unsigned long long;
    // Read at run time: the compiler warns of a null it can see.
    const char* volatile noText = nullptr;
    // Only its address matters: both sides print the same pointer within one run, so no fixed text
    // is needed for `%p`.
    int local = 0;
    const Case cases[] = {
        // As the report writes them.
        KOLVI_FORMAT_CASE("Exception: %s (code 0x%x) at address %08llX in thread %X\r\n", "Access Violation",
            0xc0000005u, U(0x55d0c0de1234), 123456u),
        KOLVI_FORMAT_CASE("RIP:%016llX RSP:%016llX  RBP:%016llX\r\n", U(0), U(0x7ffd12345678), U(UINT64_MAX)),
        KOLVI_FORMAT_CASE("CS:%04X SS:%04X DS:%04X", 0x33u, 0x2bu, 0x0u),
        KOLVI_FORMAT_CASE("Flags:%08X\r\n", 0x10246u),
        KOLVI_FORMAT_CASE("Logical Address: %04X:%08X\r\n\r\n", 0xffffu, 0xffffffffu),
        KOLVI_FORMAT_CASE("%s+0x%llX\r\n", "libc.so.6", U(0x860d6)),
        KOLVI_FORMAT_CASE("%08llX  %08llX  %s", U(0x1234), U(0x123456789a), "(found by scanning) "),
        KOLVI_FORMAT_CASE("StackWalk failed (error %d)\r\n", 9),
        KOLVI_FORMAT_CASE(" line %d +0x%X", -7, 0u),
        KOLVI_FORMAT_CASE("OS Ver: %s %s %s\r\n", "Linux", "6.1.0", "#1 SMP"),
        // Signed edges, and widths the value outgrows or fills.
        KOLVI_FORMAT_CASE("%d|%d|%d|%i", 0, INT_MIN, INT_MAX, -1),
        KOLVI_FORMAT_CASE("%lld|%lld|%ld", LLONG_MIN, LLONG_MAX, -5L),
        KOLVI_FORMAT_CASE("%5d|%-5d|%05d|%05d|%2d", 42, 42, 42, -42, 123456),
        KOLVI_FORMAT_CASE("%hhd|%hd|%hhu|%hu", static_cast<signed char>(-100), static_cast<short>(-30000),
            static_cast<unsigned char>(200), static_cast<unsigned short>(60000)),
        KOLVI_FORMAT_CASE("%zu|%zd|%jd|%ju|%td", size_t(SIZE_MAX), ssize_t(-3), intmax_t(INT64_MIN),
            uintmax_t(UINT64_MAX), ptrdiff_t(-9)),
        KOLVI_FORMAT_CASE("%u|%lu|%llu", UINT_MAX, ULONG_MAX, ULLONG_MAX),
        KOLVI_FORMAT_CASE(
            "%x|%X|%8x|%-8X|%08x|%lx|%llx", 0xabcu, 0xabcu, 0xabcu, 0xabcu, 0xabcu, 0xdeadbeefUL, 0ULL),
        // Text, characters, pointers, and the percent sign.
        KOLVI_FORMAT_CASE("%s|%8s|%-8s|%1s|%s", "abc", "abc", "abc", "abc", ""),
        KOLVI_FORMAT_CASE("%s", noText),
        KOLVI_FORMAT_CASE("%c%c|%3c|%-3c|", 'a', 'Z', 'x', 'y'),
        KOLVI_FORMAT_CASE("%p|%20p|%-20p|", static_cast<void*>(&local), static_cast<void*>(&local),
            static_cast<void*>(&local)),
        KOLVI_FORMAT_CASE("%p|%8p|", static_cast<void*>(nullptr), static_cast<void*>(nullptr)),
        KOLVI_FORMAT_CASE("100%% of %d%%", 7),
        KOLVI_FORMAT_CASE("no conversion at all"),
        KOLVI_FORMAT_CASE("%s", ""),
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mOwn, c.mLibrary) << c.mWhat;
}

// The first case shows the rule: `%d` takes the 1, `%.3s` is not known, and from there even the
// later `%d` is copied although a 5 was passed for it.
TEST(CrashFormat, WhatItDoesNotKnowStaysAsItStands)
{
    // Where its argument ends is not known, so neither is where the next
    // one starts: the rest is copied as it stands.
    EXPECT_EQ(OwnUnchecked("%d a %.3s b %d", 1, "abcdef", 5), "1 a %.3s b %d");
    EXPECT_EQ(OwnUnchecked("%f|%d", 1.5, 4), "%f|%d");
    EXPECT_EQ(OwnUnchecked("%ls|%u", L"wide", 3u), "%ls|%u");
    EXPECT_EQ(OwnUnchecked("end %"), "end %");
}

TEST(CrashFormat, TheTextIsCutWhereItsStorageEnds)
{
    CrashTextBuffer<12> text;
    text.Append("ab");
    // After "ab" there is room for nine more characters of the eleven that fit: "cdefgh" and the
    // bar take seven, and of "00000012" only the first two zeros remain.
    text.AppendFormat("%s|%08X", "cdefgh", 0x12u);
    EXPECT_EQ(text.ToString(), "abcdefgh|00");
    EXPECT_EQ(text.Size(), 11u);
    // The buffer is full, so a further append must leave both the text and its end alone.
    text.AppendFormat("%d", 5);
    EXPECT_EQ(text.ToString(), "abcdefgh|00");
    // A width far beyond the storage fills it and no more.
    CrashTextBuffer<8> padded;
    // The padding comes before the digit, so the seven characters that fit are spaces and the 1 is
    // never reached.
    padded.AppendFormat("%100000d", 1);
    EXPECT_EQ(padded.ToString(), "       ");
}
