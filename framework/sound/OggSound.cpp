#include "framework/sound/MusicDecoders.h"
#include "framework/sound/SoundFiles.h"
#include "platform/Process.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>

namespace Kolvi {

namespace {

// Bytes asked of the decoder at a time; the PCM grows only as far as the
// stream really decodes, whatever length its header claims.
constexpr uint64_t kOggReadChunk = 64 * 1024;

// Whether a link of a chained stream has the format the file was opened with.
// A chained file ends at the first link whose rate or channels differ, as
// oggdec ends it: what follows would be played in the wrong format.
bool SameLayout(const vorbis_info* info, const AudioFormat& format)
{
    return info != nullptr && info->channels == format.mChannels && info->rate > 0
        && static_cast<uint64_t>(info->rate) == format.mSamplesPerSec;
}

// An open Ogg Vorbis file whose format the mixer can play; the decoder state
// owns the file from a successful open on.
class OggFile {
public:
    explicit OggFile(const std::string& fileName)
    {
        FILE* file = OpenFile(fileName, "rb");
        if (file == nullptr)
            return;
        if (ov_open(file, &mStream, nullptr, 0) < 0) {
            fclose(file);
            return;
        }
        mOpen = true;
        // This decoder leaves a chained file at the start of its second link
        // once it has opened it: back to the first.
        if (ov_streams(&mStream) > 1 && ov_raw_seek(&mStream, 0) != 0)
            return;
        const vorbis_info* info = ov_info(&mStream, 0);
        if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0
            || info->rate > static_cast<long>(AUDIO_FREQUENCY_MAX))
            return;
        mFormat = MakePcmFormat(info->channels, static_cast<uint32_t>(info->rate), 16);
        mPlayable = IsPlayableFormat(mFormat);
    }
    ~OggFile()
    {
        if (mOpen)
            ov_clear(&mStream);
    }
    OggFile(const OggFile&) = delete;
    OggFile& operator=(const OggFile&) = delete;

    bool IsPlayable() const { return mPlayable; }
    const AudioFormat& Format() const { return mFormat; }
    OggVorbis_File& Stream() { return mStream; }

private:
    OggVorbis_File mStream {};
    bool mOpen = false;
    bool mPlayable = false;
    AudioFormat mFormat;
};

class OggDecoder : public AudioDecoder {
public:
    explicit OggDecoder(std::unique_ptr<OggFile> file)
        : mFile(std::move(file))
    {
    }

    const AudioFormat& Format() const override { return mFile->Format(); }

    int Read(int16_t* out, int frames, bool) override
    {
        const int block = mFile->Format().mBlockAlign;
        char* bytes = reinterpret_cast<char*>(out);
        int filled = 0;
        const int wanted = frames * block;
        while (filled < wanted && !mAtChange) {
            int section = 0;
            const long got = ov_read(&mFile->Stream(), bytes + filled, wanted - filled, &section);
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            // The bytes of a link in another format are dropped: the stream
            // ends there.
            if (!SameLayout(ov_info(&mFile->Stream(), section), mFile->Format())) {
                mAtChange = true;
                break;
            }
            filled += static_cast<int>(got);
        }
        return filled / block;
    }

    bool Seek(uint64_t frame) override
    {
        if (frame > INT64_MAX || ov_pcm_seek(&mFile->Stream(), static_cast<ogg_int64_t>(frame)) != 0)
            return false;
        mAtChange = false;
        return true;
    }

private:
    std::unique_ptr<OggFile> mFile;
    bool mAtChange = false;
};

} // namespace

bool ReadOggSound(const std::string& fileName, DecodedSound& sound)
{
    OggFile file(fileName);
    if (!file.IsPlayable())
        return false;
    const AudioFormat& format = file.Format();
    // The links up to the first change of format.
    const long links = ov_streams(&file.Stream());
    long kept = 0;
    uint64_t frames = 0;
    for (; kept < links && SameLayout(ov_info(&file.Stream(), kept), format); ++kept) {
        const ogg_int64_t length = ov_pcm_total(&file.Stream(), kept);
        if (length < 0)
            return false;
        frames += static_cast<uint64_t>(length);
        if (frames > UINT32_MAX / format.mBlockAlign)
            return false;
    }
    const uint64_t total = frames * format.mBlockAlign;
    std::vector<uint8_t> pcm;
    uint64_t filled = 0;
    while (filled < total) {
        const uint64_t chunk = std::min(total - filled, kOggReadChunk);
        pcm.resize(filled + chunk);
        int section = 0;
        const long got
            = ov_read(&file.Stream(), reinterpret_cast<char*>(pcm.data() + filled), static_cast<int>(chunk), &section);
        if (got <= 0 || section < 0 || section >= kept)
            break;
        filled += static_cast<uint64_t>(got);
    }
    if (filled != total)
        return false;
    pcm.resize(filled);
    sound.mFormat = format;
    sound.mPcm = std::move(pcm);
    return true;
}

std::unique_ptr<AudioDecoder> OpenOggDecoder(const std::string& fileName)
{
    auto file = std::make_unique<OggFile>(fileName);
    if (!file->IsPlayable())
        return nullptr;
    return std::make_unique<OggDecoder>(std::move(file));
}

} // namespace Kolvi
