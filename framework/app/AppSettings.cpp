#include "framework/app/KolviAppBase.h"

#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <algorithm>
#include <cstring>

// Values under the application's settings key. Every read and write passes
// through the demo recorder: recording writes its outcome into the stream,
// playback takes the outcome from the stream and leaves the store alone.

namespace Kolvi {

// The settings key: the application's key without a trailing separator. The
// store keeps each key's values per user.
std::string KolviAppBase::SettingsKey(const std::string& registryKey)
{
    std::string key = registryKey;
    while (!key.empty() && (key.back() == '\\' || key.back() == '/'))
        key.pop_back();
    return key;
}

bool KolviAppBase::WriteRegistryValue(
    const std::string& name, uint32_t type, const uint8_t* data, uint32_t length)
{
    if (mRegistryKey.empty())
        return false;
    if (mPlayingDemo)
        return mDemoCloseSeen ? true : DemoReadRegistryWrite();

    SettingValue value;
    value.mType = type;
    if (data != nullptr)
        value.mData.assign(data, data + length);
    const bool ok = GetPlatform().GetSettings().WriteValue(SettingsKey(mRegistryKey), name, value);
    if (mRecordingDemo)
        mDemoRecorder.RecordRegistryWrite(ok);
    return ok;
}

bool KolviAppBase::WriteRegistryString(const std::string& name, const std::string& text)
{
    return WriteRegistryValue(
        name, REG_SZ, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

bool KolviAppBase::WriteRegistryInt(const std::string& name, int value)
{
    const uint32_t word = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = { static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
        static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24) };
    return WriteRegistryValue(name, REG_DWORD, bytes, 4);
}

bool KolviAppBase::WriteRegistryBool(const std::string& name, bool value)
{
    return WriteRegistryInt(name, value ? 1 : 0);
}

bool KolviAppBase::ReadRegistryValue(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& length)
{
    if (mRegistryKey.empty())
        return false;
    if (mPlayingDemo)
        return mDemoCloseSeen ? false : DemoReadRegistryRead(type, data, length);

    SettingValue value;
    const bool found = GetPlatform().GetSettings().ReadValue(SettingsKey(mRegistryKey), name, value);
    if (mRecordingDemo)
        mDemoRecorder.RecordRegistryRead(found, value);
    if (!found)
        return false;
    type = value.mType;
    const uint32_t size = static_cast<uint32_t>(value.mData.size());
    if (data != nullptr && size > 0)
        std::memcpy(data, value.mData.data(), std::min(size, length));
    length = size;
    return true;
}

bool KolviAppBase::ReadRegistryInt(const std::string& name, int& value)
{
    uint32_t type = 0;
    uint8_t bytes[4] = {};
    uint32_t length = 4;
    if (!ReadRegistryValue(name, type, bytes, length) || type != REG_DWORD || length != 4)
        return false;
    value = static_cast<int>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
        | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    return true;
}

bool KolviAppBase::ReadRegistryBool(const std::string& name, bool& value)
{
    int number = 0;
    if (!ReadRegistryInt(name, number))
        return false;
    value = number != 0;
    return true;
}

void KolviAppBase::DeleteRegistryValue(const std::string& name)
{
    if (mRegistryKey.empty())
        return;
    GetPlatform().GetSettings().DeleteValue(SettingsKey(mRegistryKey), name);
}

} // namespace Kolvi
