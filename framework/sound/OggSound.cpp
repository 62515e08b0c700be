#include "framework/sound/SoundFiles.h"
#include "platform/Process.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>

namespace Kolvi {

namespace {
// Bytes asked of the decoder at a time; the PCM grows only as far as the
// stream really decodes, whatever length its header claims.
constexpr uint64_t kReadChunk = 64 * 1024;
} // namespace

bool ReadOggSound(const std::string& fileName, DecodedSound& sound)
{
    FILE* file = OpenFile(fileName, "rb");
    if (file == nullptr)
        return false;
    OggVorbis_File stream;
    if (ov_open(file, &stream, nullptr, 0) < 0) {
        fclose(file);
        return false;
    }
    // From here ov_clear closes the file.
    bool ok = false;
    const vorbis_info* info = ov_info(&stream, -1);
    if (info != nullptr && info->channels >= 1 && info->channels <= 2 && info->rate > 0
        && info->rate <= static_cast<long>(AUDIO_FREQUENCY_MAX)) {
        const AudioFormat format = MakePcmFormat(info->channels, static_cast<uint32_t>(info->rate), 16);
        const ogg_int64_t frames = ov_pcm_total(&stream, -1);
        if (IsPlayableFormat(format) && frames >= 0
            && static_cast<uint64_t>(frames) <= UINT32_MAX / format.mBlockAlign) {
            const uint64_t total = static_cast<uint64_t>(frames) * format.mBlockAlign;
            std::vector<uint8_t> pcm;
            uint64_t filled = 0;
            while (filled < total) {
                const uint64_t chunk = std::min(total - filled, kReadChunk);
                pcm.resize(filled + chunk);
                int section = 0;
                const long got
                    = ov_read(&stream, reinterpret_cast<char*>(pcm.data() + filled), static_cast<int>(chunk), &section);
                if (got <= 0)
                    break;
                filled += static_cast<uint64_t>(got);
            }
            if (filled == total) {
                pcm.resize(filled);
                sound.mFormat = format;
                sound.mPcm = std::move(pcm);
                ok = true;
            }
        }
    }
    ov_clear(&stream);
    return ok;
}

} // namespace Kolvi
