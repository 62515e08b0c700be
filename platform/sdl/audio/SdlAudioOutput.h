#pragma once

// Sound on the system platform, over SDL.

#include <memory>

namespace Kolvi {

class AudioSystem;

// The system's sound library: an SDL2 audio device per sound device.
std::unique_ptr<AudioSystem> CreateSystemAudio();

} // namespace Kolvi
