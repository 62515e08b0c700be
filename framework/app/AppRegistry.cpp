#include "framework/app/KolviAppBase.h"
#include "framework/sound/MusicInterface.h"

#include <algorithm>

// The user's settings under the settings key, and the registry calls, which
// the application's settings store carries out. The order of the reads and
// writes is fixed: a recorded demo holds one event per value in this order
// and replays them in it.

namespace Kolvi {

// A volume in whole percents, truncated, 0 to 100. A volume kept in a
// player's profile is a float, which lies a hair off the percent it was set
// to (0.7 is 0.699999988, 0.29 times 100 is 28.999...): what lies within a
// float's rounding error of the next percent up counts as that percent, so
// that a value read back is written back unchanged.
int StoredVolumePercent(double volume)
{
    // A float's rounding error below 1 is under 6e-8; the margin leaves it
    // far behind and moves nothing else by more than a millionth.
    constexpr double kFloatError = 1e-6;
    return VolumePercent(volume + kFloatError);
}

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

    // The mark of a run in progress, which a crash leaves behind. The store
    // takes it here, in the demo's order of events; the loading thread puts
    // it on the disk, so that the first frame does not wait for the disk.
    if (!mIsScreenSaver)
        mSettings.WriteIntLater("InProgress", 1);
}

void KolviAppBase::WriteSettings()
{
    // Held, then one batch: a file that the store puts on the disk holds
    // them all or none, and never the run still marked in progress beside
    // the final values.
    mSettings.HoldWrites();
    WriteRegistryInt("MusicVolume", StoredVolumePercent(mMusicVolume));
    WriteRegistryInt("SfxVolume", StoredVolumePercent(mSfxVolume));
    // Mutes made automatically (focus lost) are not the user's choice.
    WriteRegistryInt("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    WriteRegistryInt("ScreenMode", mIsWindowed ? 0 : 1);
    WriteRegistryInt("PreferredX", mPreferredX);
    WriteRegistryInt("PreferredY", mPreferredY);
    WriteRegistryBool("CustomCursors", mCustomCursorsEnabled);
    WriteRegistryInt("InProgress", 0);
    WriteRegistryBool("WaitForVSync", mWaitForVSync);
    // On the disk now, not when the store gets round to it.
    mSettings.Flush();
}

bool KolviAppBase::WriteRegistryValue(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length)
{
    return mSettings.WriteValue(name, type, data, length);
}

bool KolviAppBase::WriteRegistryString(const std::string& name, const std::string& text)
{
    return mSettings.WriteString(name, text);
}

bool KolviAppBase::WriteRegistryInt(const std::string& name, int value)
{
    return mSettings.WriteInt(name, value);
}

bool KolviAppBase::WriteRegistryBool(const std::string& name, bool value)
{
    return mSettings.WriteBool(name, value);
}

bool KolviAppBase::ReadRegistryValue(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& length)
{
    return mSettings.ReadValue(name, type, data, length);
}

bool KolviAppBase::ReadRegistryInt(const std::string& name, int& value)
{
    return mSettings.ReadInt(name, value);
}

bool KolviAppBase::ReadRegistryBool(const std::string& name, bool& value)
{
    return mSettings.ReadBool(name, value);
}

void KolviAppBase::DeleteRegistryValue(const std::string& name)
{
    mSettings.DeleteValue(name);
}

} // namespace Kolvi
