#pragma once

#include "platform/Settings.h"
#include "platform/posix/SettingsFile.h"

#include <mutex>
#include <string>

namespace Kolvi {

// Settings in the user's configuration folder: $XDG_CONFIG_HOME (or
// ~/.config), then a folder named from the settings key holding
// "settings.ini". The folder is 0700 and the file 0600; every write replaces
// the file whole (temporary file, then rename), so a crash never leaves half
// a file. A file that cannot be parsed reads as empty.
class FileSettingsStore : public SettingsStore {
public:
    bool ReadValue(const std::string& key, const std::string& name, SettingValue& out) override;
    bool WriteValue(const std::string& key, const std::string& name, const SettingValue& value) override;
    bool DeleteValue(const std::string& key, const std::string& name) override;

    // The folder for a key; empty when no configuration folder is known.
    static std::string FolderFor(const std::string& key);
    static std::string FileFor(const std::string& key);

private:
    bool Load(const std::string& key, SettingsTree& tree);
    bool Save(const std::string& key, const SettingsTree& tree);

    std::mutex mMutex;
};

} // namespace Kolvi
