/*
 * Opens a file in binary mode, measures it once in the constructor and then reads on from a moving
 * position. The tag and number readers go through Read, so a short file makes them return false.
 * IsOpen has to be checked first, because Seek, Tell and Read use the handle without a null test.
 */
#include "framework/sound/ByteFile.h"

#include "platform/Process.h"

#include <cstring>

namespace Kolvi {

ByteFile::ByteFile(const std::string& fileName)
    : mFile(OpenFile(fileName, "rb"))
{
    if (mFile == nullptr)
        return;
    if (fseeko(mFile, 0, SEEK_END) == 0) {
        const off_t end = ftello(mFile);
        mSize = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    // Back from the end, so that the first read starts at byte 0.
    fseeko(mFile, 0, SEEK_SET);
}

ByteFile::~ByteFile()
{
    if (mFile != nullptr)
        fclose(mFile);
}

uint64_t ByteFile::Tell() const
{
    const off_t position = ftello(mFile);
    return position > 0 ? static_cast<uint64_t>(position) : 0;
}

bool ByteFile::Seek(uint64_t position)
{
    // A position above the signed 64-bit range is refused before the cast could make it negative.
    return position <= static_cast<uint64_t>(INT64_MAX) && fseeko(mFile, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool ByteFile::Read(void* bytes, size_t count)
{
    return fread(bytes, 1, count, mFile) == count;
}

bool ByteFile::ReadTag(const char* tag)
{
    char bytes[4];
    return Read(bytes, 4) && std::memcmp(bytes, tag, 4) == 0;
}

bool ByteFile::ReadLE16(uint16_t& value)
{
    uint8_t b[2];
    if (!Read(b, 2))
        return false;
    // Low byte first: 0x44 0xAC gives 0xAC44, which is 44100.
    value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ByteFile::ReadLE32(uint32_t& value)
{
    uint8_t b[4];
    if (!Read(b, 4))
        return false;
    // The top byte is widened to unsigned first, since shifting an int of 0x80 or more by 24 would
    // reach the sign bit.
    value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool ByteFile::ReadBE32(uint32_t& value)
{
    uint8_t b[4];
    if (!Read(b, 4))
        return false;
    value = (static_cast<uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    return true;
}

} // namespace Kolvi
