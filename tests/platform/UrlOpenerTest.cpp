#include "EnvironmentOverride.h"

#include "platform/fake/FakeServices.h"
#include "platform/posix/SpawnUrlOpener.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Kolvi;
using KolviTest::EnvironmentOverride;
using KolviTest::ReadFileBytes;
using KolviTest::TempDir;

TEST(UrlOpener, OnlySafeWebAddressesPass)
{
    struct Case {
        std::string mUrl;
        bool mSafe;
    };
    // The scheme may be in either case but must be http or https, and a host must follow. Spaces,
    // control characters and bytes outside ASCII are refused. The explicit length 21 in one case
    // keeps the zero byte, which follows 20 characters of address and would otherwise end the
    // string. The last case is refused for its length alone.
    const std::vector<Case> cases = {
        { "https://example.org/a?b=c", true },
        { "http://example.org", true },
        { "HTTPS://EXAMPLE.ORG/", true },
        { "https://example.org/a?b=c&d=$(touch${IFS}x);e", true }, // odd but harmless: no shell sees it
        { "", false },
        { "-x", false },
        { "--help", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://example.org/", false },
        { "example.org", false },
        { "https://", false },
        { "https:///etc/passwd", false },
        { "https://example.org/\n--new-window", false },
        { std::string("https://example.org/\0x", 21), false },
        { "https://example.org/a b", false },
        { "https://example.org/\x7F", false },
        { "https://example.org/\xE9", false },
        { "https://example.org/" + std::string(3000, 'a'), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeWebUrl(c.mUrl), c.mSafe) << c.mUrl;
}

TEST(UrlOpener, FakeRecordsCheckedAddressesAndRefusesTheRest)
{
    FakeUrlOpener opener;
    EXPECT_TRUE(opener.Open("https://example.org/a?b=c"));
    EXPECT_FALSE(opener.Open("-x"));
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_FALSE(opener.Open("https://example.org/\x01"));
    EXPECT_FALSE(opener.Open(""));
    // The exact list shows that refused addresses leave no record.
    EXPECT_EQ(opener.mLaunched, (std::vector<std::string> { "https://example.org/a?b=c" }));
}

TEST(UrlOpener, ShortcutFilesAreReadAndCheckedTheSameWay)
{
    TempDir temp;
    const std::string good = temp.Write("play.url", "[InternetShortcut]\r\nURL=https://example.org/play\r\n");
    const std::string evil = temp.Write("evil.url", "[InternetShortcut]\nURL=file:///etc/passwd\n");
    const std::string dash = temp.Write("dash.url", "[InternetShortcut]\nURL=--new-window\n");
    const std::string none = temp.Write("none.url", "[InternetShortcut]\nIconIndex=0\n");
    // Has no section header, unlike the others; the URL line alone is enough.
    temp.Write("sub/inner.url", "URL=http://example.org/inner\n");

    FakeUrlOpener opener;
    EXPECT_TRUE(opener.Open(good));
    EXPECT_FALSE(opener.Open(evil));
    EXPECT_FALSE(opener.Open(dash));
    EXPECT_FALSE(opener.Open(none));
    EXPECT_FALSE(opener.Open(temp.File("missing.url")));
    EXPECT_FALSE(opener.Open(temp.File("notes.txt")));
    // Paths the game builds with backslashes work too.
    EXPECT_TRUE(opener.Open(temp.Path() + "\\sub\\inner.url"));
    // What is recorded is the address inside each shortcut, not the path of the file.
    EXPECT_EQ(opener.mLaunched,
        (std::vector<std::string> { "https://example.org/play", "http://example.org/inner" }));
}

TEST(UrlOpener, LaunchesXdgOpenWithAnArgumentVectorAndNoShell)
{
    TempDir temp;
    // A stand-in browser launcher that writes down exactly the arguments it got.
    const std::string script = temp.Write("bin/xdg-open",
        "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$(dirname \"$0\")/../args.txt\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const char* oldPath = getenv("PATH");
    EnvironmentOverride path(
        "PATH", temp.Path() + "/bin:" + (oldPath != nullptr ? oldPath : "/usr/bin:/bin"));

    SpawnUrlOpener opener;
    const std::string url = "https://example.org/a?b=c&d=$(touch${IFS}marker);e`touch${IFS}marker2`";
    ASSERT_TRUE(opener.Open(url));
    // The launcher is a separate process, so its output is read only after it has ended.
    opener.WaitForLaunches();
    // The script writes one bracketed line for each argument, so an address split in two would
    // show as two lines.
    EXPECT_EQ(ReadFileBytes(temp.File("args.txt")), "[" + url + "]\n");
    struct stat info { };
    // Had a shell expanded the address, touch would have created this file. Both the script's
    // directory and the working directory are looked at.
    EXPECT_NE(stat(temp.File("bin/marker").c_str(), &info), 0);
    EXPECT_NE(stat("marker", &info), 0);

    EXPECT_FALSE(opener.Open("-x"));
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    opener.WaitForLaunches();
}

TEST(UrlOpener, AMissingLauncherIsAFailure)
{
    TempDir temp;
    // PATH names only an empty directory, so no xdg-open can be found. Open has to report that
    // itself by returning false, though the address is acceptable.
    EnvironmentOverride path("PATH", temp.Path());
    SpawnUrlOpener opener;
    EXPECT_FALSE(opener.Open("https://example.org/"));
}
