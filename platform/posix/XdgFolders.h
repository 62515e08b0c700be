#pragma once

#include "platform/UserFolders.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Kolvi {

// The value of an environment variable, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;
// The home folder the user database gives the user, or null.
using AccountHome = std::function<const char*()>;

// The XDG base folder of the kind: $XDG_CONFIG_HOME, $XDG_DATA_HOME or
// $XDG_CACHE_HOME where it is an absolute path (the rule counts an empty or
// relative value as unset), else the home folder's ".config",
// ".local/share" or ".cache". The home folder is $HOME where that is
// absolute, else the user database's; empty when neither gives one.
std::string XdgBaseFolder(UserFolderKind kind, const EnvironmentLookup& environment, const AccountHome& accountHome);

// The program's folder of the kind below that base, named from the settings
// key (SettingsFolderName); empty for an empty key or an unknown base.
std::string XdgProgramFolder(
    UserFolderKind kind, const std::string& key, const EnvironmentLookup& environment, const AccountHome& accountHome);

// The same from this process's environment and the user database.
std::string SystemUserFolder(UserFolderKind kind, const std::string& key);

// The user folders of the XDG base folder rule, from the process's
// environment.
class PosixUserFolders : public UserFolders {
public:
    std::string Folder(UserFolderKind kind, const std::string& key) override;
    std::string MakeOwnFolder(const std::string& folder, size_t longestName) override;
};

// True when a file longestName characters long below the folder (its name,
// or a relative path) has a path the system can open: fewer than PATH_MAX
// bytes with the slash between.
bool NamesFitBelow(const std::string& folder, size_t longestName);

// MakeOwnFolder for the POSIX back end and the fake alike.
std::string MakeOwnPosixFolder(const std::string& folder, size_t longestName);

} // namespace Kolvi
