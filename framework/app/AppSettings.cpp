/*
 * Reads and writes typed values in the platform's settings store, with the demo recorder between
 * the caller and the store. The write helpers end in Write and the read helpers in ReadValue, and
 * both keep one order: an empty key fails, playback answers from the stream, and otherwise the
 * store is used and a recording notes the outcome. HoldWrites and Flush bracket a group of writes
 * that should reach the disk together.
 */
#include "framework/app/AppSettings.h"

#include "framework/app/DemoRecorder.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <algorithm>
#include <array>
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
    // Takes off as many separators as end the key, of either kind: "Games/App//" becomes
    // "Games/App".
    while (!key.empty() && (key.back() == '\\' || key.back() == '/'))
        key.pop_back();
    return key;
}

bool AppSettings::WriteValue(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length)
{
    return Write(name, type, data, length, false);
}

bool AppSettings::Write(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length, bool later)
{
    if (mRegistryKey.empty())
        return false;
    // Once playback has seen the close, a write reports success and takes nothing more from the
    // stream; ReadValue reports failure at that point.
    if (mDemo.mPlaying)
        return mDemo.mCloseSeen ? true : mDemo.ReadRegistryWrite();

    SettingValue value;
    value.mType = type;
    // Null data gives a value that has a type and no bytes.
    if (data != nullptr)
        value.mData.assign(data, data + length);
    SettingsStore& store = GetPlatform().GetSettings();
    // A hold turns a direct write into a later one, whichever helper it came through.
    const bool ok = later || mHolding ? store.WriteValueLater(Key(mRegistryKey), name, value)
                                      : store.WriteValue(Key(mRegistryKey), name, value);
    // Recorded after the store call, because the stream keeps its result.
    if (mDemo.mRecording)
        mDemo.RecordRegistryWrite(ok);
    return ok;
}

bool AppSettings::WriteString(const std::string& name, const std::string& text)
{
    return WriteValue(
        name, REG_SZ, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

namespace {

// Lowest byte first, whatever the processor's own order: 0x01020304 gives 04 03 02 01, which
// ReadInt puts together again.
std::array<uint8_t, 4> DwordBytes(int value)
{
    const uint32_t word = static_cast<uint32_t>(value);
    return { static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
        static_cast<uint8_t>(word >> 24) };
}

} // namespace

bool AppSettings::WriteInt(const std::string& name, int value)
{
    // The temporary array lives until Write returns, so the pointer holds for the whole call.
    return Write(name, REG_DWORD, DwordBytes(value).data(), 4, false);
}

bool AppSettings::WriteIntLater(const std::string& name, int value)
{
    return Write(name, REG_DWORD, DwordBytes(value).data(), 4, true);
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
    // The full size, even when the copy was cut short: a 10-byte value read into 4 bytes copies 4
    // and sets length to 10, which is how ReadInt rejects it.
    length = size;
    return true;
}

bool AppSettings::ReadInt(const std::string& name, int& value)
{
    uint32_t type = 0;
    uint8_t bytes[4] = {};
    uint32_t length = 4;
    // On failure value is not touched, so a default set by the caller stands.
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

void AppSettings::HoldWrites()
{
    mHolding = true;
}

void AppSettings::Flush()
{
    // The hold ends even when nothing reaches the store.
    mHolding = false;
    if (ReachesStore())
        GetPlatform().GetSettings().Flush();
}

bool AppSettings::ReachesStore() const
{
    return !mRegistryKey.empty() && !mDemo.mPlaying;
}

} // namespace Kolvi
