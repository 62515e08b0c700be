/*
 * Reads a big-endian ".snd" file and turns its samples into PCM bytes. ReadAuSound checks the
 * header, reads the whole data block in one go and writes to the caller's sound only after every
 * read has succeeded, so a false return leaves it unchanged. Mu-law bytes pass through
 * MuLawToLinear and double in size, while 8-bit linear bytes are converted in place.
 */
#include "framework/sound/ByteFile.h"
#include "framework/sound/SoundFiles.h"

namespace Kolvi {

namespace {
constexpr uint32_t kAuMuLaw = 1;
constexpr uint32_t kAuLinear8 = 2;
} // namespace

int16_t MuLawToLinear(uint8_t code)
{
    // The low seven bits give the size and the top bit the sign: 255 and 127 both give 0, 128
    // gives 7904 * 4 = 31616 and 0 gives -31616, so each result fits 16 bits.
    const int c = code | 128;
    int magnitude;
    if (c >= 240)
        magnitude = (255 - c) * 2;
    else if (c >= 224)
        magnitude = (247 - c) * 4;
    else if (c >= 208)
        magnitude = (235 - c) * 8;
    else if (c >= 192)
        magnitude = (221 - c) * 16;
    else if (c >= 176)
        magnitude = (206 - c) * 32;
    else if (c >= 160)
        magnitude = 12192 - 64 * c;
    else if (c >= 144)
        magnitude = 22368 - 128 * c;
    else
        magnitude = 40672 - 256 * c; // 128 too: the loudest code, not a quiet one
    const int sample = magnitude * 4;
    return static_cast<int16_t>(code >= 128 ? sample : -sample);
}

bool ReadAuSound(const std::string& fileName, DecodedSound& sound)
{
    ByteFile file(fileName);
    uint32_t offset = 0, size = 0, encoding = 0, rate = 0, channels = 0;
    if (!file.IsOpen() || !file.ReadTag(".snd") || !file.ReadBE32(offset) || !file.ReadBE32(size)
        || !file.ReadBE32(encoding) || !file.ReadBE32(rate) || !file.ReadBE32(channels))
        return false;
    if ((encoding != kAuMuLaw && encoding != kAuLinear8) || channels > 2)
        return false;
    const AudioFormat format = MakePcmFormat(static_cast<int>(channels), rate, encoding == kAuMuLaw ? 16 : 8);
    // Testing offset first keeps file.Size() - offset from going below zero; the size test then
    // bounds the allocation by the file's length.
    if (!IsPlayableFormat(format) || offset > file.Size() || size > file.Size() - offset)
        return false;
    std::vector<uint8_t> bytes(size);
    if (!file.Seek(offset) || !file.Read(bytes.data(), size))
        return false;
    sound.mFormat = format;
    if (encoding == kAuMuLaw) {
        sound.mPcm.resize(2 * static_cast<size_t>(size));
        for (size_t i = 0; i < size; ++i) {
            // The unsigned copy makes the shift well defined; the low byte is stored first.
            const uint16_t sample = static_cast<uint16_t>(MuLawToLinear(bytes[i]));
            sound.mPcm[2 * i] = static_cast<uint8_t>(sample);
            sound.mPcm[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
        }
    } else {
        // Signed bytes become the unsigned bytes 8-bit PCM plays.
        for (uint8_t& b : bytes)
            b ^= 0x80;
        sound.mPcm = std::move(bytes);
    }
    return true;
}

} // namespace Kolvi
