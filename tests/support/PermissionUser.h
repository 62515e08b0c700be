#pragma once

#include "support/TempDir.h"

#include <string>
#include <vector>

namespace KolviTest {

// Root passes every check of a file's mode bits. A test of what a user may
// do in folders the user set up runs its subject as another user, nobody
// (65534), when the test runs as root (through setpriv, util-linux), and as
// the test's own user otherwise.

bool RunsAsRoot();

// The command (program first) as that user.
std::vector<std::string> AsPermissionUser(const std::vector<std::string>& command);

// A fresh folder of that user's, where the user reaches it, with room
// beside it for what the user only runs (a copy of a program). It goes with
// the object, whatever modes the test left below it.
class PermissionUserFolder {
public:
    PermissionUserFolder();
    ~PermissionUserFolder();
    PermissionUserFolder(const PermissionUserFolder&) = delete;
    PermissionUserFolder& operator=(const PermissionUserFolder&) = delete;

    // Empty when it could not be set up, and Error says why.
    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }
    const std::string& Error() const { return mError; }
    // A path outside the folder that the user reaches.
    std::string Beside(const std::string& name) const { return mTemp.File(name); }
    // Lets the user read everything below path beside the folder, and pass
    // and run what its owner may (a copy of a program), whatever the umask
    // gave the copy.
    bool OpenToUser(const std::string& path) const;
    // Makes everything below the folder the user's (links themselves, not
    // what they lead to). Under root only; false when something could not
    // be given.
    bool GiveAway() const;

private:
    TempDir mTemp;
    std::string mPath;
    std::string mError;
};

} // namespace KolviTest
