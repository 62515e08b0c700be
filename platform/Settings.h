#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

// A typed settings value; the type keeps the registry numbering (REG_DWORD 4,
// REG_SZ 1, REG_BINARY 3).
struct SettingValue {
    uint32_t mType = 0;
    std::vector<uint8_t> mData;

    bool operator==(const SettingValue&) const = default;
};

SettingValue MakeDwordSetting(uint32_t value);
SettingValue MakeStringSetting(const std::string& text);

// A name such as "Test3D\RuntimeError" is the value "RuntimeError" of the
// subkey "Test3D": the part before the last "\" is the subkey path.
void SplitSettingName(const std::string& name, std::string& subkey, std::string& valueName);

// Per-user persistent settings grouped under an application key. With an
// empty key every read fails and every write is skipped (false).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual bool ReadValue(const std::string& key, const std::string& name, SettingValue& out) = 0;
    virtual bool WriteValue(const std::string& key, const std::string& name, const SettingValue& value) = 0;
    // WriteValue for a caller that must not wait for the disk: a store that
    // would put the change on the disk now keeps it for the next Flush (or
    // its own later turn) instead. Stores that write at once write.
    virtual bool WriteValueLater(const std::string& key, const std::string& name, const SettingValue& value)
    {
        return WriteValue(key, name, value);
    }
    virtual bool DeleteValue(const std::string& key, const std::string& name) = 0;
    // Puts changes a store holds back on the disk now; false when that
    // failed. Stores that write at once have nothing to do.
    virtual bool Flush() { return true; }
};

} // namespace Kolvi
