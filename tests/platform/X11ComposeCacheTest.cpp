#include "EnvironmentOverride.h"

#include "platform/sdl/x11/X11ComposeCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

// The compose cache folder handed to Xlib while SDL's video starts: a folder
// of the user's own in the cache home, never over the user's own choice,
// and gone from the environment afterwards.

namespace {

using KolviTest::EnvironmentOverride;
using KolviTest::TempDir;

} // namespace

TEST(ComposeCache, TheFolderIsTheProgramsOwnInTheCacheHomeUnlessTheUserChoseOne)
{
    struct Case {
        const char* mComposeCache;
        const char* mCacheHome;
        const char* mHome;
        bool mRoot;
        const char* mExpected;
    };
    const Case cases[] = {
        { nullptr, "/c", "/home/ann", false, "/c/vorns/compose" },
        { nullptr, nullptr, "/home/ann", false, "/home/ann/.cache/vorns/compose" },
        // A cache home that is not absolute is ignored, as its rules say.
        { nullptr, "cache", "/home/ann", false, "/home/ann/.cache/vorns/compose" },
        { "", nullptr, "/home/ann", false, "/home/ann/.cache/vorns/compose" },
        { "/mine", "/c", "/home/ann", false, "" },
        { nullptr, "/c", "/home/ann", true, "" },
        { nullptr, nullptr, nullptr, false, "" },
        { nullptr, nullptr, "home", false, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kolvi::ComposeCacheFolder(c.mComposeCache, c.mCacheHome, c.mHome, "vorns", c.mRoot), c.mExpected)
            << (c.mCacheHome ? c.mCacheHome : "-") << " " << (c.mHome ? c.mHome : "-") << " " << c.mRoot;
    EXPECT_EQ(Kolvi::ComposeCacheFolder(nullptr, "/c", "/home/ann", "", false), "");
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
