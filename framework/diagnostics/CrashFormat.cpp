/*
 * Expands a printf-style format into a CrashText in one pass, with only small stack buffers of its
 * own. AppendFormatted copies the plain text between conversions and gives each '%' to
 * AppendConversion, which reads flags, width, length and letter in that order. The argument is
 * then fetched at the size the length names and written through AppendField, which does the
 * padding. The format position and the argument list are passed by reference through these steps,
 * so both must advance in step with the format.
 */
#include "framework/diagnostics/CrashFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/types.h>

namespace Kolvi {

namespace {

// A field's width beyond this is taken as this: no report line is wider.
constexpr int kMaxWidth = 4096;

// The flags and minimum width of one conversion; a width of 0 pads nothing, and longer text is
// never cut to the width.
struct Field {
    bool mLeft = false;
    bool mZero = false;
    int mWidth = 0;
};

enum class Length { Default, Char, Short, Long, LongLong, Max, Size, Difference };

void Pad(CrashText& out, char c, size_t count)
{
    // Goes out in runs of up to 64 characters, so a wide field needs no buffer of its own size.
    char run[64];
    std::memset(run, c, sizeof(run));
    while (count > 0) {
        const size_t n = count < sizeof(run) ? count : sizeof(run);
        out.Append(run, n);
        count -= n;
    }
}

// prefix (a sign or "0x") and body in a field: blanks before them, or zeros
// between them where zeros pad, or blanks after them when left-aligned.
void AppendField(
    CrashText& out, const Field& field, const char* prefix, const char* body, size_t length, bool zerosPad)
{
    const size_t prefixLength = std::strlen(prefix);
    const size_t used = prefixLength + length;
    const size_t padding = static_cast<size_t>(field.mWidth) > used ? field.mWidth - used : 0;
    // Left alignment overrides the zero flag, as in printf: zeros after a number would change its
    // value.
    const bool zeros = zerosPad && field.mZero && !field.mLeft;
    if (!field.mLeft && !zeros)
        Pad(out, ' ', padding);
    out.Append(prefix, prefixLength);
    if (zeros)
        Pad(out, '0', padding);
    out.Append(body, length);
    if (field.mLeft)
        Pad(out, ' ', padding);
}

// The digits of value in base 10 or 16, written backwards from end; returns
// where they start.
char* Digits(uint64_t value, unsigned base, bool upper, char* end)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* at = end;
    // The test comes last so that a value of 0 still gives one digit.
    do {
        *--at = digits[value % base];
        value /= base;
    } while (value != 0);
    return at;
}

void AppendNumber(
    CrashText& out, const Field& field, const char* prefix, uint64_t value, unsigned base, bool upper)
{
    // The longest value, 2^64 - 1 in base 10, has 20 digits. No terminator is stored, so the
    // length goes along.
    char buffer[24];
    char* end = buffer + sizeof(buffer);
    const char* start = Digits(value, base, upper, end);
    AppendField(out, field, prefix, start, static_cast<size_t>(end - start), true);
}

// Takes the list by reference, so that the next conversion continues after this argument. A char
// or short arrives promoted to int, so it is read as int and then narrowed.
int64_t SignedArgument(Length length, va_list& args)
{
    switch (length) {
    case Length::Char:
        return static_cast<signed char>(va_arg(args, int));
    case Length::Short:
        return static_cast<short>(va_arg(args, int));
    case Length::Long:
        return va_arg(args, long);
    case Length::LongLong:
        return va_arg(args, long long);
    case Length::Max:
        return va_arg(args, intmax_t);
    case Length::Size:
        return va_arg(args, ssize_t);
    case Length::Difference:
        return va_arg(args, ptrdiff_t);
    case Length::Default:
        break;
    }
    return va_arg(args, int);
}

uint64_t UnsignedArgument(Length length, va_list& args)
{
    switch (length) {
    case Length::Char:
        return static_cast<unsigned char>(va_arg(args, unsigned));
    case Length::Short:
        return static_cast<unsigned short>(va_arg(args, unsigned));
    case Length::Long:
        return va_arg(args, unsigned long);
    case Length::LongLong:
        return va_arg(args, unsigned long long);
    case Length::Max:
        return va_arg(args, uintmax_t);
    case Length::Size:
        return va_arg(args, size_t);
    case Length::Difference:
        return static_cast<uint64_t>(va_arg(args, ptrdiff_t));
    case Length::Default:
        break;
    }
    return va_arg(args, unsigned);
}

Length ReadLength(const char*& at)
{
    switch (*at) {
    case 'h':
        ++at;
        // The second 'h' is stepped over only when it is there, leaving at on the conversion
        // letter.
        return *at == 'h' ? (++at, Length::Char) : Length::Short;
    case 'l':
        ++at;
        return *at == 'l' ? (++at, Length::LongLong) : Length::Long;
    case 'j':
        ++at;
        return Length::Max;
    case 'z':
        ++at;
        return Length::Size;
    case 't':
        ++at;
        return Length::Difference;
    default:
        return Length::Default;
    }
}

// One conversion, at points just past its '%'; false for one this
// formatter does not know.
bool AppendConversion(CrashText& out, const char*& at, va_list& args)
{
    Field field;
    // Zeros before the first other digit are flags: "%08X" gives mZero and width 8, while in
    // "%10d" the 0 belongs to the width.
    for (;; ++at) {
        if (*at == '-')
            field.mLeft = true;
        else if (*at == '0')
            field.mZero = true;
        else
            break;
    }
    // Growth stops at kMaxWidth, so a long run of digits cannot overflow the int; the digits are
    // still consumed.
    for (; *at >= '0' && *at <= '9'; ++at)
        field.mWidth = field.mWidth < kMaxWidth ? field.mWidth * 10 + (*at - '0') : kMaxWidth;
    field.mWidth = field.mWidth < kMaxWidth ? field.mWidth : kMaxWidth;
    const Length length = ReadLength(at);
    switch (*at) {
    case 'd':
    case 'i': {
        const int64_t value = SignedArgument(length, args);
        // Negated as unsigned, since the lowest int64_t has no positive counterpart. For -42 under
        // "%05d" the prefix "-" and body "42" use 3 places, and two zeros go between: "-0042".
        const uint64_t magnitude
            = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        AppendNumber(out, field, value < 0 ? "-" : "", magnitude, 10, false);
        break;
    }
    case 'u':
        AppendNumber(out, field, "", UnsignedArgument(length, args), 10, false);
        break;
    case 'x':
    case 'X':
        AppendNumber(out, field, "", UnsignedArgument(length, args), 16, *at == 'X');
        break;
    case 'p': {
        const auto value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        if (value == 0)
            AppendField(out, field, "", "(nil)", 5, false);
        else
            AppendNumber(out, field, "0x", value, 16, false);
        break;
    }
    case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        AppendField(out, field, "", &c, 1, false);
        break;
    }
    case 's': {
        // Refused before the argument is read: "%ls" would pass wide characters, not a char
        // string.
        if (length != Length::Default)
            return false;
        const char* text = va_arg(args, const char*);
        if (text == nullptr)
            text = "(null)";
        AppendField(out, field, "", text, std::strlen(text), false);
        break;
    }
    case '%':
        out.Append("%", 1);
        break;
    default:
        // Also reached at the end of the format after a lone '%', without stepping past the
        // terminator.
        return false;
    }
    ++at;
    return true;
}

} // namespace

void AppendFormatted(CrashText& out, const char* format, va_list args)
{
    // A copy of the list: one passed on by value cannot be handed onwards
    // by reference on every system.
    va_list list;
    va_copy(list, args);
    const char* at = format;
    while (*at != 0) {
        const char* percent = std::strchr(at, '%');
        if (percent == nullptr) {
            out.Append(at);
            break;
        }
        out.Append(at, static_cast<size_t>(percent - at));
        at = percent + 1;
        // A refused conversion has appended nothing, so copying from its '%' repeats no output.
        if (!AppendConversion(out, at, list)) {
            // Not known: neither is where its argument ends, so the rest is
            // copied as it stands.
            out.Append(percent);
            break;
        }
    }
    va_end(list);
}

} // namespace Kolvi
