// The sound output over an SDL audio device: 16-bit stereo at the mixer's
// rate, filled by the mixer on SDL's audio thread.

#include "platform/sdl/audio/SdlAudioOutput.h"

#include "platform/Threads.h"
#include "platform/audio/AudioSystem.h"

#include <SDL.h>

namespace Kolvi {

namespace {

// Frames per callback: short enough for prompt effects, long enough for the
// dummy driver's timing.
constexpr Uint16 kCallbackFrames = 1024;

class SdlAudioOutput : public AudioOutput {
public:
    static std::unique_ptr<AudioOutput> Open(AudioMixer& mixer, AudioResult* result)
    {
        *result = AUDIO_ERR_NO_DRIVER;
        // A machine without a sound card passes the initialisation and fails
        // to open: either way the program runs without sound.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return nullptr;
        SDL_AudioSpec want {};
        want.freq = static_cast<int>(AUDIO_OUTPUT_RATE);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kCallbackFrames;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = &mixer;
        SDL_AudioSpec have {};
        // No changes allowed: SDL converts to whatever the card wants.
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        auto output = std::unique_ptr<AudioOutput>(new SdlAudioOutput(device));
        SDL_PauseAudioDevice(device, 0);
        *result = AUDIO_OK;
        return output;
    }

    ~SdlAudioOutput() override
    {
        SDL_CloseAudioDevice(mDevice); // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    explicit SdlAudioOutput(SDL_AudioDeviceID device)
        : mDevice(device)
    {
    }

    static void SDLCALL Callback(void* userdata, Uint8* stream, int length)
    {
        // SDL's own thread runs the mixer: it gets what the program's own
        // threads get.
        AdoptCurrentThread();
        auto* mixer = static_cast<AudioMixer*>(userdata);
        mixer->Render(reinterpret_cast<int16_t*>(stream), length / 4);
    }

    SDL_AudioDeviceID mDevice;
};

} // namespace

std::unique_ptr<AudioSystem> CreateSystemAudio()
{
    return std::make_unique<AudioSystem>(&SdlAudioOutput::Open);
}

} // namespace Kolvi
