#include "framework/app/KolviAppBase.h"

#include <algorithm>

// The user's settings under the settings key. The order of the reads and
// writes is fixed: a recorded demo holds one event per value in this order
// and replays them in it.

namespace Kolvi {

void KolviAppBase::ReadSettings()
{
    mReadFromRegistry = true;
    mRegistryKey = GetTableString("RegistryKey", mRegistryKey);
    if (mRegistryKey.empty())
        return;

    int value = 0;
    if (ReadRegistryInt("MusicVolume", value))
        mMusicVolume = value / 100.0;
    if (ReadRegistryInt("SfxVolume", value))
        mSfxVolume = value / 100.0;
    // Only 0 or 1 is ever written; anything else found in the store would
    // leave the sound muted for good (or unmutable), so it is held to 0..1.
    if (ReadRegistryInt("Muted", value))
        mMuteCount = std::clamp(value, 0, 1);
    if (ReadRegistryInt("ScreenMode", value))
        mIsWindowed = value == 0;
    if (ReadRegistryInt("PreferredX", value))
        mPreferredX = value;
    if (ReadRegistryInt("PreferredY", value))
        mPreferredY = value;
    if (ReadRegistryInt("CustomCursors", value))
        SetCustomCursorsEnabled(value != 0);
    bool flag = false;
    if (ReadRegistryBool("WaitForVSync", flag))
        mWaitForVSync = flag;
    // Read for the demo stream's sake; the value itself is not used.
    ReadRegistryInt("InProgress", value);

    if (!mIsScreenSaver)
        WriteRegistryInt("InProgress", 1);
}

void KolviAppBase::WriteSettings()
{
    WriteRegistryInt("MusicVolume", static_cast<int>(mMusicVolume * 100));
    WriteRegistryInt("SfxVolume", static_cast<int>(mSfxVolume * 100));
    // Mutes made automatically (focus lost) are not the user's choice.
    WriteRegistryInt("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    WriteRegistryInt("ScreenMode", mIsWindowed ? 0 : 1);
    WriteRegistryInt("PreferredX", mPreferredX);
    WriteRegistryInt("PreferredY", mPreferredY);
    WriteRegistryBool("CustomCursors", mCustomCursorsEnabled);
    WriteRegistryInt("InProgress", 0);
    WriteRegistryBool("WaitForVSync", mWaitForVSync);
}

} // namespace Kolvi
