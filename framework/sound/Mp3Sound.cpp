#include "framework/sound/MusicDecoders.h"
#include "framework/sound/SoundFiles.h"
#include "platform/Process.h"

#include <mpg123.h>

#include <cstdio>
#include <mutex>

namespace Kolvi {

namespace {

mpg123_ssize_t ReadFile(void* handle, void* buffer, size_t bytes)
{
    return static_cast<mpg123_ssize_t>(fread(buffer, 1, bytes, static_cast<FILE*>(handle)));
}

off_t SeekFile(void* handle, off_t offset, int whence)
{
    FILE* file = static_cast<FILE*>(handle);
    if (fseeko(file, offset, whence) != 0)
        return -1;
    return ftello(file);
}

// An open MPEG audio file decoding to 16-bit samples at its own rate and
// channel count. Strict: no resynchronising after a damaged frame, and a
// format that changes midway is an error.
class Mp3File {
public:
    explicit Mp3File(const std::string& fileName)
    {
        static std::once_flag initialised;
        std::call_once(initialised, [] { mpg123_init(); });
        mFile = OpenFile(fileName, "rb");
        if (mFile == nullptr)
            return;
        mHandle = mpg123_new(nullptr, nullptr);
        if (mHandle == nullptr)
            return;
        mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_RESYNC | MPG123_GAPLESS, 0.0);
        mpg123_format_none(mHandle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(mHandle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_replace_reader_handle(mHandle, &ReadFile, &SeekFile, nullptr) != MPG123_OK
            || mpg123_open_handle(mHandle, mFile) != MPG123_OK)
            return;
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(mHandle, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16
            || channels < 1 || channels > 2 || rate <= 0 || rate > static_cast<long>(AUDIO_FREQUENCY_MAX))
            return;
        mFormat = MakePcmFormat(channels, static_cast<uint32_t>(rate), 16);
        mPlayable = IsPlayableFormat(mFormat);
        // Only a gapless header (the one that gives the encoder's delay)
        // states the length exactly; for frames alone the library guesses it
        // from the file's size. Taken before decoding: the library shortens
        // it to what it finds.
        long delay = -1;
        if (mpg123_getstate(mHandle, MPG123_ENC_DELAY, &delay, nullptr) == MPG123_OK && delay >= 0) {
            const off_t length = mpg123_length(mHandle);
            mStatedLength = length >= 0 ? static_cast<int64_t>(length) : -1;
        }
    }
    ~Mp3File()
    {
        if (mHandle != nullptr) {
            mpg123_close(mHandle);
            mpg123_delete(mHandle);
        }
        if (mFile != nullptr)
            fclose(mFile);
    }
    Mp3File(const Mp3File&) = delete;
    Mp3File& operator=(const Mp3File&) = delete;

    bool IsPlayable() const { return mPlayable; }
    const AudioFormat& Format() const { return mFormat; }

    // Frames decoded into out; 0 at the end, -1 on damage.
    int Read(uint8_t* out, size_t bytes)
    {
        size_t filled = 0;
        while (filled < bytes) {
            size_t done = 0;
            const int result = mpg123_read(mHandle, out + filled, bytes - filled, &done);
            filled += done;
            if (result == MPG123_DONE)
                break;
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                mpg123_getformat(mHandle, &rate, &channels, &encoding);
                if (rate != static_cast<long>(mFormat.mSamplesPerSec) || channels != mFormat.mChannels)
                    return -1;
                continue;
            }
            if (result != MPG123_OK)
                return -1;
            if (done == 0)
                break;
        }
        return static_cast<int>(filled / mFormat.mBlockAlign);
    }

    bool Seek(uint64_t frame)
    {
        return frame <= INT32_MAX && mpg123_seek(mHandle, static_cast<off_t>(frame), SEEK_SET) >= 0;
    }

    // The length in frames when the file states it exactly (a gapless
    // header), else -1.
    int64_t StatedLength() const { return mStatedLength; }

private:
    FILE* mFile = nullptr;
    mpg123_handle* mHandle = nullptr;
    bool mPlayable = false;
    AudioFormat mFormat;
    int64_t mStatedLength = -1;
};

class Mp3Decoder : public AudioDecoder {
public:
    explicit Mp3Decoder(std::unique_ptr<Mp3File> file)
        : mFile(std::move(file))
    {
    }

    const AudioFormat& Format() const override { return mFile->Format(); }

    int Read(int16_t* out, int frames, bool) override
    {
        return mFile->Read(reinterpret_cast<uint8_t*>(out), static_cast<size_t>(frames) * mFile->Format().mBlockAlign);
    }

    bool Seek(uint64_t frame) override { return mFile->Seek(frame); }

private:
    std::unique_ptr<Mp3File> mFile;
};

// Bytes decoded at a time when a whole file is read.
constexpr size_t kReadChunk = 64 * 1024;

} // namespace

bool ReadMp3Sound(const std::string& fileName, DecodedSound& sound)
{
    Mp3File file(fileName);
    if (!file.IsPlayable())
        return false;
    const AudioFormat& format = file.Format();
    std::vector<uint8_t> pcm;
    for (;;) {
        const size_t start = pcm.size();
        if (start + kReadChunk > UINT32_MAX)
            return false;
        pcm.resize(start + kReadChunk);
        const int frames = file.Read(pcm.data() + start, kReadChunk);
        if (frames < 0)
            return false;
        pcm.resize(start + static_cast<size_t>(frames) * format.mBlockAlign);
        if (frames == 0)
            break;
    }
    // A file cut short decodes without complaint up to the cut: a stated
    // length tells. Without one, what decodes is the sound.
    const int64_t stated = file.StatedLength();
    const uint64_t frames = pcm.size() / format.mBlockAlign;
    if (frames == 0 || (stated >= 0 && static_cast<uint64_t>(stated) != frames))
        return false;
    sound.mFormat = format;
    sound.mPcm = std::move(pcm);
    return true;
}

std::unique_ptr<AudioDecoder> OpenMp3Decoder(const std::string& fileName)
{
    auto file = std::make_unique<Mp3File>(fileName);
    if (!file->IsPlayable())
        return nullptr;
    return std::make_unique<Mp3Decoder>(std::move(file));
}

} // namespace Kolvi
