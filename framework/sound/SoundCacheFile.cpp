#include "framework/sound/SoundFiles.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/UserFilePaths.h"

#include <cstdio>
#include <cstring>

namespace Kolvi {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600;

// Writes the layout front to back into a file of known length.
class LayoutWriter {
public:
    explicit LayoutWriter(size_t length)
        : mBytes(length)
    {
    }

    void Bytes(const void* bytes, size_t count)
    {
        if (count > 0)
            std::memcpy(mBytes.data() + mPosition, bytes, count);
        mPosition += count;
    }
    void Tag(const char* tag) { Bytes(tag, 4); }
    void U16(uint32_t value)
    {
        const uint8_t b[2] = { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8) };
        Bytes(b, 2);
    }
    void U32(uint32_t value)
    {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    std::vector<uint8_t> Take() { return std::move(mBytes); }

private:
    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
};

// Whether a path climbs out of its folder with a ".." level.
bool HasParentLevel(const std::string& name)
{
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool GetFileWriteTime(const std::string& fileName, uint64_t* fileTime)
{
    *fileTime = 0;
    FileStatus status;
    FILE* file = OpenFileToRead(NativePath(fileName), READ_REGULAR_ONLY, &status);
    if (file == nullptr)
        return false;
    fclose(file);
    *fileTime = static_cast<uint64_t>(
        (status.mWriteSeconds + kFileTimeEpochOffset) * 10000000 + status.mWriteNanoseconds / 100);
    return true;
}

namespace {

// The cache file's name in the cache folder; where the program knows no
// cache folder, in "cached" of the working folder. Empty for a name that
// gets no cache.
std::string SoundCacheName(const std::string& name)
{
    if (name.size() <= 2 || name[0] == '/' || name[0] == '\\' || name[1] == ':')
        return std::string();
    // A name that climbs out of its folder would put the cache outside the
    // cache folder, maybe beside the sound files themselves.
    if (HasParentLevel(name))
        return std::string();
    const std::string file = name + ".wav";
    return HasUserFileFolder(USER_FOLDER_CACHE) ? file : "cached/" + file;
}

} // namespace

std::string SoundCacheFileName(const std::string& name)
{
    return UserFilePath(USER_FOLDER_CACHE, SoundCacheName(name));
}

std::string SoundCacheFileToWrite(const std::string& name)
{
    return UserFileToWrite(USER_FOLDER_CACHE, SoundCacheName(name));
}

namespace {

// "RIFF", the RIFF field, "WAVE" and the 16-byte "fmt " chunk.
void WriteWavHeader(LayoutWriter& out, const AudioFormat& format, uint32_t riffField)
{
    out.Tag("RIFF");
    out.U32(riffField);
    out.Tag("WAVE");
    out.Tag("fmt ");
    out.U32(16);
    out.U16(AUDIO_FORMAT_PCM);
    out.U16(format.mChannels);
    out.U32(format.mSamplesPerSec);
    const uint32_t blockAlign = format.mChannels * format.mBitsPerSample / 8;
    out.U32(format.mSamplesPerSec * blockAlign);
    out.U16(blockAlign);
    out.U16(format.mBitsPerSample);
}

void WriteData(LayoutWriter& out, const uint8_t* pcm, uint32_t bytes)
{
    out.Tag("data");
    out.U32(bytes);
    out.Bytes(pcm, bytes);
}

} // namespace

std::vector<uint8_t> MakeSoundCacheFile(
    const AudioFormat& format, const std::string& sourceFileName, uint64_t sourceTime, const uint8_t* pcm, uint32_t bytes)
{
    const uint32_t nameLength = static_cast<uint32_t>(sourceFileName.size());
    LayoutWriter out(62 + static_cast<size_t>(nameLength) + bytes);
    WriteWavHeader(out, format, bytes + 36); // counts "WAVE", "fmt " and "data", not "dep "
    out.Tag("dep ");
    out.U32(nameLength + 10);
    out.U16(nameLength & 0xFFFF);
    out.Bytes(sourceFileName.data(), nameLength);
    out.U32(static_cast<uint32_t>(sourceTime));
    out.U32(static_cast<uint32_t>(sourceTime >> 32));
    WriteData(out, pcm, bytes);
    return out.Take();
}

std::vector<uint8_t> MakePlainWavFile(const AudioFormat& format, const uint8_t* pcm, uint32_t bytes)
{
    LayoutWriter out(44 + static_cast<size_t>(bytes));
    WriteWavHeader(out, format, bytes + 36);
    WriteData(out, pcm, bytes);
    return out.Take();
}

bool WriteSoundFile(const std::string& fileName, const std::vector<uint8_t>& bytes)
{
    FILE* file = OpenFile(fileName, "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = fclose(file) == 0;
    if (written && closed)
        return true;
    GetFiles().RemoveFile(NativePath(fileName));
    return false;
}

} // namespace Kolvi
