#include "platform/audio/AudioResult.h"

#include "platform/gfx/DirectXNames.h"

namespace Kolvi {

namespace {

struct NamedResult {
    AudioResult mCode;
    const char* mName;
};

// The names only the sound device's own messages use; every other code is
// named by the shared table.
constexpr NamedResult kOwnNames[] = {
    { AUDIO_OK, "DS_OK" },
    { AUDIO_ERR_OUT_OF_MEMORY, "DSERR_OUTOFMEMORY" },
    { AUDIO_ERR_INVALID_PARAM, "DSERR_INVALIDPARAM" },
};

} // namespace

const char* AudioResultName(AudioResult result)
{
    for (const NamedResult& named : kOwnNames) {
        if (named.mCode == result)
            return named.mName;
    }
    return DirectXResultName(result);
}

} // namespace Kolvi
