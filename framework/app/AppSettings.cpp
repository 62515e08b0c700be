#include "framework/app/AppSettings.h"

#include "framework/app/DemoRecorder.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <algorithm>
#include <cstring>

namespace Kolvi {

AppSettings::AppSettings(const std::string& registryKey, DemoRecorder& demo)
    : mRegistryKey(registryKey)
    , mDemo(demo)
{
}

// The store keeps each key's values per user.
std::string AppSettings::Key(const std::string& registryKey)
{
    std::string key = registryKey;
    while (!key.empty() && (key.back() == '\\' || key.back() == '/'))
        key.pop_back();
    return key;
}

bool AppSettings::WriteValue(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length)
{
    if (mRegistryKey.empty())
        return false;
    if (mDemo.mPlaying)
        return mDemo.mCloseSeen ? true : mDemo.ReadRegistryWrite();

    SettingValue value;
    value.mType = type;
    if (data != nullptr)
        value.mData.assign(data, data + length);
    const bool ok = GetPlatform().GetSettings().WriteValue(Key(mRegistryKey), name, value);
    if (mDemo.mRecording)
        mDemo.RecordRegistryWrite(ok);
    return ok;
}

bool AppSettings::WriteString(const std::string& name, const std::string& text)
{
    return WriteValue(
        name, REG_SZ, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

bool AppSettings::WriteInt(const std::string& name, int value)
{
    const uint32_t word = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = { static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
        static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24) };
    return WriteValue(name, REG_DWORD, bytes, 4);
}

bool AppSettings::WriteBool(const std::string& name, bool value)
{
    return WriteInt(name, value ? 1 : 0);
}

bool AppSettings::ReadValue(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& length)
{
    if (mRegistryKey.empty())
        return false;
    if (mDemo.mPlaying)
        return mDemo.mCloseSeen ? false : mDemo.ReadRegistryRead(type, data, length);

    SettingValue value;
    const bool found = GetPlatform().GetSettings().ReadValue(Key(mRegistryKey), name, value);
    if (mDemo.mRecording)
        mDemo.RecordRegistryRead(found, value);
    if (!found)
        return false;
    type = value.mType;
    const uint32_t size = static_cast<uint32_t>(value.mData.size());
    if (data != nullptr && size > 0)
        std::memcpy(data, value.mData.data(), std::min(size, length));
    length = size;
    return true;
}

bool AppSettings::ReadInt(const std::string& name, int& value)
{
    uint32_t type = 0;
    uint8_t bytes[4] = {};
    uint32_t length = 4;
    if (!ReadValue(name, type, bytes, length) || type != REG_DWORD || length != 4)
        return false;
    value = static_cast<int>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
        | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    return true;
}

bool AppSettings::ReadBool(const std::string& name, bool& value)
{
    int number = 0;
    if (!ReadInt(name, number))
        return false;
    value = number != 0;
    return true;
}

void AppSettings::DeleteValue(const std::string& name)
{
    if (mRegistryKey.empty())
        return;
    GetPlatform().GetSettings().DeleteValue(Key(mRegistryKey), name);
}

void AppSettings::Flush()
{
    if (!mRegistryKey.empty() && !mDemo.mPlaying)
        GetPlatform().GetSettings().Flush();
}

} // namespace Kolvi
