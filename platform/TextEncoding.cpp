/*
 * Converts text between single-byte Windows-1252 and UTF-8 by way of Unicode code points. Outside
 * bytes 0x80 to 0x9F a byte equals its code point, so one small table serves both directions:
 * indexed by byte towards UTF-8, searched by value on the way back. The decoder checks each
 * sequence itself and leaves out what it cannot turn into a byte, so no failure is reported to the
 * caller.
 */
#include "platform/TextEncoding.h"

namespace Kolvi {

namespace {

// Code points of bytes 0x80..0x9F; the five unassigned bytes map to
// themselves.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

// Three bytes are enough, as the largest code point in the table is 0x2122. For example, 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

uint32_t Cp1252ToCodePoint(uint8_t byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

int CodePointToCp1252(uint32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint < 0x100))
        return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i) {
        // Code point 0x80 is not in the table and ends as -1, while 0x81 stands at index 1 and
        // comes back as byte 0x81.
        if (kHighControls[i] == codePoint)
            return 0x80 + i;
    }
    return -1;
}

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, Cp1252ToCodePoint(static_cast<uint8_t>(c)));
    return out;
}

std::string Utf8ToCp1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        uint32_t cp = 0;
        size_t extra = 0;
        uint32_t minimum = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            extra = 3;
            minimum = 0x10000;
        } else {
            ++i; // stray continuation or invalid lead byte
            continue;
        }
        size_t j = 1;
        bool valid = true;
        for (; j <= extra; ++j) {
            if (i + j >= n || (static_cast<uint8_t>(text[i + j]) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (static_cast<uint8_t>(text[i + j]) & 0x3F);
        }
        // Here j is at least 1, so the loop moves on. The byte that broke the sequence is read
        // again as a lead: E2 82 41 loses two bytes and keeps the 41.
        if (!valid) {
            i += j; // skip the lead and the continuation bytes that did belong to it
            continue;
        }
        i += extra + 1;
        // Overlong forms, surrogates and values past the end of Unicode are dropped whole: C1 81
        // decodes to 0x41, below the two-byte minimum of 0x80.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
            continue;
        const int byte = CodePointToCp1252(cp);
        if (byte >= 0)
            out += static_cast<char>(byte);
    }
    return out;
}

} // namespace Kolvi
