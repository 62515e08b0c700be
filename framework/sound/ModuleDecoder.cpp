#include "framework/sound/MusicDecoders.h"
#include "platform/Process.h"
#include "platform/audio/AudioMixer.h"

#include <xmp.h>

namespace Kolvi {

namespace {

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

    bool Open(const std::string& fileName)
    {
        if (mContext == nullptr)
            return false;
        mLoaded = xmp_load_module(mContext, NativePath(fileName).c_str()) == 0;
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
