#include "EnvironmentOverride.h"

#include "platform/UserFilePaths.h"
#include "platform/sdl/x11/X11ComposeCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The compose cache folder handed to Xlib while SDL's video starts: a folder
// of the user's own in the cache home, never over the user's own choice,
// and gone from the environment afterwards.

namespace {

using KolviTest::EnvironmentOverride;
using KolviTest::TempDir;

} // namespace

TEST(ComposeCache, TheFolderIsInTheProgramsOwnCacheFolderUnlessTheUserChoseOne)
{
    struct Case {
        const char* mComposeCache;
        const char* mProgramCache;
        bool mRoot;
        const char* mExpected;
    };
    const Case cases[] = {
        { nullptr, "/c/Vorns Project-Vorns", false, "/c/Vorns Project-Vorns/compose" },
        { "", "/home/ann/.cache/A-B", false, "/home/ann/.cache/A-B/compose" },
        // The user's own choice.
        { "/mine", "/c/Vorns Project-Vorns", false, "" },
        // Xlib keeps no cache for root.
        { nullptr, "/c/Vorns Project-Vorns", true, "" },
        // No cache folder of the program's (yet).
        { nullptr, "", false, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kolvi::ComposeCacheFolder(c.mComposeCache, c.mProgramCache, c.mRoot), c.mExpected)
            << (c.mComposeCache ? c.mComposeCache : "-") << " " << c.mProgramCache << " " << c.mRoot;
}

// The process's folder follows the program's cache folder, where it may be
// written.
TEST(ComposeCache, TheProcesssFolderIsBelowTheProgramCacheFolder)
{
    unsetenv("XCOMPOSECACHE");
    Kolvi::SetUserFileFolder(Kolvi::USER_FOLDER_CACHE, "/c/Vorns Project-Vorns", true);
    EXPECT_EQ(Kolvi::ProcessComposeCacheFolder(), geteuid() == 0 ? "" : "/c/Vorns Project-Vorns/compose");
    Kolvi::SetUserFileFolder(Kolvi::USER_FOLDER_CACHE, "/c/Vorns Project-Vorns", false);
    EXPECT_EQ(Kolvi::ProcessComposeCacheFolder(), "");
    Kolvi::SetUserFileFolder(Kolvi::USER_FOLDER_CACHE, "", true);
    EXPECT_EQ(Kolvi::ProcessComposeCacheFolder(), "");
}

TEST(ComposeCache, TheGuardMakesAPrivateFolderAndLeavesTheEnvironmentAsItFoundIt)
{
    TempDir temp;
    const std::string folder = temp.Path() + "/cache/vorns/compose";
    unsetenv("XCOMPOSECACHE");
    {
        Kolvi::ComposeCacheGuard guard(folder);
        EXPECT_TRUE(guard.Active());
        const char* set = std::getenv("XCOMPOSECACHE");
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(std::string(set), folder);
        struct stat info { };
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(std::getenv("XCOMPOSECACHE"), nullptr);

    // Nothing to give, or the user's own choice: left alone.
    {
        Kolvi::ComposeCacheGuard guard("");
        EXPECT_FALSE(guard.Active());
    }
    EXPECT_EQ(std::getenv("XCOMPOSECACHE"), nullptr);
    EnvironmentOverride mine("XCOMPOSECACHE", "/mine");
    {
        Kolvi::ComposeCacheGuard guard(folder);
        EXPECT_FALSE(guard.Active());
        EXPECT_EQ(std::string(std::getenv("XCOMPOSECACHE")), "/mine");
    }
    EXPECT_EQ(std::string(std::getenv("XCOMPOSECACHE")), "/mine");
}
