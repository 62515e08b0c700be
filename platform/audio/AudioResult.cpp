#include "platform/audio/AudioResult.h"

namespace Kolvi {

namespace {

struct NamedResult {
    AudioResult mCode;
    const char* mName;
};

constexpr NamedResult kNames[] = {
    { AUDIO_OK, "DS_OK" },
    { AUDIO_ERR_ALLOCATED, "DSERR_ALLOCATED" },
    { AUDIO_ERR_CONTROL_UNAVAILABLE, "DSERR_CONTROLUNAVAIL" },
    { AUDIO_ERR_INVALID_CALL, "DSERR_INVALIDCALL" },
    { AUDIO_ERR_PRIORITY_LEVEL_NEEDED, "DSERR_PRIOLEVELNEEDED" },
    { AUDIO_ERR_BAD_FORMAT, "DSERR_BADFORMAT" },
    { AUDIO_ERR_NO_DRIVER, "DSERR_NODRIVER" },
    { AUDIO_ERR_ALREADY_INITIALIZED, "DSERR_ALREADYINITIALIZED" },
    { AUDIO_ERR_OTHER_APP_HAS_PRIORITY, "DSERR_OTHERAPPHASPRIO" },
    { AUDIO_ERR_UNINITIALIZED, "DSERR_UNINITIALIZED" },
    { AUDIO_ERR_OUT_OF_MEMORY, "DSERR_OUTOFMEMORY" },
    { AUDIO_ERR_INVALID_PARAM, "DSERR_INVALIDPARAM" },
    { AUDIO_ERR_GENERIC, "DSERR_GENERIC" },
    { AUDIO_ERR_BUFFER_LOST, "DSERR_BUFFERLOST" },
};

} // namespace

const char* AudioResultName(AudioResult result)
{
    for (const NamedResult& named : kNames) {
        if (named.mCode == result)
            return named.mName;
    }
    return nullptr;
}

} // namespace Kolvi
