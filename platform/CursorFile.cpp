/*
 * Decodes the first picture of a cursor or icon file into top-down ARGB pixels with a hot spot.
 * LoadCursorFile reads the file into memory, ParseCursorFile checks the directory and picks out
 * the picture's bytes, and ParseBitmap checks the bitmap's layout before it reads a pixel.
 * CreateCursorFromFile hands the result to the window system. Each stage gives up at the first
 * thing it cannot use, and the caller's image is then left empty.
 */
#include "platform/CursorFile.h"

#include "platform/Process.h"

namespace Kolvi {

namespace {

constexpr size_t kMaxCursorFileBytes = 4 * 1024 * 1024;

uint16_t U16(const uint8_t* p)
{
    // Putting the value together byte by byte reads little-endian data on any host and at any
    // alignment.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Bytes in one bitmap row, padded to 4.
size_t RowBytes(int width, int bits)
{
    // A 33-pixel row of 1 bit rounds up to two 32-bit units, so it takes 8 bytes.
    return ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4;
}

bool ParseBitmap(const uint8_t* image, size_t size, CursorImage& out)
{
    // The fields read below end at byte 36, so 40 bytes cover them all.
    if (size < 40)
        return false;
    const uint32_t headerSize = U32(image);
    const int32_t width = static_cast<int32_t>(U32(image + 4));
    const int32_t doubledHeight = static_cast<int32_t>(U32(image + 8));
    const uint16_t bits = U16(image + 14);
    const uint32_t compression = U32(image + 16);
    uint32_t colorsUsed = U32(image + 32);
    if (headerSize < 40 || headerSize > size || compression != 0)
        return false;
    // The stored height counts the colour rows and the mask rows together, so a 32-pixel picture
    // says 64 and an odd value cannot be halved. The limits also keep the size sums below small.
    if (width <= 0 || width > 256 || doubledHeight <= 0 || doubledHeight > 512 || doubledHeight % 2 != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    const int height = doubledHeight / 2;

    size_t paletteEntries = 0;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        // A count of 0 means a full palette, 16 entries at 4 bits; a larger count than the bits
        // can address is cut to that.
        paletteEntries = (colorsUsed == 0 || colorsUsed > full) ? full : colorsUsed;
    }
    const size_t paletteStart = headerSize;
    // Palette, colour rows and mask rows follow the header in that order. For 32 x 32 at 4 bits
    // with a 40-byte header, colours start at 104, the mask at 616, and the end is 744.
    const size_t colorStart = paletteStart + paletteEntries * 4;
    const size_t colorRow = RowBytes(width, bits);
    const size_t maskRow = RowBytes(width, 1);
    const size_t maskStart = colorStart + colorRow * static_cast<size_t>(height);
    const size_t end = maskStart + maskRow * static_cast<size_t>(height);
    // 32-bit pictures often carry alpha and a mask; a missing mask is allowed there.
    const bool hasMask = end <= size;
    // This check must come before any pixel is read: it puts the palette and all colour rows
    // inside the data.
    if (maskStart > size || (!hasMask && bits != 32))
        return false;

    out.mWidth = width;
    out.mHeight = height;
    out.mPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const uint8_t* row = image + colorStart + colorRow * static_cast<size_t>(height - 1 - y);
        uint32_t* target = &out.mPixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0;
            if (bits == 32) {
                const uint8_t* p = row + x * 4;
                argb = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16)
                    | (static_cast<uint32_t>(p[1]) << 8) | p[0];
                anyAlpha = anyAlpha || p[3] != 0;
            } else if (bits == 24) {
                const uint8_t* p = row + x * 3;
                argb = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8)
                    | p[0];
            } else {
                const size_t bitIndex = static_cast<size_t>(x) * bits;
                const uint8_t byte = row[bitIndex / 8];
                // The leftmost pixel sits in the highest bits: at 4 bits, pixel 0 shifts by 4 and
                // pixel 1 by 0.
                const int shift = 8 - bits - static_cast<int>(bitIndex % 8);
                const size_t index = (byte >> shift) & ((1u << bits) - 1);
                // A shortened palette can be smaller than the index range; an index past it
                // becomes opaque black instead of reading colour bytes as palette.
                if (index < paletteEntries) {
                    const uint8_t* p = image + paletteStart + index * 4;
                    argb = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16)
                        | (static_cast<uint32_t>(p[1]) << 8) | p[0];
                } else {
                    argb = 0xFF000000u;
                }
            }
            target[x] = argb;
        }
    }
    // Pictures without alpha of their own take it from the mask: a set
    // mask bit is a transparent pixel.
    if (bits == 32 && anyAlpha)
        return true;
    for (int y = 0; y < height; ++y) {
        uint32_t* target = &out.mPixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
        const uint8_t* row
            = hasMask ? image + maskStart + maskRow * static_cast<size_t>(height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            // Mask bits also run from the highest down: pixel 10 is in byte 1, shifted by 5.
            // Without a mask every pixel counts as opaque.
            const bool transparent = row != nullptr && ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
            target[x] = transparent ? 0 : (target[x] | 0xFF000000u);
        }
    }
    return true;
}

} // namespace

bool ParseCursorFile(const uint8_t* data, size_t size, CursorImage& out)
{
    out = {};
    // The 6-byte file header and the first 16-byte directory entry must be there before their
    // fields are read.
    if (data == nullptr || size < 6 + 16 || size > kMaxCursorFileBytes)
        return false;
    const uint16_t reserved = U16(data);
    const uint16_t type = U16(data + 2);
    const uint16_t count = U16(data + 4);
    if (reserved != 0 || (type != 1 && type != 2) || count == 0)
        return false;
    const uint8_t* entry = data + 6;
    const uint32_t bytes = U32(entry + 8);
    const uint32_t offset = U32(entry + 12);
    // The offset is tested first so that the subtraction cannot wrap, and subtracting avoids a sum
    // of two 32-bit values that could.
    if (offset > size || bytes > size - offset)
        return false;
    const uint8_t* image = data + offset;
    static const uint8_t png[4] = { 0x89, 'P', 'N', 'G' };
    if (bytes >= 4 && image[0] == png[0] && image[1] == png[1] && image[2] == png[2] && image[3] == png[3])
        return false;
    // Parsing into a local keeps a half-filled picture out of the caller's image.
    CursorImage parsed;
    if (!ParseBitmap(image, bytes, parsed))
        return false;
    // Only type 2 has a hot spot in its entry. It is pulled inside the picture, so 40 in a
    // 32-pixel width becomes 31.
    if (type == 2) {
        parsed.mHotX = U16(entry + 4);
        parsed.mHotY = U16(entry + 6);
        if (parsed.mHotX >= parsed.mWidth)
            parsed.mHotX = parsed.mWidth - 1;
        if (parsed.mHotY >= parsed.mHeight)
            parsed.mHotY = parsed.mHeight - 1;
    } else {
        parsed.mHotX = parsed.mWidth / 2;
        parsed.mHotY = parsed.mHeight / 2;
    }
    out = std::move(parsed);
    return true;
}

bool LoadCursorFile(const std::string& path, CursorImage& out)
{
    out = {};
    FILE* file = OpenFile(path, "rb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> data;
    uint8_t buffer[16384];
    size_t got = 0;
    bool tooLarge = false;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
        // Checked after each block, so the buffer passes the limit by at most one block before
        // reading stops.
        if (data.size() > kMaxCursorFileBytes) {
            tooLarge = true;
            break;
        }
    }
    fclose(file);
    return !tooLarge && ParseCursorFile(data.data(), data.size(), out);
}

std::unique_ptr<Cursor> CreateCursorFromFile(WindowSystem& windows, const std::string& path)
{
    CursorImage image;
    if (!LoadCursorFile(path, image))
        return nullptr;
    return windows.CreateColorCursor(
        image.mPixels.data(), image.mWidth, image.mHeight, image.mHotX, image.mHotY);
}

} // namespace Kolvi
