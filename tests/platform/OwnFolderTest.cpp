#include "ChildProcess.h"
#include "EnvironmentOverride.h"

#include "platform/posix/FileSettingsStore.h"
#include "platform/posix/XdgFolders.h"
#include "support/PathOfLength.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The user's folders as the user set them up (the XDG base folder rule): a
// folder that is there keeps its mode, whatever it is; a link to a folder
// of the user's own serves as that folder; a folder the user made read-only
// is said to be unwritable; one too long for its files' paths is refused
// before anything of it is made. Mode bits mean nothing to root: the cases of modes and
// owners run in a child as another user when the test runs as root.

using namespace Kolvi;

namespace {

namespace fs = std::filesystem;

enum FolderKind {
    FOLDER_PLAIN,
    FOLDER_LINK, // a link to a folder of the user's
    FOLDER_LINK_TO_OTHERS, // a link to another user's folder
    FOLDER_DANGLING_LINK,
    FOLDER_LINK_TO_FILE,
};

struct FolderCase {
    const char* mName;
    FolderKind mKind;
    mode_t mMode; // the folder's (a link's target's) before
    mode_t mModeAfter;
    const char* mSaid;
};

constexpr char kUnwritable[] = "cannot be written (Permission denied)";

const FolderCase kFolderCases[] = {
    { "Private", FOLDER_PLAIN, 0700, 0700, "" },
    { "OpenToAll", FOLDER_PLAIN, 0777, 0777, "" },
    { "Readable", FOLDER_PLAIN, 0755, 0755, "" },
    { "GroupWritable", FOLDER_PLAIN, 0770, 0770, "" },
    { "OtherBitsOnly", FOLDER_PLAIN, 0705, 0705, "" },
    { "WriteAndSearchOnly", FOLDER_PLAIN, 0300, 0300, "" },
    { "ReadOnly", FOLDER_PLAIN, 0555, 0555, kUnwritable },
    { "ReadOnlyForGroup", FOLDER_PLAIN, 0550, 0550, kUnwritable },
    { "ReadOnlyForOwner", FOLDER_PLAIN, 0500, 0500, kUnwritable },
    { "Link", FOLDER_LINK, 0755, 0755, "" },
    { "LinkToGroup", FOLDER_LINK, 0750, 0750, "" },
    { "LinkToPrivate", FOLDER_LINK, 0700, 0700, "" },
    { "LinkToReadOnly", FOLDER_LINK, 0555, 0555, kUnwritable },
    // Not the user's.
    { "LinkToOthers", FOLDER_LINK_TO_OTHERS, 0, 0, "is not this user's own folder" },
    { "DanglingLink", FOLDER_DANGLING_LINK, 0, 0, "cannot be made (No such file or directory)" },
    { "LinkToFile", FOLDER_LINK_TO_FILE, 0644, 0644, "cannot be made (Not a directory)" },
};

mode_t OwnFolderMode(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::vector<std::string> SaidLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(OwnFolder, EachFolderAsTheUserSetItUpKeepsTheUsersBitsAndSaysWhetherItCanBeWritten)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
    KolviTest::OtherUserFolder user;
    ASSERT_EQ(user.Error(), "");
    // Another user's folder, open to all: this test's own under root (the
    // child runs as another user then), the root folder's otherwise.
    const std::string others = KolviTest::RunsAsRoot() ? user.Beside("others") : "/";
    if (KolviTest::RunsAsRoot()) {
        ASSERT_EQ(mkdir(others.c_str(), 0700), 0);
        ASSERT_EQ(chmod(others.c_str(), 0777), 0);
    }
    const mode_t othersMode = OwnFolderMode(others);

    std::vector<std::string> folders;
    for (const FolderCase& c : kFolderCases) {
        const std::string folder = user.File(c.mName);
        const std::string target = user.File(std::string("disk/") + c.mName);
        fs::create_directories(user.File("disk"));
        switch (c.mKind) {
        case FOLDER_PLAIN:
            fs::create_directory(folder);
            break;
        case FOLDER_LINK:
            fs::create_directory(target);
            fs::create_directory_symlink(target, folder);
            break;
        case FOLDER_LINK_TO_OTHERS:
            fs::create_directory_symlink(others, folder);
            break;
        case FOLDER_DANGLING_LINK:
            fs::create_directory_symlink(target + "-gone", folder);
            break;
        case FOLDER_LINK_TO_FILE:
            std::ofstream(target) << "a file";
            fs::create_symlink(target, folder);
            break;
        }
        folders.push_back(folder);
    }
    ASSERT_TRUE(user.GiveAway());
    for (const FolderCase& c : kFolderCases) {
        if (c.mMode != 0) {
            ASSERT_EQ(chmod(user.File(c.mName).c_str(), c.mMode), 0) << c.mName;
        }
    }

    // The helper is a copy of this program where the other user reaches it.
    std::string self = fs::read_symlink("/proc/self/exe");
    if (KolviTest::RunsAsRoot()) {
        fs::copy_file(self, user.Beside("test_platform"));
        self = user.Beside("test_platform");
        ASSERT_TRUE(user.OpenToUser(self));
    }
    const std::string said = user.File("said.txt");
    std::vector<std::string> arguments { said, "0" };
    arguments.insert(arguments.end(), folders.begin(), folders.end());
    ASSERT_EQ(KolviTest::RunChildHelper("own-folders", arguments, KolviTest::AsOtherUser({ self })), 0);

    const std::vector<std::string> lines = SaidLines(KolviTest::ReadFileBytes(said));
    ASSERT_EQ(lines.size(), std::size(kFolderCases));
    for (size_t i = 0; i < lines.size(); ++i) {
        const FolderCase& c = kFolderCases[i];
        EXPECT_EQ(lines[i], c.mSaid) << c.mName;
        const mode_t after = c.mKind == FOLDER_LINK_TO_OTHERS ? othersMode : c.mModeAfter;
        EXPECT_EQ(OwnFolderMode(folders[i]), after) << c.mName;
        // A link stays a link.
        EXPECT_EQ(fs::is_symlink(folders[i]), c.mKind != FOLDER_PLAIN) << c.mName;
    }
}

// The boundary is the system's: a name of the longest length opens below a
// folder that has room for it, one character more does not.
TEST(OwnFolder, AFolderWithNoRoomForItsFilesPathsIsRefusedBeforeAnythingOfItIsMade)
{
    KolviTest::TempDir temp;
    const size_t longest = 71;
    const size_t roomy = PATH_MAX - 1 - 1 - longest;
    const std::string fits = KolviTest::PathOfLength(temp.Path(), roomy);
    EXPECT_EQ(MakeOwnPosixFolder(fits, longest), "");
    const std::string name = fits + "/" + std::string(longest, 'n');
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << name.size();
    if (fd >= 0)
        close(fd);
    EXPECT_EQ(open((name + "n").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);

    for (const size_t length : { roomy + 1, roomy + 40, size_t(PATH_MAX) - 1, size_t(PATH_MAX) + 100 }) {
        KolviTest::TempDir other;
        const std::string tooLong = KolviTest::PathOfLength(other.Path(), length);
        EXPECT_EQ(MakeOwnPosixFolder(tooLong, longest), "cannot be written (File name too long)") << length;
        // Not even its first folder.
        EXPECT_TRUE(fs::is_empty(other.Path())) << length;
    }
    EXPECT_TRUE(NamesFitBelow(std::string(PATH_MAX - 2, 'd'), 0));
    EXPECT_FALSE(NamesFitBelow(std::string(PATH_MAX - 1, 'd'), 0));
    EXPECT_FALSE(NamesFitBelow(std::string(PATH_MAX, 'd'), 0));
    EXPECT_FALSE(NamesFitBelow("/d", size_t(-1)));
}

// The settings go where the user's link leads, and the folder there keeps
// its mode.
TEST(OwnFolder, TheSettingsAreWrittenThroughALinkToAFolderOfTheUsers)
{
    KolviTest::TempDir temp;
    const KolviTest::EnvironmentOverride config("XDG_CONFIG_HOME", temp.File("config"));
    fs::create_directories(temp.File("config"));
    fs::create_directories(temp.File("disk/A-B"));
    ASSERT_EQ(chmod(temp.File("disk/A-B").c_str(), 0755), 0);
    fs::create_directory_symlink(temp.File("disk/A-B"), temp.File("config/A-B"));
    {
        FileSettingsStore store;
        EXPECT_TRUE(store.WriteValue("A\\B", "Count", MakeDwordSetting(7)));
        EXPECT_TRUE(store.Flush());
    }
    EXPECT_NE(KolviTest::ReadFileBytes(temp.File("disk/A-B/settings.ini")).find("Count=dword:7"), std::string::npos);
    EXPECT_EQ(OwnFolderMode(temp.File("disk/A-B")), 0755u);
    EXPECT_TRUE(fs::is_symlink(temp.File("config/A-B")));
}
