#include "framework/imagefiles/FileStream.h"
#include "framework/imagefiles/ImageLib.h"

#include <bit>
#include <cstddef>
#include <memory>

namespace Kolvi::ImageLib {

// The file's blue, green, red, alpha bytes are the words 0xAARRGGBB as they lie in memory.
static_assert(std::endian::native == std::endian::little);

namespace {

bool ReadByte(std::FILE* file, int& value)
{
    value = std::fgetc(file);
    return value != EOF;
}

bool ReadWord(std::FILE* file, int& value)
{
    int low, high;
    if (!ReadByte(file, low) || !ReadByte(file, high))
        return false;
    value = low | (high << 8);
    return true;
}

// Bytes left from the current position, or -1 when the stream cannot tell.
long RemainingBytes(std::FILE* file)
{
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(file);
    if (end < 0 || std::fseek(file, here, SEEK_SET) != 0)
        return -1;
    return end - here;
}

} // namespace

Image* ReadTGAStream(std::FILE* file)
{
    int idLength, colorMapType, imageType, colorMapFirst, colorMapLength, colorMapEntrySize;
    int originX, originY, width, height, pixelDepth, descriptor;
    if (!ReadByte(file, idLength) || !ReadByte(file, colorMapType) || !ReadByte(file, imageType)
        || !ReadWord(file, colorMapFirst) || !ReadWord(file, colorMapLength)
        || !ReadByte(file, colorMapEntrySize) || !ReadWord(file, originX) || !ReadWord(file, originY)
        || !ReadWord(file, width) || !ReadWord(file, height) || !ReadByte(file, pixelDepth)
        || !ReadByte(file, descriptor))
        return nullptr;

    // Only uncompressed 32-bit pixels with 8 alpha bits and a top-left origin.
    if (pixelDepth != 32 || descriptor != 0x28)
        return nullptr;
    if (!IsAcceptableSize(width, height))
        return nullptr;

    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    long remaining = RemainingBytes(file);
    if (remaining >= 0 && static_cast<unsigned long>(remaining) < count * 4)
        return nullptr; // truncated: refuse before allocating

    auto image = std::make_unique<Image>(width, height);
    if (std::fread(image->mPixels, 4, count, file) != count)
        return nullptr;
    return image.release();
}

Image* ReadTGA(const std::string& fileName)
{
    FileStream file(fileName, "rb");
    if (!file.Get())
        return nullptr;
    return ReadTGAStream(file.Get());
}

} // namespace Kolvi::ImageLib
