/*
 * Serialises state into bytes for hashing and, if asked, into readable lines for finding where two
 * states part. The writers append to the bytes in call order, so reordering calls changes the
 * digest; Enter and Leave only shape the path shown in the dump.
 */
#include "game/play/testing/StateDigest.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace Kolvi {

void StateStream::Int(const char* name, int64_t value, int bytes)
{
    // Lowest byte first: 258 in two bytes gives 02 01. Higher bytes are cut off, while the dump
    // shows the full value.
    const uint64_t bits = static_cast<uint64_t>(value);
    for (int i = 0; i < bytes; ++i)
        mBytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    if (mDumping)
        Line(name, std::to_string(value));
}

void StateStream::Float(const char* name, float value)
{
    uint32_t bits = 0;
    // Bits are compared, not values, so 0.0 and -0.0 differ.
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i)
        mBytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    if (mDumping) {
        char text[48];
        std::snprintf(text, sizeof(text), "%.9g (0x%08x)", static_cast<double>(value), bits);
        Line(name, text);
    }
}

void StateStream::Text(const char* name, const std::string& value)
{
    // The length in front keeps "ab", "c" apart from "a", "bc".
    const uint32_t length = static_cast<uint32_t>(value.size());
    for (int i = 0; i < 4; ++i)
        mBytes.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    mBytes += value;
    if (mDumping)
        Line(name, "\"" + value + "\"");
}

void StateStream::Enter(const std::string& name)
{
    if (mDumping)
        mPath.push_back(name);
}

void StateStream::Leave()
{
    if (mDumping && !mPath.empty())
        mPath.pop_back();
}

void StateStream::Line(const char* name, const std::string& value)
{
    for (const std::string& part : mPath) {
        mDump += part;
        mDump += '.';
    }
    mDump += name;
    mDump += " = ";
    mDump += value;
    mDump += '\n';
}

uint64_t Fnv1a64(const std::string& bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        // Through uint8_t, as a signed char would spread its sign over the high bits of the hash.
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream left(a);
    std::istringstream right(b);
    std::string l;
    std::string r;
    // When one text is shorter, its side reads "(end)" at the first line it lacks.
    for (int line = 1;; ++line) {
        const bool hasLeft = static_cast<bool>(std::getline(left, l));
        const bool hasRight = static_cast<bool>(std::getline(right, r));
        if (!hasLeft && !hasRight)
            return "";
        if (!hasLeft || !hasRight || l != r)
            return "line " + std::to_string(line) + ": " + (hasLeft ? l : "(end)") + " | " + (hasRight ? r : "(end)");
    }
}

} // namespace Kolvi
