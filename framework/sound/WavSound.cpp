/*
 * Reads a WAV file into PCM by walking its chunks in file order until "data" ends the walk.
 * Because of that order, a "fmt " or "dep " chunk counts only in front of "data". A file that runs
 * out of chunks first fails.
 */
#include "framework/sound/ByteFile.h"
#include "framework/sound/SoundFiles.h"

#include <cstring>

namespace Kolvi {

namespace {

// A "dep " chunk: the source file's name and the time it had when the file
// was written. True when the source still has that time.
bool SourceIsUnchanged(ByteFile& file)
{
    uint16_t length = 0;
    if (!file.ReadLE16(length))
        return false;
    // Keeps the read below within name.
    if (length > 255)
        length = 255;
    char name[255];
    uint32_t low = 0;
    uint32_t high = 0;
    if (!file.Read(name, length) || !file.ReadLE32(low) || !file.ReadLE32(high))
        return false;
    uint64_t now = 0;
    // The result is not checked: for a source that cannot be opened, now stays 0, which matches
    // only a stored time of 0.
    GetFileWriteTime(std::string(name, length), &now);
    return static_cast<uint32_t>(now) == low && static_cast<uint32_t>(now >> 32) == high;
}

} // namespace

bool ReadWavSound(const std::string& fileName, DecodedSound& sound)
{
    ByteFile file(fileName);
    // Seek(8) passes over the RIFF length, which is not used.
    if (!file.IsOpen() || !file.ReadTag("RIFF") || !file.Seek(8) || !file.ReadTag("WAVE"))
        return false;
    AudioFormat format = MakePcmFormat(1, 22050, 16);
    for (;;) {
        char id[4];
        uint32_t size = 0;
        if (!file.Read(id, 4) || !file.ReadLE32(size))
            return false;
        const uint64_t start = file.Tell();
        if (std::memcmp(id, "fmt ", 4) == 0) {
            uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
            uint32_t rate = 0, bytesPerSecond = 0;
            if (size < 16 || !file.ReadLE16(tag) || !file.ReadLE16(channels) || !file.ReadLE32(rate)
                || !file.ReadLE32(bytesPerSecond) || !file.ReadLE16(blockAlign) || !file.ReadLE16(bits))
                return false;
            if (tag != AUDIO_FORMAT_PCM || blockAlign == 0 || channels > 2 || bits > 16)
                return false;
            // The file's own byte rate and block align are not passed on, just channels, rate and
            // bits.
            format = MakePcmFormat(channels, rate, bits);
            if (!IsPlayableFormat(format))
                return false;
        } else if (std::memcmp(id, "dep ", 4) == 0) {
            if (!SourceIsUnchanged(file))
                return false;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // Has to come before resize, or a false size could cause a huge allocation.
            if (size > file.Size() - start)
                return false;
            sound.mFormat = format;
            sound.mPcm.resize(size);
            if (!file.Read(sound.mPcm.data(), size)) {
                sound.mPcm.clear();
                return false;
            }
            return true;
        }
        // Counted from the chunk's start, whatever a branch has read: an 18-byte "fmt " still has
        // 2 bytes to skip after the 16 read above.
        if (!file.Seek(start + size))
            return false;
    }
}

} // namespace Kolvi
