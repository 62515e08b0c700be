#include "framework/imagefiles/FileStream.h"
#include "framework/imagefiles/ImageLib.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace Kolvi::ImageLib {

namespace {

constexpr int TABLE_SIZE = 4096;
constexpr int STACK_SIZE = TABLE_SIZE + 1;
constexpr int MAX_MIN_CODE_SIZE = 11; // a larger one puts the clear code past the table

struct ColorTable {
    uint32_t mColors[256] = {};
    int mSize = 0;
};

bool ReadBytes(std::FILE* file, void* out, size_t count)
{
    return std::fread(out, 1, count, file) == count;
}

int Word(const uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8);
}

bool ReadColorTable(std::FILE* file, int flags, ColorTable& table)
{
    table.mSize = 2 << (flags & 7);
    uint8_t rgb[256 * 3];
    if (!ReadBytes(file, rgb, static_cast<size_t>(table.mSize) * 3))
        return false;
    for (int i = 0; i < table.mSize; ++i) {
        table.mColors[i] = 0xFF000000u | (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8)
            | uint32_t(rgb[i * 3 + 2]);
    }
    return true;
}

// Reads an extension's sub-blocks to their end; for a graphic control
// extension, notes the transparent colour index when one is given.
bool SkipExtension(std::FILE* file, int& transparentIndex)
{
    int label = std::fgetc(file);
    if (label == EOF)
        return false;
    bool first = true;
    for (;;) {
        int length = std::fgetc(file);
        if (length == EOF)
            return false;
        if (length == 0)
            return true;
        uint8_t data[255];
        if (!ReadBytes(file, data, static_cast<size_t>(length)))
            return false;
        if (label == 0xF9 && first && length >= 4 && (data[0] & 1))
            transparentIndex = data[3];
        first = false;
    }
}

// Codes packed least significant bit first across the image's data sub-blocks.
class CodeReader {
public:
    explicit CodeReader(std::FILE* file)
        : mFile(file)
    {
    }

    // False when the data has ended.
    bool Read(int width, int& code)
    {
        while (mBitCount < width) {
            if (mPos == mLength && !NextBlock())
                return false;
            mBits |= uint32_t(mBlock[mPos++]) << mBitCount;
            mBitCount += 8;
        }
        code = static_cast<int>(mBits & ((1u << width) - 1));
        mBits >>= width;
        mBitCount -= width;
        return true;
    }

private:
    bool NextBlock()
    {
        if (mEnded)
            return false;
        int length = std::fgetc(mFile);
        if (length == EOF || length == 0 || !ReadBytes(mFile, mBlock, static_cast<size_t>(length))) {
            mEnded = true;
            return false;
        }
        mLength = length;
        mPos = 0;
        return true;
    }

    std::FILE* mFile;
    uint8_t mBlock[255] = {};
    int mLength = 0;
    int mPos = 0;
    uint32_t mBits = 0;
    int mBitCount = 0;
    bool mEnded = false;
};

// The order in which an image's rows are filled.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    static const int starts[4] = { 0, 4, 2, 1 };
    static const int steps[4] = { 8, 8, 4, 2 };
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.push_back(y);
    }
    return rows;
}

// Receives colour indices and places them row by row.
class PixelSink {
public:
    PixelSink(Image& image, const ColorTable& table, int transparentIndex, bool interlaced)
        : mImage(image)
        , mTable(table)
        , mTransparent(transparentIndex)
        , mRows(RowOrder(image.mHeight, interlaced))
    {
    }

    bool Full() const { return mRowIndex >= mImage.mHeight; }
    bool Bad() const { return mBad; }

    // False once the image is complete or an index has no colour.
    bool Put(int index)
    {
        if (Full())
            return false;
        uint32_t pixel = 0;
        if (index != mTransparent) {
            if (index >= mTable.mSize) {
                mBad = true;
                return false;
            }
            pixel = mTable.mColors[index];
        }
        mImage.mPixels[static_cast<size_t>(mRows[mRowIndex]) * mImage.mWidth + mX] = pixel;
        if (++mX == mImage.mWidth) {
            mX = 0;
            ++mRowIndex;
        }
        return true;
    }

private:
    Image& mImage;
    const ColorTable& mTable;
    int mTransparent;
    std::vector<int> mRows;
    int mRowIndex = 0;
    int mX = 0;
    bool mBad = false;
};

// Decodes the LZW data into the sink; false when the data named a colour the
// table does not have.
bool DecodeLZW(std::FILE* file, int minCodeSize, PixelSink& sink)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    // Suffixes are indices, wider than a byte when the minimum code size
    // exceeds 8 (such indices have no colour and end in a null image).
    std::vector<uint16_t> prefix(TABLE_SIZE, 0);
    std::vector<uint16_t> suffix(TABLE_SIZE, 0);
    std::vector<uint16_t> stack(STACK_SIZE);
    for (int i = 0; i < clearCode; ++i)
        suffix[i] = static_cast<uint16_t>(i);

    CodeReader reader(file);
    int width = minCodeSize + 1;
    int nextFree = clearCode + 2;
    int previous = -1;
    int firstByte = 0;
    int code;
    while (!sink.Full() && reader.Read(width, code)) {
        if (code > nextFree || code == endCode)
            break;
        if (code == clearCode) {
            width = minCodeSize + 1;
            nextFree = clearCode + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code after a clear must be a single index; any other
            // has no string yet.
            if (code >= clearCode)
                break;
            firstByte = code;
            previous = code;
            if (!sink.Put(code))
                break;
            continue;
        }

        int incoming = code;
        int top = 0;
        if (code == nextFree) {
            stack[top++] = static_cast<uint16_t>(firstByte);
            code = previous;
        }
        while (code >= clearCode) {
            if (top >= STACK_SIZE - 1)
                return !sink.Bad();
            stack[top++] = suffix[code];
            code = prefix[code];
        }
        firstByte = suffix[code];
        stack[top++] = static_cast<uint16_t>(firstByte);

        // With a full table the encoder may go on without a clear code: the
        // table stays as it is until one comes.
        if (nextFree < TABLE_SIZE) {
            prefix[nextFree] = static_cast<uint16_t>(previous);
            suffix[nextFree] = static_cast<uint16_t>(firstByte);
            ++nextFree;
            if ((nextFree & (nextFree - 1)) == 0 && nextFree < TABLE_SIZE && width < 12)
                ++width;
        }
        previous = incoming;

        while (top > 0) {
            if (!sink.Put(stack[--top]))
                return !sink.Bad();
        }
    }
    return !sink.Bad();
}

} // namespace

Image* ReadGIFStream(std::FILE* file)
{
    uint8_t signature[6];
    if (!ReadBytes(file, signature, 6))
        return nullptr;
    if (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0)
        return nullptr;

    uint8_t screen[7];
    if (!ReadBytes(file, screen, 7))
        return nullptr;
    ColorTable globalTable;
    if ((screen[4] & 0x80) && !ReadColorTable(file, screen[4], globalTable))
        return nullptr;

    int transparentIndex = -1;
    for (;;) {
        int introducer = std::fgetc(file);
        if (introducer == EOF || introducer == ';')
            return nullptr;
        if (introducer == '!') {
            if (!SkipExtension(file, transparentIndex))
                return nullptr;
            continue;
        }
        if (introducer != ',')
            continue;

        uint8_t descriptor[9];
        if (!ReadBytes(file, descriptor, 9))
            return nullptr;
        int width = Word(descriptor + 4);
        int height = Word(descriptor + 6);
        int flags = descriptor[8];
        if (!IsAcceptableSize(width, height))
            return nullptr;
        ColorTable localTable;
        if ((flags & 0x80) && !ReadColorTable(file, flags, localTable))
            return nullptr;
        const ColorTable& table = (flags & 0x80) ? localTable : globalTable;
        if (table.mSize == 0)
            return nullptr;

        int minCodeSize = std::fgetc(file);
        if (minCodeSize == EOF || minCodeSize > MAX_MIN_CODE_SIZE)
            return nullptr;

        auto image = std::make_unique<Image>(width, height);
        PixelSink sink(*image, table, transparentIndex, (flags & 0x40) != 0);
        if (!DecodeLZW(file, minCodeSize, sink))
            return nullptr;
        return image.release();
    }
}

Image* ReadGIF(const std::string& fileName)
{
    FileStream file(fileName, "rb");
    if (!file.Get())
        return nullptr;
    return ReadGIFStream(file.Get());
}

} // namespace Kolvi::ImageLib
