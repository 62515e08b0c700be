#pragma once

#include "platform/UserFolders.h"

#include <map>
#include <string>

namespace Kolvi {

// User folders a test chooses. A kind the test has not set has none: the
// program's files of that kind stay in the working folder, as in-process
// tests expect. A set one is the program's folder itself, whatever the key
// (an empty key still has none). Folders are made on the disk as the POSIX
// back end makes them, unless the test makes that fail.
class FakeUserFolders : public UserFolders {
public:
    void SetFolder(UserFolderKind kind, const std::string& folder) { mFolders[kind] = folder; }
    // MakeOwnFolder fails with this text from now on (empty: it works).
    void FailMaking(const std::string& failure) { mFailure = failure; }

    std::string Folder(UserFolderKind kind, const std::string& key) override;
    std::string MakeOwnFolder(const std::string& folder, size_t longestName) override;

private:
    std::map<UserFolderKind, std::string> mFolders;
    std::string mFailure;
};

} // namespace Kolvi
