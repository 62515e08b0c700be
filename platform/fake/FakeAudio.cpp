/*
 * Builds an AudioSystem whose factory gives each device a new SilentOutput, which adds nothing to
 * its base.
 */
#include "platform/fake/FakeAudio.h"

namespace Kolvi {

namespace {
class SilentOutput : public AudioOutput { };
} // namespace

std::unique_ptr<AudioSystem> CreateFakeAudio()
{
    return std::make_unique<AudioSystem>(
        [](AudioMixer&, AudioResult*) -> std::unique_ptr<AudioOutput> { return std::make_unique<SilentOutput>(); });
}

} // namespace Kolvi
