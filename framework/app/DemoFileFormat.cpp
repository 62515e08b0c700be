/*
 * Packs a recorded demo into one flat byte image and takes such an image apart again. Building
 * writes a header, a marker block preceded by its own size, the update count and then the raw
 * event stream. Parsing walks the same order through a reader that stays inside the input, and
 * fills the caller's contents field by field, so a failure keeps what came before it. Listing
 * hands the stream bytes to a DemoRecorder and turns each event into a line of text.
 */
#include "framework/app/DemoFileFormat.h"

#include <algorithm>
#include <atomic>

namespace Kolvi {

const char* const kDemoFileNotFound = "Demo file not found: ";
const char* const kDemoFileInvalid = "Invalid demo file.";

namespace {

constexpr size_t kMaxVersionText = 255;
// 2^28 bytes are 2^31 bits, one more than an int can count, but the header fields ahead of the
// stream keep the stream itself below that.
constexpr size_t kMaxDemoFileSize = size_t(1) << 28;

// Little-endian reads that count what is left; a read past the end gives 0
// for the missing bytes.
class FileReader {
public:
    FileReader(const uint8_t* bytes, size_t size)
        : mBytes(bytes)
        , mSize(size)
    {
    }
    // The first byte is the least significant: 78 EF BE 42 reads as 0x42BEEF78.
    uint32_t Read32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }
    uint32_t Read16() { return Byte() | (static_cast<uint32_t>(Byte()) << 8); }
    std::string ReadText(size_t count)
    {
        const size_t take = std::min(count, Left());
        std::string text(reinterpret_cast<const char*>(mBytes + mPos), take);
        mPos += take;
        // Counts only the bytes taken, so a text cut off by the end does not itself push Remaining
        // below 0, unlike Skip and the integer reads.
        mRead += take;
        return text;
    }
    // Bytes left; negative once reads have run past the end.
    int64_t Remaining() const { return static_cast<int64_t>(mSize) - static_cast<int64_t>(mRead); }
    size_t Left() const { return mSize - mPos; }
    const uint8_t* Here() const { return mBytes + mPos; }
    void Skip(size_t count)
    {
        const size_t take = std::min(count, Left());
        mPos += take;
        // The full count is added even when mPos stops at the end, which is what lets Remaining
        // turn negative.
        mRead += count;
    }

private:
    uint8_t Byte()
    {
        ++mRead;
        return mPos < mSize ? mBytes[mPos++] : 0;
    }
    const uint8_t* mBytes;
    size_t mSize;
    size_t mPos = 0;
    size_t mRead = 0; // as if the missing bytes had been there
};

} // namespace

std::vector<uint8_t> BuildDemoFile(uint32_t seed, const std::string& productVersion,
    const std::vector<DemoMarker>& markers, int updateCount, const Buffer& stream)
{
    Buffer file;
    file.WriteInt32(static_cast<int>(kDemoFileMagic));
    file.WriteInt32(static_cast<int>(kDemoFileVersion));
    file.WriteInt32(static_cast<int>(seed));
    file.WriteString(productVersion);
    // The block is built apart because its byte size has to be written before it. Without markers
    // it is still there, holding just a zero count.
    Buffer block;
    block.WriteInt32(static_cast<int>(markers.size()));
    for (const DemoMarker& marker : markers) {
        block.WriteString(marker.mName);
        block.WriteInt32(marker.mUpdate);
    }
    file.WriteInt32(block.GetDataLength());
    file.WriteBytes(block.GetData(), block.GetDataLength());
    file.WriteInt32(updateCount);
    file.WriteBytes(stream.GetData(), stream.GetDataLength());
    return file.mBytes;
}

bool ParseDemoFile(const uint8_t* bytes, size_t size, const std::string* productVersion,
    DemoFileContents& contents, std::string& error)
{
    FileReader file(bytes, size);
    // The stream's bit count must fit the bit buffer.
    if (size > kMaxDemoFileSize || file.Read32() != kDemoFileMagic) {
        error = kDemoFileInvalid;
        return false;
    }
    contents.mVersion = file.Read32();
    contents.mSeed = file.Read32();
    contents.mSeedRead = true;

    const size_t length = std::min<size_t>(file.Read16(), kMaxVersionText);
    contents.mProductVersion = file.ReadText(length);
    // A text shorter than its length field is refused even if the bytes that are there happen to
    // equal the wanted version.
    if (productVersion != nullptr && (contents.mProductVersion.size() < length || contents.mProductVersion != *productVersion)) {
        error = "This demo file appears to be for '" + contents.mProductVersion + "'";
        return false;
    }
    if (contents.mVersion >= 2) {
        const uint32_t blockSize = file.Read32();
        const int64_t left = file.Remaining();
        // At least one byte must follow the block, as the update count comes next: with 20 bytes
        // left a size of 19 passes and 20 fails. Testing left first keeps a negative value out of
        // the unsigned cast.
        if (left <= 0 || blockSize >= static_cast<uint64_t>(left)) {
            error = kDemoFileInvalid;
            return false;
        }
        Buffer block;
        block.SetData(file.Here(), static_cast<int>(blockSize));
        file.Skip(blockSize);
        const int count = block.ReadInt32();
        int read = 0;
        while (read < count && !block.AtEnd()) {
            DemoMarker marker;
            const int nameLength = static_cast<uint16_t>(block.ReadInt16());
            // The name loop stops at what the block still holds, so a length field of 65535 cannot
            // run past it.
            const int held = std::max(0, (block.mBitLength - block.mReadBit) / 8);
            for (int i = 0; i < std::min(nameLength, held); ++i)
                marker.mName.push_back(static_cast<char>(block.ReadByte()));
            marker.mUpdate = block.ReadInt32();
            contents.mMarkers.push_back(std::move(marker));
            ++read;
        }
        // The block ended before all its markers were read. A count of zero or less never enters
        // the loop and passes with no markers.
        if (read < count) {
            error = kDemoFileInvalid;
            return false;
        }
    }

    contents.mLength = static_cast<int>(file.Read32());
    // An empty stream is refused too, as is a file that ends within the update count.
    if (file.Remaining() <= 0) {
        error = kDemoFileInvalid;
        return false;
    }
    contents.mStream.assign(file.Here(), file.Here() + file.Left());
    return true;
}

std::vector<std::string> ListDemoStream(const std::vector<uint8_t>& stream)
{
    // The recorder's constructor wants an update counter, but ReadEventText never consults it, so
    // a constant zero serves.
    static const std::atomic<int> kNoUpdate { 0 };
    DemoRecorder reader(kNoUpdate);
    reader.mBuffer.SetData(stream.data(), static_cast<int>(stream.size()));
    std::vector<std::string> lines;
    std::string line;
    for (;;) {
        // Taken before the event is read, so the damage line names the byte where the broken event
        // starts: bit 85 gives byte 10.
        const int start = reader.mBuffer.mReadBit;
        if (!reader.ReadEventText(line))
            break;
        lines.push_back(line);
        if (line.find("(cut short)") != std::string::npos) {
            lines.push_back("damaged at byte " + std::to_string(start / 8));
            break;
        }
    }
    return lines;
}

} // namespace Kolvi
