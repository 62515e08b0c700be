#pragma once

#include <cstdint>

namespace Kolvi {

// Result of a sound-device call: 0 or above succeeded, below 0 failed. The
// values are this program's own, except where a stored or shown number must
// match (AUDIO_ERR_BUFFER_LOST) and the shared generic failure; the numbers
// 1 to 9 are also held by the table of platform/gfx/DirectXNames.h, which
// names them. AudioResultName gives the symbolic names the sound code's
// messages carry.
using AudioResult = int32_t;

constexpr AudioResult AudioErrorCode(uint32_t number)
{
    return static_cast<AudioResult>(0x8D480000u | number);
}

constexpr AudioResult AUDIO_OK = 0;

constexpr AudioResult AUDIO_ERR_ALLOCATED = AudioErrorCode(1);
constexpr AudioResult AUDIO_ERR_CONTROL_UNAVAILABLE = AudioErrorCode(2);
constexpr AudioResult AUDIO_ERR_INVALID_CALL = AudioErrorCode(3);
constexpr AudioResult AUDIO_ERR_PRIORITY_LEVEL_NEEDED = AudioErrorCode(4);
constexpr AudioResult AUDIO_ERR_BAD_FORMAT = AudioErrorCode(5);
constexpr AudioResult AUDIO_ERR_NO_DRIVER = AudioErrorCode(6);
constexpr AudioResult AUDIO_ERR_ALREADY_INITIALIZED = AudioErrorCode(7);
constexpr AudioResult AUDIO_ERR_OTHER_APP_HAS_PRIORITY = AudioErrorCode(8);
constexpr AudioResult AUDIO_ERR_UNINITIALIZED = AudioErrorCode(9);
constexpr AudioResult AUDIO_ERR_OUT_OF_MEMORY = AudioErrorCode(10);
constexpr AudioResult AUDIO_ERR_INVALID_PARAM = AudioErrorCode(11);
constexpr AudioResult AUDIO_ERR_GENERIC = static_cast<AudioResult>(0x80004005u);
constexpr AudioResult AUDIO_ERR_BUFFER_LOST = static_cast<AudioResult>(0x88780096u);

inline bool AudioFailed(AudioResult result)
{
    return result < 0;
}

// The symbolic name of a code ("DSERR_ALLOCATED"), or null for a code this
// table does not know.
const char* AudioResultName(AudioResult result);

} // namespace Kolvi
