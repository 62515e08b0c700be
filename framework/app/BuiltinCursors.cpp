/*
 * Builds two mouse cursors from pictures drawn as text. Each creating function passes its picture
 * and hot spot to MakeCursor, which turns the characters into two one-bit masks and hands them to
 * the window system. The hot spot is given apart from the picture, so it has to be moved along
 * when the drawing shifts.
 */
#include "framework/app/BuiltinCursors.h"

#include "platform/Window.h"

#include <cstring>

namespace Kolvi {

namespace {

constexpr int kSize = 32;
// One bit per pixel: 32 / 8 = 4 bytes per row, so 128 bytes per mask.
constexpr int kRowBytes = kSize / 8;

// One row per line, "." transparent, "X" black, "o" white; rows not given and
// columns beyond a row's end are transparent.
const char* const kHand[] = {
    "",
    "",
    "",
    "..........XX",
    ".........XooX",
    ".........XooX",
    ".........XooX",
    ".........XooX",
    ".........XooXXX.XX",
    ".........XooXooXooXX",
    ".........XooXooXooXoX",
    "......XX.XooooooooXooX",
    ".....XooXXoooooooooooX",
    ".....XoooXoooooooooooX",
    "......XooXoooooooooooX",
    ".......XoXoooooooooooX",
    ".......XoooooooooooooX",
    "........XooooooooooooX",
    "........XoooooooooooX",
    ".........XooooooooooX",
    ".........XooooooooooX",
    "..........XooooooooX",
    "..........XooooooooX",
    "..........XXXXXXXXXX",
};

const char* const kDragging[] = {
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "...........XX.XX.XX",
    "..........XooXooXooXX",
    "..........XooXooXooXoX",
    ".......XX.XooooooooooX",
    "......XooXXooooooooooX",
    "......XoooXooooooooooX",
    ".......XooooooooooooX",
    "........XoooooooooooX",
    "........XooooooooooX",
    ".........XoooooooooX",
    ".........XoooooooooX",
    ".........XXXXXXXXXXX",
};

// Rows is deduced from the picture and must not exceed kSize, as it indexes masks of kSize rows. A
// line's length needs no such care: reading stops at column 32.
template <size_t Rows>
std::unique_ptr<Cursor> MakeCursor(WindowSystem& windows, const char* const (&art)[Rows], int hotX, int hotY)
{
    // Windows semantics: AND 1 / XOR 0 transparent, 0/0 black, 0/1 white;
    // bit 7 of each byte is the leftmost pixel.
    uint8_t andMask[kRowBytes * kSize];
    uint8_t xorMask[kRowBytes * kSize];
    // Both masks start out fully transparent, so missing rows and short lines need no padding.
    std::memset(andMask, 0xFF, sizeof(andMask));
    std::memset(xorMask, 0, sizeof(xorMask));
    for (size_t row = 0; row < Rows; ++row) {
        const char* line = art[row];
        for (int x = 0; x < kSize && line[x] != '\0'; ++x) {
            // The first X of kHand is at row 3, column 10: byte 3 * 4 + 1 = 13, bit 0x80 >> 2 =
            // 0x20.
            const int byte = static_cast<int>(row) * kRowBytes + x / 8;
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            // Black and white both clear the AND bit; white also sets the XOR bit below.
            if (line[x] == 'X' || line[x] == 'o')
                andMask[byte] &= static_cast<uint8_t>(~bit);
            if (line[x] == 'o')
                xorMask[byte] |= bit;
        }
    }
    return windows.CreateMonochromeCursor(andMask, xorMask, kSize, kSize, hotX, hotY);
}

} // namespace

std::unique_ptr<Cursor> CreateHandCursor(WindowSystem& windows)
{
    return MakeCursor(windows, kHand, 11, 4);
}

std::unique_ptr<Cursor> CreateDraggingCursor(WindowSystem& windows)
{
    return MakeCursor(windows, kDragging, 15, 10);
}

} // namespace Kolvi
