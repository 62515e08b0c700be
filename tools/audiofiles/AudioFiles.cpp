/*
 * Builds WAV and AU files as byte vectors and reads PCM WAV files back. Small helpers append
 * numbers in a fixed byte order whatever the machine's own; the chunk builders use them, and
 * RiffWave wraps the finished chunks with their sizes. Nothing touches the disk until WriteFile,
 * so callers can put together unusual files chunk by chunk. ReadWav walks the same layout and
 * reports failure by returning false with a short reason in error.
 */
#include "AudioFiles.h"

#include <cstdio>
#include <cstring>

namespace Kolvi::AudioFiles {

namespace {

// Keeps the low 16 bits and drops the rest, low byte first.
void Le16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Le32(std::vector<uint8_t>& out, uint32_t value)
{
    // Low half first: 44100 is 0xAC44 and becomes 44 AC 00 00.
    Le16(out, value & 0xFFFF);
    Le16(out, value >> 16);
}

void Be32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The source must not lie inside out, since resize may move its storage. With a count of 0 the
// copy is skipped, because an empty vector's data() may be null.
void Append(std::vector<uint8_t>& out, const void* bytes, size_t count)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    out.resize(out.size() + count);
    if (count > 0)
        std::memcpy(out.data() + out.size() - count, first, count);
}

// Starts at the highest byte and shifts it up as lower ones join. There is no bounds check: the
// caller must have made sure that count bytes, at most 4, exist from at on.
uint32_t GetLe(const std::vector<uint8_t>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

} // namespace

WavChunk FmtChunk(int formatTag, int channels, uint32_t rate, int bits)
{
    WavChunk chunk { "fmt ", {} };
    // Bytes in one sample of all channels: 2 channels of 16 bits give 4, and at 44100 Hz the byte
    // rate below is 176400.
    const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
    Le16(chunk.mBytes, static_cast<uint32_t>(formatTag));
    Le16(chunk.mBytes, static_cast<uint32_t>(channels));
    Le32(chunk.mBytes, rate);
    Le32(chunk.mBytes, rate * blockAlign);
    Le16(chunk.mBytes, blockAlign);
    Le16(chunk.mBytes, static_cast<uint32_t>(bits));
    return chunk;
}

WavChunk DataChunk(const std::vector<uint8_t>& bytes)
{
    return { "data", bytes };
}

// The name goes in with a 16-bit length before it and no terminator, followed by the time as two
// 32-bit halves, low half first.
WavChunk DepChunk(const std::string& sourceName, uint64_t fileTime)
{
    WavChunk chunk { "dep ", {} };
    Le16(chunk.mBytes, static_cast<uint32_t>(sourceName.size()));
    Append(chunk.mBytes, sourceName.data(), sourceName.size());
    Le32(chunk.mBytes, static_cast<uint32_t>(fileTime));
    Le32(chunk.mBytes, static_cast<uint32_t>(fileTime >> 32));
    return chunk;
}

std::vector<uint8_t> RiffWave(const std::vector<WavChunk>& chunks)
{
    std::vector<uint8_t> body;
    Append(body, "WAVE", 4);
    for (const WavChunk& chunk : chunks) {
        // Copies exactly four characters, so an id must have that many; shorter ones are filled
        // with a space, as in "fmt ".
        Append(body, chunk.mId.data(), 4);
        Le32(body, static_cast<uint32_t>(chunk.mBytes.size()));
        Append(body, chunk.mBytes.data(), chunk.mBytes.size());
    }
    std::vector<uint8_t> out;
    Append(out, "RIFF", 4);
    // The size counts "WAVE" and the chunks but not these first 8 bytes. A PCM file with 4 data
    // bytes has 4 + 24 + 12 = 40 here and is 48 bytes long.
    Le32(out, static_cast<uint32_t>(body.size()));
    Append(out, body.data(), body.size());
    return out;
}

std::vector<uint8_t> WavFile(const PcmAudio& audio)
{
    return RiffWave({ FmtChunk(1, audio.mChannels, audio.mRate, audio.mBits), DataChunk(audio.mBytes) });
}

std::vector<uint8_t> AuFile(
    uint32_t encoding, uint32_t rate, uint32_t channels, const std::vector<uint8_t>& data, uint32_t padding)
{
    std::vector<uint8_t> out;
    Append(out, ".snd", 4);
    // Where the data starts: six fields of 4 bytes, then the padding. A padding of 8 gives 32.
    Be32(out, 24 + padding);
    Be32(out, static_cast<uint32_t>(data.size()));
    Be32(out, encoding);
    Be32(out, rate);
    Be32(out, channels);
    out.resize(out.size() + padding, 0);
    Append(out, data.data(), data.size());
    return out;
}

std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    out.reserve(2 * samples.size());
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FE FF.
    for (int16_t sample : samples)
        Le16(out, static_cast<uint16_t>(sample));
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so the file is closed even after a failed write. It also flushes the
    // buffer, so a full disk may show up only here.
    return fclose(file) == 0 && written;
}

// The channels, rate and bits are stored as soon as a format chunk is read, so audio may be partly
// changed when this returns false.
bool ReadWav(const std::string& path, PcmAudio& audio, std::string& error)
{
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot be opened";
        return false;
    }
    uint8_t block[65536];
    size_t got = 0;
    while ((got = fread(block, 1, sizeof(block), file)) > 0)
        Append(bytes, block, got);
    fclose(file);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    // The subtraction cannot wrap: at starts at 12 in a file of at least 12 bytes, and the size
    // check below keeps it from passing the end.
    while (bytes.size() - at >= 8) {
        const uint32_t size = GetLe(bytes, at + 4, 4);
        const size_t body = at + 8;
        // Compared with what is left instead of adding size to body, so a huge size cannot
        // overflow the sum.
        if (size > bytes.size() - body) {
            error = "a chunk runs past the end";
            return false;
        }
        // A format chunk under 16 bytes is passed over like an unknown one, which keeps the reads
        // up to body + 15 inside the chunk.
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (GetLe(bytes, body, 2) != 1) {
                error = "not PCM";
                return false;
            }
            audio.mChannels = static_cast<int>(GetLe(bytes, body + 2, 2));
            audio.mRate = GetLe(bytes, body + 4, 4);
            audio.mBits = static_cast<int>(GetLe(bytes, body + 14, 2));
            if ((audio.mChannels != 1 && audio.mChannels != 2) || (audio.mBits != 8 && audio.mBits != 16)
                || audio.mRate == 0) {
                error = "unsupported format";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            if (!haveFormat) {
                error = "no format before the data";
                return false;
            }
            audio.mBytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                bytes.begin() + static_cast<std::ptrdiff_t>(body + size));
            // The first data chunk ends the reading; whatever follows it is ignored.
            return true;
        }
        at = body + size;
    }
    error = "no data";
    return false;
}

} // namespace Kolvi::AudioFiles
