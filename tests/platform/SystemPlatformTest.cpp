/*
 * Checks what the system and headless platforms hand out, and how one platform is installed for
 * the whole process. A test either builds a private platform with CreateSystemPlatform or goes
 * through the installed pointer, which is shared state: the tests that change it in this process
 * save the old pointer first and put it back last. Calls that must end the process run as death
 * tests, so whatever they install or clear stays in the child.
 */
#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/posix/PosixAtomicFileOps.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/SocketPosix.h"
#include "platform/system/SystemPlatform.h"
#include "platform/system/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

using namespace Kolvi;

TEST(SystemPlatform, RunsHeadlessUnderTheDummyDriver)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    WindowSystem& windows = platform->GetWindows();
    // Video starting is the "display can be used" fact; sound is always there.
    ASSERT_TRUE(windows.StartVideo());
    EXPECT_TRUE(platform->GetProcess().HasSoundLibrary());
    // The program's own version is the build's; other files carry none.
    EXPECT_EQ(platform->GetProcess().ReadFileVersion(platform->GetProcess().ProgramPath()), KOLVI_PROJECT_VERSION);
    EXPECT_NE(std::string(KOLVI_PROJECT_VERSION), "");
    // An existing file without a version and an empty path both give an empty string, not an
    // error. The check above that the build's version is not empty keeps the two results apart.
    EXPECT_EQ(platform->GetProcess().ReadFileVersion("/bin/sh"), "");
    EXPECT_EQ(platform->GetProcess().ReadFileVersion(""), "");

    // Declaration order matters at the end of the test: main goes first, then hidden, then the
    // platform whose window system made them.
    std::unique_ptr<Window> hidden
        = windows.CreateWindow({ WINDOW_KIND_MESSAGE_ONLY, "Vorns", 0, 0, 0, 0, false });
    std::unique_ptr<Window> main
        = windows.CreateWindow({ WINDOW_KIND_FRAMED, "Vorns", 64, 64, 800, 600, false });
    ASSERT_NE(main, nullptr);
    main->SetUserData(platform.get());
    EXPECT_EQ(main->GetUserData(), platform.get());
    main->Show(SHOW_NORMAL);
    Message message;
    int pumped = 0;
    // The bound ends the loop even if messages keep coming; the count itself is not checked.
    while (windows.PeekMessage(message) && pumped < 1000)
        ++pumped;

    ::testing::internal::CaptureStderr();
    // Nobody is there to press a button, so the box has to return by itself with IDOK. What it
    // writes to stderr meanwhile is captured and dropped.
    EXPECT_EQ(platform->GetMessageBoxes().Show("text", "caption", MB_OK, main.get()), IDOK);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(platform->GetClipboard().SetText("x"));
}

TEST(SystemPlatform, InstallSystemPlatformInstallsOneBackEndForTheProcess)
{
    Platform* before = GetInstalledPlatform();
    Platform& platform = InstallSystemPlatform();
    EXPECT_EQ(GetInstalledPlatform(), &platform);
    // A second call must return the same object; a new back end would leave references taken
    // earlier pointing at another platform than the installed one.
    EXPECT_EQ(&InstallSystemPlatform(), &platform);
    InstallPlatform(before);
}

TEST(SystemPlatformDeathTest, GetPlatformCreatesNoBackEndButSaysNoneIsInstalled)
{
    // The threadsafe style runs the test program afresh for the child instead of only forking, so
    // threads of this process cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            InstallPlatform(nullptr);
            GetPlatform();
        },
        "GetPlatform: no platform is installed");
}

TEST(SystemPlatform, FilesAtomicReplacesAndSocketsAreThePosixBackEnds)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    EXPECT_NE(dynamic_cast<PosixFiles*>(&platform->GetFiles()), nullptr);
    // Comparing addresses proves it is the very same object, where the cast above proves only the
    // type.
    EXPECT_EQ(&platform->GetAtomicFileOps(), &SystemAtomicFileOps());
    EXPECT_EQ(&platform->GetSockets(), &GetSystemSockets());
}

TEST(HeadlessPlatform, InstallsThePosixFilesOnceForTheProcess)
{
    Platform* before = GetInstalledPlatform();
    Platform& platform = InstallHeadlessPlatform();
    EXPECT_EQ(GetInstalledPlatform(), &platform);
    EXPECT_EQ(&InstallHeadlessPlatform(), &platform);
    EXPECT_NE(dynamic_cast<PosixFiles*>(&GetFiles()), nullptr);
    EXPECT_EQ(&GetAtomicFileOps(), &SystemAtomicFileOps());
    EXPECT_EQ(&platform.GetSockets(), &GetSystemSockets());
    EXPECT_FALSE(platform.GetProcess().ProgramPath().empty());
    InstallPlatform(before);
}

TEST(HeadlessPlatformDeathTest, AnAxisItLacksIsNamedNotDereferenced)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each EXPECT_DEATH has a child of its own, so the headless platform is installed anew for
    // each and never in this process.
    EXPECT_DEATH(InstallHeadlessPlatform().GetWindows(), "the installed platform has no window system");
    EXPECT_DEATH(InstallHeadlessPlatform().GetMessageBoxes(), "the installed platform has no message boxes");
    EXPECT_DEATH(InstallHeadlessPlatform().GetAudio(), "the installed platform has no sound device");
}

TEST(AtomicFileDeathTest, WithoutAPlatformOrSetOperationsSaysNoneIsInstalled)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both are cleared because operations set by hand would be returned without asking for a
    // platform. With neither, the call falls through to GetPlatform, whose message is expected.
    EXPECT_DEATH(
        {
            InstallPlatform(nullptr);
            SetAtomicFileOps(nullptr);
            GetAtomicFileOps();
        },
        "GetPlatform: no platform is installed");
}
