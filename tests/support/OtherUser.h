#pragma once

#include "support/TempDir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace KolviTest {

// Root passes every check of a file's mode bits. A test of what a user may
// do with files and folders the user set up (or may not read) runs its
// subject as another user, nobody (65534), when the test runs as root
// (through setpriv, util-linux, or by becoming that user in a forked
// child), and as the test's own user otherwise.
constexpr uid_t kOtherUser = 65534;

bool RunsAsRoot();

// Why other users cannot reach path: the first folder above it they may not
// pass; empty when they pass every one.
std::string OthersCannotPass(const std::string& path);

// Why no folder of this run's is one kOtherUser reaches, where the test
// runs as root: its temporary folder lies below one closed to others (a
// private temporary folder, 0700, as a user's own is) and no folder every
// user passes took the run's instead (support/TestUserFolders.h). Empty
// where a test of another user can run.
std::string OtherUserCannotReach();

// Skips the running test, saying why, where OtherUserCannotReach tells of
// no folder another user reaches.
#define KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER()                                                               \
    do {                                                                                                     \
        const std::string kolviWhyNot = ::KolviTest::OtherUserCannotReach();                                 \
        if (!kolviWhyNot.empty())                                                                            \
            GTEST_SKIP() << kolviWhyNot;                                                                     \
    } while (false)

// Gives folder and everything below it (links themselves, never followed)
// to kOtherUser where this process runs as root; true when done, or when
// there is nothing to do.
bool GiveToOtherUser(const std::string& folder);

// In a forked child: becomes kOtherUser, without supplementary groups,
// where it runs as root; true when done, or when there is nothing to do.
bool BecomeOtherUser();

// The command (program first) as kOtherUser where this process runs as
// root; the command itself elsewhere. A sanitizer's suppressions file named
// in its options goes with it where the user reads it: the build's copy may
// lie in a folder closed to others.
std::vector<std::string> AsOtherUser(const std::vector<std::string>& command);

// A fresh folder of kOtherUser's (of the test's own user where the test does
// not run as root), where that user reaches it, with room beside it for what
// the user only runs (a copy of a program). It goes with the object,
// whatever modes the test left below it.
class OtherUserFolder {
public:
    OtherUserFolder();
    OtherUserFolder(const OtherUserFolder&) = delete;
    OtherUserFolder& operator=(const OtherUserFolder&) = delete;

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
    // Makes everything below the folder the user's (GiveToOtherUser).
    bool GiveAway() const;

private:
    TempDir mTemp;
    std::string mPath;
    std::string mError;
};

} // namespace KolviTest
