#pragma once

#include <cstddef>
#include <string>

namespace Kolvi {

// The kinds of a user's own files: the settings, the user's data (profiles,
// saved games, records, recordings, reports) and caches that can be made
// again.
enum UserFolderKind {
    USER_FOLDER_CONFIG,
    USER_FOLDER_DATA,
    USER_FOLDER_CACHE,
};

// Where a program keeps the files of the user who runs it: one folder of
// each kind per program, named from its settings key. A program's own folder
// may be shared by every user, or read-only; these folders are the user's.
class UserFolders {
public:
    virtual ~UserFolders() = default;

    // The program's folder of the kind for the settings key, as an absolute
    // path; empty for an empty key, or where the user's folders are not known
    // at all (no home folder), which leaves the files in the working folder.
    virtual std::string Folder(UserFolderKind kind, const std::string& key) = 0;
    // Makes the folder where it is missing (0700, missing parents too, as
    // the XDG base folder rule asks), and checks that it is the user's own
    // and that files can be made in it. A folder that is there keeps its
    // mode, whatever it is (a folder the user made read-only stays so, and
    // cannot be written); a link to a folder counts as that folder.
    // longestName: the longest name, below the folder, of a file to be made
    // there; a folder too long for it is not made. Empty when files can be
    // made; else what failed, such as "cannot be made (Not a directory)" or
    // "cannot be written (File name too long)".
    virtual std::string MakeOwnFolder(const std::string& folder, size_t longestName) = 0;
};

// The installed platform's user folders (see GetPlatform).
UserFolders& GetUserFolders();

} // namespace Kolvi
