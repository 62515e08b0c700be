#include "framework/sound/ByteFile.h"
#include "framework/sound/MusicDecoders.h"
#include "platform/audio/AudioMixer.h"

#include <xmp.h>

#include <vector>

namespace Kolvi {

namespace {

// Larger than any tracked module a game ships; a larger file is refused
// before it is read.
constexpr uint64_t kMaxModuleBytes = 128u << 20;

// A tracked module rendered by libxmp's player at the output rate.
class ModuleDecoder : public AudioDecoder {
public:
    ModuleDecoder()
        : mContext(xmp_create_context())
        , mFormat(MakePcmFormat(2, AUDIO_OUTPUT_RATE, 16))
    {
    }
    ~ModuleDecoder() override
    {
        if (mContext == nullptr)
            return;
        if (mStarted)
            xmp_end_player(mContext);
        if (mLoaded)
            xmp_release_module(mContext);
        xmp_free_context(mContext);
    }
    ModuleDecoder(const ModuleDecoder&) = delete;
    ModuleDecoder& operator=(const ModuleDecoder&) = delete;

    // The module is read from memory: loading by file name lets the library
    // hand a packed file (by its first bytes) to an outside unpacking
    // program, so a music file could make the game run one.
    bool Open(const std::string& fileName)
    {
        if (mContext == nullptr)
            return false;
        ByteFile file(fileName);
        if (!file.IsOpen() || file.Size() == 0 || file.Size() > kMaxModuleBytes)
            return false;
        std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
        if (!file.Read(bytes.data(), bytes.size()))
            return false;
        mLoaded = xmp_load_module_from_memory(mContext, bytes.data(), static_cast<long>(bytes.size())) == 0;
        return mLoaded && Start();
    }

    const AudioFormat& Format() const override { return mFormat; }

    // The player follows the module's own jumps back when looping; without
    // looping it ends after one pass.
    int Read(int16_t* out, int frames, bool loop) override
    {
        const int result = xmp_play_buffer(mContext, out, frames * 4, loop ? 0 : 1);
        if (result == -XMP_END)
            return 0;
        return result < 0 ? -1 : frames;
    }

    // An order number. The player starts afresh, so a module that ended
    // plays again.
    bool Seek(uint64_t order) override
    {
        xmp_end_player(mContext);
        mStarted = false;
        if (!Start())
            return false;
        if (order == 0)
            return true;
        return order <= INT32_MAX && xmp_set_position(mContext, static_cast<int>(order)) >= 0;
    }

    bool LoopsItself() const override { return true; }

private:
    bool Start()
    {
        mStarted = xmp_start_player(mContext, static_cast<int>(AUDIO_OUTPUT_RATE), 0) == 0;
        return mStarted;
    }

    xmp_context mContext;
    const AudioFormat mFormat;
    bool mLoaded = false;
    bool mStarted = false;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenModuleDecoder(const std::string& fileName)
{
    auto decoder = std::make_unique<ModuleDecoder>();
    if (!decoder->Open(fileName))
        return nullptr;
    return decoder;
}

} // namespace Kolvi
