/*
 * Connects the audio system's requests to the decoders, choosing one by a file's first four bytes
 * rather than its extension. A stream comes back as an AudioDecoder to be read piece by piece,
 * while a sample is decoded whole into one block of PCM. WAV streams are loaded whole too and then
 * served from memory by WavDecoder.
 */
#include "framework/sound/ByteFile.h"
#include "framework/sound/MusicDecoders.h"
#include "framework/sound/SoundFiles.h"
#include "platform/Platform.h"
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cstring>

namespace Kolvi {

namespace {

enum FileKind {
    FILEKIND_WAV,
    FILEKIND_OGG,
    FILEKIND_MP3,
};

// A file that cannot be opened, is shorter than four bytes or has another tag counts as MP3, which
// leaves it to the MP3 reader to accept or refuse it.
FileKind KindOf(const std::string& fileName)
{
    ByteFile file(fileName);
    char tag[4] = {};
    if (file.IsOpen() && file.Read(tag, 4)) {
        if (std::memcmp(tag, "RIFF", 4) == 0)
            return FILEKIND_WAV;
        if (std::memcmp(tag, "OggS", 4) == 0)
            return FILEKIND_OGG;
    }
    return FILEKIND_MP3;
}

// A WAV file's PCM from memory, 8-bit samples widened to 16 bits.
class WavDecoder : public AudioDecoder {
public:
    // The order of the members matters: mFormat and mFrames are computed from mSound, so it has to
    // be declared first. The block align must not be zero, and a partial frame at the end is
    // dropped.
    explicit WavDecoder(DecodedSound sound)
        : mSound(std::move(sound))
        , mFormat(MakePcmFormat(mSound.mFormat.mChannels, mSound.mFormat.mSamplesPerSec, 16))
        , mFrames(mSound.mPcm.size() / mSound.mFormat.mBlockAlign)
    {
    }

    const AudioFormat& Format() const override { return mFormat; }

    int Read(int16_t* out, int frames, bool) override
    {
        // Clamped to the frames left, so at the end Read returns 0 and leaves out untouched.
        const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(frames), mFrames - mPosition);
        const size_t samples = static_cast<size_t>(count) * mFormat.mChannels;
        const size_t first = static_cast<size_t>(mPosition) * mFormat.mChannels;
        if (mSound.mFormat.mBitsPerSample == 8) {
            // Unsigned 8-bit silence is 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
            // 32512.
            for (size_t i = 0; i < samples; ++i)
                out[i] = static_cast<int16_t>((mSound.mPcm[first + i] - 128) * 256);
        } else if (samples > 0) {
            std::memcpy(out, mSound.mPcm.data() + 2 * first, 2 * samples);
        }
        mPosition += count;
        return static_cast<int>(count);
    }

    bool Seek(uint64_t frame) override
    {
        // The end itself is a valid position; the next Read there returns 0.
        if (frame > mFrames)
            return false;
        mPosition = frame;
        return true;
    }

private:
    DecodedSound mSound;
    const AudioFormat mFormat;
    const uint64_t mFrames;
    uint64_t mPosition = 0;
};

class SoundCodecs : public AudioCodecs {
public:
    std::unique_ptr<AudioDecoder> OpenStream(const std::string& fileName) override
    {
        switch (KindOf(fileName)) {
        case FILEKIND_WAV:
            return OpenWavDecoder(fileName);
        case FILEKIND_OGG:
            return OpenOggDecoder(fileName);
        default:
            return OpenMp3Decoder(fileName);
        }
    }

    std::unique_ptr<AudioDecoder> OpenModule(const std::string& fileName) override
    {
        return OpenModuleDecoder(fileName);
    }

    bool DecodeSample(const std::string& fileName, AudioFormat& format, std::vector<uint8_t>& pcm) override
    {
        DecodedSound sound;
        bool decoded = false;
        switch (KindOf(fileName)) {
        case FILEKIND_WAV:
            decoded = ReadWavSound(fileName, sound);
            break;
        case FILEKIND_OGG:
            decoded = ReadOggSound(fileName, sound);
            break;
        default:
            decoded = ReadMp3Sound(fileName, sound);
            break;
        }
        // On failure format and pcm keep what the caller had in them.
        if (!decoded)
            return false;
        format = sound.mFormat;
        pcm = std::move(sound.mPcm);
        return true;
    }
};

} // namespace

std::unique_ptr<AudioDecoder> OpenWavDecoder(const std::string& fileName)
{
    DecodedSound sound;
    // A file without one whole frame is refused, so a WavDecoder made here has something to play.
    if (!ReadWavSound(fileName, sound) || sound.mPcm.size() < sound.mFormat.mBlockAlign)
        return nullptr;
    return std::make_unique<WavDecoder>(std::move(sound));
}

std::shared_ptr<AudioCodecs> MakeSoundCodecs()
{
    return std::make_shared<SoundCodecs>();
}

void InstallSoundCodecs()
{
    AudioSystem& audio = GetPlatform().GetAudio();
    // Codecs set earlier stay in place, so a second call changes nothing.
    if (!audio.GetCodecs())
        audio.SetCodecs(MakeSoundCodecs());
}

} // namespace Kolvi
