// Preloaded into the real program by its tests: SDL's sound callback is
// wrapped, so that once the file that KOLVI_TEST_SOUND_FAULT_FILE names
// exists, the sound card's thread faults while it holds the lock of the
// mixer it renders (the callback's user data, as the program's SDL output
// gives it), as a fault while mixing would. Plain code: it only wraps, and
// needs no sanitizer.

#include "platform/audio/AudioMixer.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <sched.h>
#include <unistd.h>

namespace {

SDL_AudioCallback gCallback = nullptr;
const char* gTrigger = nullptr;

void SDLCALL FaultingCallback(void* userdata, Uint8* stream, int length)
{
    if (gTrigger != nullptr && access(gTrigger, F_OK) == 0) {
        auto* mixer = static_cast<Kolvi::AudioMixer*>(userdata);
        // Another thread may hold it for a moment.
        while (!mixer->Mutex().try_lock())
            sched_yield();
        // A write to address 0, which no compiler turns into something else.
        asm volatile("movl $1, (%0)" : : "r"(uintptr_t { 0 }) : "memory");
    }
    gCallback(userdata, stream, length);
}

} // namespace

extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int isCapture,
    const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowedChanges)
{
    using Open = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    static const auto open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    if (desired == nullptr || desired->callback == nullptr)
        return open(device, isCapture, desired, obtained, allowedChanges);
    gTrigger = std::getenv("KOLVI_TEST_SOUND_FAULT_FILE");
    gCallback = desired->callback;
    SDL_AudioSpec wrapped = *desired;
    wrapped.callback = FaultingCallback;
    return open(device, isCapture, &wrapped, obtained, allowedChanges);
}
