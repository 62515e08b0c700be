#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Kolvi {

// The value of one hexadecimal digit (either case), or -1.
int HexDigitValue(char c);

// How ScanInteger reads a number.
enum class IntegerSyntax {
    // An optional leading "-", then decimal digits; or hexadecimal digits
    // after an "x" or "X" that stands second behind "0" or "-" ("0x1F",
    // "-x1F", but not "-0x1F").
    DecimalOrHex,
    // Hexadecimal digits only: no sign, no "0x".
    Hex,
};

struct IntegerScan {
    uint32_t mValue = 0; // modulo 2^32, negated there after a "-"
    size_t mEnd = 0; // the first character not read
};

// Reads a number from the start of text and stops at the first character that
// does not fit the syntax; the callers decide what may follow it. No overflow
// check: the value wraps modulo 2^32.
IntegerScan ScanInteger(std::string_view text, IntegerSyntax syntax);

// Decimal, or hexadecimal after "0x"/"0X"; an optional leading "-". No
// overflow check: the value wraps modulo 2^32. Bad input gives false with 0.
// The whole text is ScanInteger's DecimalOrHex and not empty.
bool StringToInt(const std::string& text, int& value);
// Digits with an optional "." and leading "-"; no exponent. Bad input gives
// false with 0.0.
bool StringToDouble(const std::string& text, double& value);

// Only ASCII letters change; bytes from 0x80 up are copied as they are.
std::string StringToUpper(const std::string& text);
std::string StringToLower(const std::string& text);

// Index of the first case-blind match of pattern in text, or -1. An empty
// pattern matches at 0 in a non-empty text; an empty text never matches.
int IndexOfIgnoreCase(const char* text, const char* pattern);

// Without the blanks (space, tab, LF, VT, FF, CR) at both ends.
std::string Trim(const std::string& text);

// "1,234,567"; 0 gives "0", a negative value the empty string.
std::string AddDigitGrouping(int value);

// printf-style formatting into a string. Texts of up to 1,310,720 characters
// come out whole; longer ones are cut there.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

} // namespace Kolvi
