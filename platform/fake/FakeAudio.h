#pragma once

#include "platform/audio/AudioSystem.h"

#include <memory>

namespace Kolvi {

// The sound library of tests: devices whose output pulls nothing, so
// AudioSystem::Render gives exact frame counts; faults as injected.
std::unique_ptr<AudioSystem> CreateFakeAudio();

} // namespace Kolvi
