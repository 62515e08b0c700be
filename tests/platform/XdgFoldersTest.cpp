/*
 * Checks how the config, data and cache folders are worked out from an environment and how a
 * folder is made on disk. A table of invented environments runs through the rule twice, once for
 * the bare base folders and once for the program's folder below them, with lookups that read the
 * table and leave the process's variables alone. A further test overrides the real variables and
 * expects the settings store and the system back end to agree. The last one makes folders in a
 * temporary place and reads back their mode bits and the failure texts.
 */
#include "EnvironmentOverride.h"

#include "platform/posix/FileSettingsStore.h"
#include "platform/posix/XdgFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>

// The user's folders by the XDG base folder rule: a variable counts only
// with an absolute path, then the home folder ($HOME where absolute, else
// the user database's).

using namespace Kolvi;

namespace {

// One environment with the three base folders it must give; an expected folder of "" means that
// none can be named.
struct XdgCase {
    const char* mName;
    std::map<std::string, std::string> mEnvironment; // unset when missing
    const char* mAccountHome; // null: the user database has none
    const char* mConfig;
    const char* mData;
    const char* mCache;
};

// Each fallback is tried by itself. In RelativeHome, "home/u" is refused, so the account's "/acct"
// gives "/acct/.config". HomeWithSlash and RootHome pin the joining: "/home/u/" and "/" must not
// lead to a doubled slash. RelativeAccountHome shows that the account's home has to be absolute
// too, and VariablesWithoutHome that a usable variable needs no home at all.
const XdgCase kXdgCases[] = {
    { "AllSet", { { "XDG_CONFIG_HOME", "/x/c" }, { "XDG_DATA_HOME", "/x/d" }, { "XDG_CACHE_HOME", "/x/k" },
                    { "HOME", "/home/u" } },
        "/acct", "/x/c", "/x/d", "/x/k" },
    { "Unset", { { "HOME", "/home/u" } }, "/acct", "/home/u/.config", "/home/u/.local/share", "/home/u/.cache" },
    { "Empty", { { "XDG_CONFIG_HOME", "" }, { "XDG_DATA_HOME", "" }, { "XDG_CACHE_HOME", "" }, { "HOME", "/home/u" } },
        "/acct", "/home/u/.config", "/home/u/.local/share", "/home/u/.cache" },
    { "Relative", { { "XDG_CONFIG_HOME", "c" }, { "XDG_DATA_HOME", "./d" }, { "XDG_CACHE_HOME", "~/k" },
                      { "HOME", "/home/u" } },
        "/acct", "/home/u/.config", "/home/u/.local/share", "/home/u/.cache" },
    { "OneSet", { { "XDG_DATA_HOME", "/mnt/games" }, { "HOME", "/home/u" } }, "/acct", "/home/u/.config",
        "/mnt/games", "/home/u/.cache" },
    { "NoHomeVariable", {}, "/acct", "/acct/.config", "/acct/.local/share", "/acct/.cache" },
    { "RelativeHome", { { "HOME", "home/u" } }, "/acct", "/acct/.config", "/acct/.local/share", "/acct/.cache" },
    { "EmptyHome", { { "HOME", "" } }, "/acct", "/acct/.config", "/acct/.local/share", "/acct/.cache" },
    { "HomeWithSlash", { { "HOME", "/home/u/" } }, nullptr, "/home/u/.config", "/home/u/.local/share",
        "/home/u/.cache" },
    { "RootHome", { { "HOME", "/" } }, nullptr, "/.config", "/.local/share", "/.cache" },
    { "NoHomeAtAll", {}, nullptr, "", "", "" },
    { "RelativeAccountHome", { { "HOME", "" } }, "acct", "", "", "" },
    { "VariablesWithoutHome", { { "XDG_DATA_HOME", "/x/d" } }, nullptr, "", "/x/d", "" },
};

class XdgRule : public ::testing::TestWithParam<XdgCase> {
protected:
    std::string Base(UserFolderKind kind) const
    {
        const XdgCase& c = GetParam();
        return XdgBaseFolder(kind, Lookup(), [&c]() { return c.mAccountHome; });
    }
    // The returned function outlives this call, which is sound because it refers to the test's
    // parameter and not to a local copy.
    EnvironmentLookup Lookup() const
    {
        const XdgCase& c = GetParam();
        return [&c](const char* name) -> const char* {
            const auto found = c.mEnvironment.find(name);
            // Null stands for an unset variable and "" for one set to nothing, as with getenv, so
            // the Unset and Empty cases stay distinct.
            return found == c.mEnvironment.end() ? nullptr : found->second.c_str();
        };
    }
};

} // namespace

TEST_P(XdgRule, GivesEachKindsBaseFolder)
{
    const XdgCase& c = GetParam();
    EXPECT_EQ(Base(USER_FOLDER_CONFIG), c.mConfig);
    EXPECT_EQ(Base(USER_FOLDER_DATA), c.mData);
    EXPECT_EQ(Base(USER_FOLDER_CACHE), c.mCache);
}

// The key holds one backslash, which becomes a dash: under AllSet the folder is "/x/d/Vorns
// Project-Vorns". Without a base the result stays empty, since a bare "/Vorns Project-Vorns" would
// lie at the root of the file system.
TEST_P(XdgRule, NamesTheProgramsFolderFromTheSettingsKey)
{
    const XdgCase& c = GetParam();
    const auto account = [&c]() { return c.mAccountHome; };
    const std::string data = c.mData;
    EXPECT_EQ(XdgProgramFolder(USER_FOLDER_DATA, "Vorns Project\\Vorns", Lookup(), account),
        data.empty() ? "" : data + "/Vorns Project-Vorns");
    // An empty key must not yield the base folder itself, which other programs share.
    EXPECT_EQ(XdgProgramFolder(USER_FOLDER_DATA, "", Lookup(), account), "");
}

// The case names become parts of the test names, so they have to be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Environments, XdgRule, ::testing::ValuesIn(kXdgCases),
    [](const ::testing::TestParamInfo<XdgCase>& info) { return std::string(info.param.mName); });

// The settings store, the system back end and the rule are one: the same
// folders from the process's environment.
TEST(XdgFolders, TheSettingsFolderAndTheSystemsFoldersFollowTheProcesssEnvironment)
{
    const KolviTest::EnvironmentOverride config("XDG_CONFIG_HOME", "/x/c");
    // A relative path is ignored, so the data folder below has to come from HOME while the other
    // two follow their variables.
    const KolviTest::EnvironmentOverride data("XDG_DATA_HOME", "relative");
    const KolviTest::EnvironmentOverride cache("XDG_CACHE_HOME", "/x/k");
    const KolviTest::EnvironmentOverride home("HOME", "/home/u");
    PosixUserFolders folders;
    EXPECT_EQ(folders.Folder(USER_FOLDER_CONFIG, "A\\B"), "/x/c/A-B");
    EXPECT_EQ(FileSettingsStore::FolderFor("A\\B"), "/x/c/A-B");
    EXPECT_EQ(folders.Folder(USER_FOLDER_DATA, "A\\B"), "/home/u/.local/share/A-B");
    EXPECT_EQ(folders.Folder(USER_FOLDER_CACHE, "A\\B"), "/x/k/A-B");
    EXPECT_EQ(folders.Folder(USER_FOLDER_CACHE, ""), "");
}

TEST(XdgFolders, AFolderIsMadeWithItsParentsTheUsersOwnOrSaysWhatFailed)
{
    KolviTest::TempDir temp;
    PosixUserFolders folders;
    const std::string made = temp.File("share/Vorns");
    // An empty answer means success; otherwise it holds the reason as text.
    EXPECT_EQ(folders.MakeOwnFolder(made, 0), "");
    struct stat info { };
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(temp.File("share").c_str(), &info), 0);
    // The missing parent "share" was made by the same call and must be as private as the folder
    // itself.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder that is there keeps its mode, open to others or not.
    for (const mode_t mode : { 0755u, 0777u, 0750u }) {
        ASSERT_EQ(chmod(made.c_str(), mode), 0);
        EXPECT_EQ(folders.MakeOwnFolder(made, 0), "");
        ASSERT_EQ(stat(made.c_str(), &info), 0);
        // The wider mask also covers the setuid, setgid and sticky bits, so none of those may be
        // added either.
        EXPECT_EQ(info.st_mode & 07777, mode);
    }

    // A folder made read-only cannot be written, whoever asks (root too, who
    // passes every check of the mode bits), and stays so.
    for (const mode_t mode : { 0555u, 0500u }) {
        ASSERT_EQ(chmod(made.c_str(), mode), 0);
        EXPECT_EQ(folders.MakeOwnFolder(made, 0), "cannot be written (Permission denied)");
        ASSERT_EQ(stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }

    // A file in the way: nothing can be made below it, whoever asks.
    std::ofstream(temp.File("file")) << "x";
    EXPECT_EQ(folders.MakeOwnFolder(temp.File("file/Vorns"), 0), "cannot be made (Not a directory)");
    // Here the file is the very path asked for. A plain mkdir would report that it exists, but the
    // answer must say that it is not a directory.
    EXPECT_EQ(folders.MakeOwnFolder(temp.File("file"), 0), "cannot be made (Not a directory)");
    EXPECT_FALSE(std::filesystem::exists(temp.File("file/Vorns")));
}
