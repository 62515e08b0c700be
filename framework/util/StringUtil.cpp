/*
 * Reads numbers from text and changes, searches, trims and formats strings. Letter case and blanks
 * are decided by plain ASCII comparisons, so the locale has no say in them. StringToInt leaves the
 * reading to ScanInteger and judges where it stopped, while StringToDouble runs its own digit
 * loop. FormatString merely collects its arguments for FormatStringV, which tries a stack buffer
 * before it allocates. No state is kept between calls.
 */
#include "framework/util/StringUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Kolvi {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

IntegerScan ScanInteger(std::string_view text, IntegerSyntax syntax)
{
    // Unsigned arithmetic: out-of-range input wraps instead of overflowing.
    uint32_t value = 0;
    bool hex = syntax == IntegerSyntax::Hex;
    bool negative = false;
    size_t i = 0;
    if (!hex && !text.empty() && text[0] == '-') {
        negative = true;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // The value is still 0 here, so switching base needs no reset: "0x1F" goes on with 1, then
        // 1 * 16 + 15 = 31. In "10x" or "00x" the x stands too late and ends the scan.
        if (!hex && i == 1 && value == 0 && (c == 'x' || c == 'X')) {
            hex = true;
            continue;
        }
        const int digit = hex ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            break;
        value = value * (hex ? 16u : 10u) + static_cast<uint32_t>(digit);
    }
    IntegerScan scan;
    // Negation also works modulo 2^32: "-5" gives 4294967291, which the cast in StringToInt turns
    // back into -5.
    scan.mValue = negative ? 0u - value : value;
    scan.mEnd = i;
    return scan;
}

bool StringToInt(const std::string& text, int& value)
{
    value = 0;
    if (text.empty())
        return false;
    const IntegerScan scan = ScanInteger(text, IntegerSyntax::DecimalOrHex);
    // "12a" stops at 2 with a size of 3 and is refused; value then still holds the 0 set at the
    // start.
    if (scan.mEnd != text.size())
        return false;
    value = static_cast<int>(scan.mValue);
    return true;
}

bool StringToDouble(const std::string& text, double& value)
{
    value = 0.0;
    if (text.empty())
        return false;

    // weight is the worth of the next decimal place. "-2.75" builds 2, then 2 + 7 * 0.1, then adds
    // 5 * 0.01, and takes its sign at the end.
    double result = 0.0;
    double weight = 0.1;
    bool negative = false;
    bool fraction = false;
    size_t i = 0;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // A second "." fails this test and the digit test, and so makes the whole text invalid.
        if (c == '.' && !fraction) {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            if (fraction) {
                result += (c - '0') * weight;
                weight /= 10.0;
            } else {
                result = result * 10.0 + (c - '0');
            }
        } else {
            value = 0.0;
            return false;
        }
    }
    value = negative ? -result : result;
    return true;
}

std::string StringToUpper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = UpperAscii(c);
    return result;
}

std::string StringToLower(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = LowerAscii(c);
    return result;
}

int IndexOfIgnoreCase(const char* text, const char* pattern)
{
    // A null text counts as empty, and a null pattern as the empty pattern.
    if (text == nullptr || *text == '\0')
        return -1;
    if (pattern == nullptr)
        pattern = "";
    const size_t textLength = std::strlen(text);
    const size_t patternLength = std::strlen(pattern);
    if (patternLength > textLength)
        return -1;
    // The sum in the condition lets the last start be textLength - patternLength, so the
    // comparison stays inside text. An empty pattern skips the inner loop and matches at once.
    for (size_t start = 0; start + patternLength <= textLength; ++start) {
        size_t k = 0;
        while (k < patternLength && LowerAscii(text[start + k]) == LowerAscii(pattern[k]))
            ++k;
        if (k == patternLength)
            return static_cast<int>(start);
    }
    return -1;
}

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    // Stopping at begin makes a text of nothing but blanks come out empty.
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string AddDigitGrouping(int value)
{
    if (value < 0)
        return std::string();
    if (value == 0)
        return "0";
    // Built from the right, then reversed.
    std::string reversed;
    int digits = 0;
    while (value > 0) {
        // A comma is due once three digits stand to the right of the next one: 1234567 is
        // collected as "765,432,1". Testing before the digit is added avoids a comma in front of a
        // full first group, as in "123".
        if (digits > 0 && digits % 3 == 0)
            reversed.push_back(',');
        reversed.push_back(static_cast<char>('0' + value % 10));
        value /= 10;
        ++digits;
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

std::string FormatStringV(const char* format, va_list args)
{
    if (format == nullptr)
        return std::string();

    constexpr int LOCAL_SIZE = 160;
    constexpr int FIRST_HEAP_SIZE = 320;
    constexpr int LARGEST_SIZE = 1310720; // first doubling of 320 at or above 1,000,000

    char local[LOCAL_SIZE];
    va_list copy;
    // vsnprintf uses up the list it is given, so each pass gets a copy and args stays fresh for
    // the second one.
    va_copy(copy, args);
    const int length = std::vsnprintf(local, sizeof(local), format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    // length leaves out the terminator: 159 characters fit the local buffer, 160 do not.
    if (length < LOCAL_SIZE)
        return std::string(local, static_cast<size_t>(length));

    // The formatter told us the length, so go straight to the first size of
    // the doubling series that holds it.
    int size = FIRST_HEAP_SIZE;
    // A length of 700 goes through 320 and 640 to 1280. Twelve doublings reach LARGEST_SIZE, which
    // ends the loop for longer texts.
    while (size < length && size < LARGEST_SIZE)
        size *= 2;
    // The extra character holds the terminator, so a text of exactly size characters fits.
    std::vector<char> heap(static_cast<size_t>(size) + 1);
    va_copy(copy, args);
    const int written = std::vsnprintf(heap.data(), heap.size(), format, copy);
    va_end(copy);
    if (written < 0)
        return std::string();
    // written is the full length even when the text was cut, so it must be limited to what the
    // buffer holds.
    const int kept = written < size ? written : size;
    return std::string(heap.data(), static_cast<size_t>(kept));
}

} // namespace Kolvi
