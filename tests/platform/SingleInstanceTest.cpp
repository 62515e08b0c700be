/*
 * Checks that one name can be claimed by one holder at a time, and that a second process which
 * finds it taken makes the first one's callback run. Claims live as a lock file and a socket in
 * the folder named by XDG_RUNTIME_DIR, which the fixture points at a temporary one. A claim lasts
 * as long as its guard.
 */
#include "ChildProcess.h"
#include "EnvironmentOverride.h"

#include "platform/Win32Codes.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/posix/PosixSingleInstance.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Kolvi;
using KolviTest::EnvironmentOverride;
using KolviTest::TempDir;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    TempDir mTemp;
    EnvironmentOverride mRuntime { "XDG_RUNTIME_DIR", mTemp.Path() };
    // The process id keeps test programs that run side by side from claiming the same name.
    std::string mName = "Vorns Test " + std::to_string(getpid()) + "Mutex";
    PosixSingleInstance mInstances;
};

} // namespace

TEST_F(SingleInstanceTest, SecondProcessNotifiesTheFirstWhichRestoresAndRaises)
{
    FakeWindowSystem windows;
    windows.mWaitBlocks = true;
    const uint32_t notify = windows.RegisterMessage("NotifyVorns");
    std::unique_ptr<Window> window
        = windows.CreateWindow({ WINDOW_KIND_FRAMED, "Vorns", 0, 0, 800, 600, true });
    window->Show(SHOW_MINIMIZE);

    // The callback uses windows by reference. The claim is declared later and so destroyed
    // earlier, which ends the callback before the windows go.
    InstanceClaim claim = mInstances.Claim(mName, [&]() { windows.PostToAllWindows(notify, 0, 0); });
    ASSERT_EQ(claim.mOutcome, CLAIM_OWNED);

    // The second copy finds the name taken, tells us, and ends with 0.
    EXPECT_EQ(KolviTest::RunChildHelper("second-instance", { mName }), 0);

    // The wait is bounded at 10 seconds, so a lost notice fails the check below instead of
    // blocking.
    windows.WaitMessage(10000);
    Message message;
    ASSERT_TRUE(windows.PeekMessage(message));
    EXPECT_EQ(message.mMessage, notify);
    EXPECT_EQ(message.mWindow, window->Id());
    EXPECT_EQ(message.mWParam, 0u);
    EXPECT_EQ(message.mLParam, 0);

    RestoreAndRaise(*window);
    EXPECT_FALSE(window->IsMinimized());
    auto* fake = static_cast<FakeWindow*>(window.get());
    EXPECT_EQ(fake->mRaiseCount, 1);
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainOnceTheGuardIsGone)
{
    InstanceClaim first = mInstances.Claim(mName, nullptr);
    ASSERT_EQ(first.mOutcome, CLAIM_OWNED);
    // The name counts as taken even for a second claim from the same process and the same object.
    EXPECT_EQ(mInstances.Claim(mName, nullptr).mOutcome, CLAIM_TAKEN);
    first.mGuard.reset();
    EXPECT_EQ(mInstances.Claim(mName, nullptr).mOutcome, CLAIM_OWNED);
}

TEST_F(SingleInstanceTest, FilesArePrivateAndAStaleSocketDoesNotStopTheStart)
{
    const std::string base = mTemp.Path() + "/" + PosixSingleInstance::FileBase(mName);
    // An ordinary file sits where the socket belongs. The claim has to replace it, since binding a
    // socket to an existing path fails.
    std::ofstream(base + ".sock") << "left by a crash";
    InstanceClaim claim = mInstances.Claim(mName, nullptr);
    ASSERT_EQ(claim.mOutcome, CLAIM_OWNED);
    struct stat lock { };
    struct stat socket { };
    ASSERT_EQ(stat((base + ".lock").c_str(), &lock), 0);
    ASSERT_EQ(lstat((base + ".sock").c_str(), &socket), 0);
    EXPECT_EQ(lock.st_mode & 0777, 0600u);
    EXPECT_EQ(socket.st_mode & 0777, 0600u);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
}

TEST_F(SingleInstanceTest, NamesBecomeSafeFileNames)
{
    // The space and both slashes become underscores while dots stay, so the result is one file
    // name and not a path.
    EXPECT_EQ(PosixSingleInstance::FileBase("Vorns Deluxe/../x"), "kolvi-Vorns_Deluxe_.._x");
}

TEST(SingleInstanceFolder, AFolderOthersMayEnterIsNotUsed)
{
    TempDir open;
    ASSERT_EQ(chmod(open.Path().c_str(), 0777), 0);
    EnvironmentOverride runtime("XDG_RUNTIME_DIR", open.Path());
    // The user's own folder under /tmp serves instead; the test leaves /tmp
    // as it found it.
    const std::string fallback = "/tmp/kolvi-runtime-" + std::to_string(geteuid());
    // Noted before RuntimeFolder can create the folder, so that only a folder made by this test is
    // removed. Its details are read before the removal.
    const bool there = access(fallback.c_str(), F_OK) == 0;
    const std::string folder = PosixSingleInstance::RuntimeFolder();
    struct stat info { };
    const bool made = lstat(folder.c_str(), &info) == 0;
    if (!there)
        rmdir(fallback.c_str());
    EXPECT_EQ(folder, fallback);
    ASSERT_TRUE(made);
    // No permission bit may be set for the group or for others.
    EXPECT_EQ(info.st_mode & 0077, 0u);
    EXPECT_EQ(info.st_uid, geteuid());
}
