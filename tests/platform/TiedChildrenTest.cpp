#include "ChildProcess.h"
#include "EnvironmentOverride.h"

#include "platform/posix/PosixSingleInstance.h"
#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>

// A child that a library call forks (as SDL forks its X11 message box)
// while the program holds its single-instance lock and has its termination
// handlers: it must take neither with it, and it must go when the program
// is killed outright, so that the next start is not kept out.

using namespace Kolvi;

namespace {

// Ended, or a zombie nobody reaped yet.
bool HasEnded(int pid)
{
    const std::string stat = KolviTest::ProcFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 4, ") Z ") == 0;
}

} // namespace

TEST(TiedChildren, AForkedChildHoldsNoLockNorHandlerAndGoesWithAKilledProgram)
{
    KolviTest::TempDir temp;
    const KolviTest::EnvironmentOverride runtime("XDG_RUNTIME_DIR", temp.Path());
    const std::string name = "Vorns Tied " + std::to_string(getpid());

    // The helper is killed outright once its child has reported.
    EXPECT_EQ(KolviTest::RunChildHelper("tied-child", { name, temp.Path() }), -1);
    const std::string pidText = KolviTest::ReadFileBytes(temp.File("pid"));
    ASSERT_FALSE(pidText.empty()) << "the helper did not fork its child";
    const int child = std::stoi(pidText);
    const bool ended = KolviTest::WaitFor(10, [&]() { return HasEnded(child); });
    if (!ended)
        kill(child, SIGKILL);
    EXPECT_TRUE(ended) << "the child outlived the killed program";
    EXPECT_EQ(KolviTest::ReadFileBytes(temp.File("child")), "lock 0 handlers 0\n");

    PosixSingleInstance instances;
    EXPECT_EQ(instances.Claim(name, nullptr).mOutcome, CLAIM_OWNED);
}
