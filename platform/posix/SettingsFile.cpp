/*
 * Turns a settings tree into text and back, and derives a folder name from a settings key. Writing
 * runs through Escape and FormatValue, reading through Unescape and ParseValue, so each pair must
 * change together or stored files stop reading back. The reader splits the text into lines, checks
 * the header, then carries the current section from line to line and skips over damaged lines
 * while remembering that it met one.
 */
#include "platform/posix/SettingsFile.h"

#include "platform/Win32Codes.h"

#include <cstdio>

namespace Kolvi {

namespace {

const char kHeader[] = "# kolvi settings 1";

// Escaping control bytes keeps a newline inside a value from ending its line, and '%' itself is
// escaped because it starts an escape. Names also give up '=', '[' and ']', since the reader
// splits at the first '=' and takes a leading '[' for a section line.
bool MustEscape(unsigned char c, bool name)
{
    if (c < 0x20 || c >= 0x7F || c == '%')
        return true;
    return name && (c == '=' || c == '[' || c == ']');
}

std::string Escape(const std::string& text, bool name)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Without the unsigned cast a byte such as 0xE9 could be negative where char is signed,
        // and the shift below would index outside the digits. Here it gives "%E9".
        const unsigned char c = static_cast<unsigned char>(ch);
        if (MustEscape(c, name)) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two digits must follow the '%': "%41" passes and becomes "A", while "%4" at the end of
        // the text is refused.
        if (i + 2 >= text.size())
            return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Checking the limit after each digit also prevents overflow: with the limit 4294967295 used here,
// the value is never larger than that before it is multiplied by ten. Signs, blanks and an empty
// text are refused.
bool ParseDecimal(const std::string& text, uint64_t limit, uint64_t& value)
{
    if (text.empty() || text.size() > 20)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > limit)
            return false;
    }
    return true;
}

// On failure the value may be partly filled, as when a bad hex digit follows good ones;
// ParseSettings then drops it.
bool ParseValue(const std::string& text, SettingValue& value)
{
    value = {};
    if (text.rfind("dword:", 0) == 0) {
        uint64_t number = 0;
        if (!ParseDecimal(text.substr(6), 0xFFFFFFFFull, number))
            return false;
        value = MakeDwordSetting(static_cast<uint32_t>(number));
        return true;
    }
    if (text.rfind("sz:", 0) == 0) {
        std::string bytes;
        if (!Unescape(text.substr(3), bytes))
            return false;
        value = MakeStringSetting(bytes);
        return true;
    }
    if (text.rfind("hex(", 0) == 0) {
        const size_t close = text.find("):");
        if (close == std::string::npos)
            return false;
        // In "hex(3):0a0b" the closing bracket is at 5, so the type is the one character from 4
        // and the bytes start at 7.
        uint64_t type = 0;
        if (!ParseDecimal(text.substr(4, close - 4), 0xFFFFFFFFull, type))
            return false;
        const std::string hex = text.substr(close + 2);
        if (hex.size() % 2 != 0)
            return false;
        value.mType = static_cast<uint32_t>(type);
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int high = HexDigit(hex[i]);
            const int low = HexDigit(hex[i + 1]);
            if (high < 0 || low < 0)
                return false;
            value.mData.push_back(static_cast<uint8_t>(high * 16 + low));
        }
        return true;
    }
    return false;
}

std::string FormatValue(const SettingValue& value)
{
    // The four bytes are read lowest first, whatever the machine's byte order: 55 00 00 00 (hex)
    // gives "dword:85". A REG_DWORD of another size falls through to the hex form, which keeps its
    // bytes as they are.
    if (value.mType == REG_DWORD && value.mData.size() == 4) {
        const uint32_t number = static_cast<uint32_t>(value.mData[0])
            | (static_cast<uint32_t>(value.mData[1]) << 8) | (static_cast<uint32_t>(value.mData[2]) << 16)
            | (static_cast<uint32_t>(value.mData[3]) << 24);
        return "dword:" + std::to_string(number);
    }
    if (value.mType == REG_SZ)
        return "sz:" + Escape(std::string(value.mData.begin(), value.mData.end()), false);
    static const char digits[] = "0123456789abcdef";
    std::string out = "hex(" + std::to_string(value.mType) + "):";
    for (uint8_t byte : value.mData) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

} // namespace

std::string SerializeSettings(const SettingsTree& tree)
{
    std::string out = kHeader;
    out += '\n';
    for (const auto& [subkey, values] : tree) {
        // A subkey without values gets no section, so it is absent after the text is read back.
        if (values.empty())
            continue;
        out += '[';
        out += Escape(subkey, true);
        out += "]\n";
        for (const auto& [name, value] : values)
            out += Escape(name, true) + "=" + FormatValue(value) + "\n";
    }
    return out;
}

bool ParseSettings(const std::string& text, SettingsTree& tree)
{
    tree.clear();
    size_t pos = 0;
    bool headerSeen = false;
    bool damaged = false;
    // Values go to the last section read; after a section line that cannot
    // be read they are dropped, not put in the section before it.
    bool inSection = false;
    std::string section;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        // When the last line has no newline, end is the text's size and this step moves past it,
        // which ends the loop.
        pos = end + 1;
        if (!headerSeen) {
            // Not one of our files: nothing in it is taken.
            if (line != kHeader)
                return false;
            headerSeen = true;
            continue;
        }
        if (line.empty())
            continue;
        if (line.front() == '[') {
            // "[]" is valid and selects the empty subkey, the key itself.
            inSection = line.size() >= 2 && line.back() == ']' && Unescape(line.substr(1, line.size() - 2), section);
            damaged = damaged || !inSection;
            continue;
        }
        // The first '=' is the separator because one inside a name is written as "%3D"; later ones
        // belong to the value.
        const size_t equals = line.find('=');
        std::string name;
        SettingValue value;
        if (!inSection || equals == std::string::npos || !Unescape(line.substr(0, equals), name)
            || !ParseValue(line.substr(equals + 1), value)) {
            damaged = true;
            continue;
        }
        // A name repeated in the same section replaces the earlier value and does not count as
        // damage.
        tree[section][name] = std::move(value);
    }
    return headerSeen && !damaged;
}

// Parts are gathered byte by byte and joined at separators; flush skips empty parts, so doubled or
// leading separators add no dash. "\\Soft\\\\a:b" as a C++ literal gives "Soft-a_b".
std::string SettingsFolderName(const std::string& key)
{
    std::string out;
    std::string part;
    auto flush = [&]() {
        if (part.empty())
            return;
        if (!out.empty())
            out += '-';
        out += part;
        part.clear();
    };
    for (char c : key) {
        if (c == '\\' || c == '/') {
            flush();
            continue;
        }
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '.' || c == '_' || c == '-' || c == ' ';
        part += plain ? c : '_';
    }
    flush();
    // An empty result becomes "_" and ".." becomes "_..", so the name cannot stand for the current
    // or parent folder.
    if (out.empty() || out.find_first_not_of('.') == std::string::npos)
        out = "_" + out;
    return out;
}

} // namespace Kolvi
