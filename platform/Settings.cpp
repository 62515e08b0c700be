/*
 * Builds typed setting values as raw bytes and cuts a setting's name into subkey and value name.
 */
#include "platform/Settings.h"

#include "platform/Win32Codes.h"

namespace Kolvi {

SettingValue MakeDwordSetting(uint32_t value)
{
    SettingValue v;
    v.mType = REG_DWORD;
    // Shifting puts the lowest byte first whatever the machine's own order: 0x01020304 is stored
    // as 04 03 02 01.
    v.mData = { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24) };
    return v;
}

SettingValue MakeStringSetting(const std::string& text)
{
    SettingValue v;
    v.mType = REG_SZ;
    v.mData.assign(text.begin(), text.end());
    return v;
}

void SplitSettingName(const std::string& name, std::string& subkey, std::string& valueName)
{
    const size_t slash = name.rfind('\\');
    if (slash == std::string::npos) {
        subkey.clear();
        valueName = name;
    } else {
        subkey = name.substr(0, slash);
        valueName = name.substr(slash + 1);
    }
}

} // namespace Kolvi
