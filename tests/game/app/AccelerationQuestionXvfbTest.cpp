#include "ProgramBoxes.h"
#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "support/ProcessList.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"
#include "support/x11/XUser.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <set>
#include <string>

// The real program asks at its end whether to keep hardware acceleration
// (the player's profile switched it on, on a server without a GPU, where it
// is not recommended), in SDL's own box (in a process SDL forks: the server
// has the fonts it asks for) or in the program's own window (built-in fonts
// alone); each case says which it met. A termination request while the
// question is up ends the program as one does in play, with status 0, and
// answers nothing: settings.ini holds no answer, the player's acceleration
// stays on, and the next end asks again, as after a kill. The box's window
// closed is the player's No, given in that one box. Skipped where Xvfb is
// missing.

namespace {

using KolviTest::BoxProgram;
using KolviTest::ProgramRun;

// Bounds that only tell a hang from a slow machine (the main menu shows
// after some 10 s, several times later under a sanitizer).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kQuestionMenuSeconds = 90;
#else
constexpr int kQuestionMenuSeconds = 45;
#endif
constexpr int kQuestionStepSeconds = 20;

const char kAccelerationBoxTitle[] = " Hardware Acceleration Confirmation";

struct QuestionCase {
    const char* mName;
    // The server has fonts for SDL's own box, which it shows in a forked
    // process.
    bool mForked;
    // The request to end that comes while the question is up; 0: the box's
    // window is closed instead.
    int mSignal;
};

void PrintTo(const QuestionCase& c, std::ostream* out)
{
    *out << c.mName;
}

const QuestionCase kQuestionCases[] = {
    { "SdlsBoxTerminated", true, SIGTERM },
    { "SdlsBoxHungUp", true, SIGHUP },
    { "ProgramsBoxInterrupted", false, SIGINT },
    { "SdlsBoxClosed", true, 0 },
    { "ProgramsBoxClosed", false, 0 },
};

// Waits for the game's window and its main loop (which takes the requests
// to end from then on), then closes the window: the end asks the question.
// The box, or 0 when it does not show.
unsigned long AskAtTheEnd(KolviTest::XProbe& probe, KolviTest::XUser& user, ProgramRun& run)
{
    unsigned long window = 0;
    KolviTest::WaitFor(kQuestionMenuSeconds, [&]() {
        window = probe.FindWindow(KolviTest::GameWindowTitle());
        return (window != 0 && KolviTest::CatchesSignal(run.Pid(), SIGTERM)) || !run.Running();
    });
    if (window == 0 || !run.Running())
        return 0;
    user.AskToClose(window);
    unsigned long box = 0;
    KolviTest::WaitFor(kQuestionStepSeconds, [&]() {
        box = probe.FindWindow(kAccelerationBoxTitle);
        return box != 0 || !run.Running();
    });
    return box;
}

class AccelerationQuestion : public ::testing::TestWithParam<QuestionCase> { };

} // namespace

TEST_P(AccelerationQuestion, ATerminationAnswersNothingAndTheBoxsCloseIsItsNo)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    const QuestionCase& c = GetParam();
    KolviTest::TempDir fonts;
    const std::unique_ptr<KolviTest::XvfbServer> server = KolviTest::BoxServer(c.mForked, fonts);
    ASSERT_TRUE(server->IsRunning());
    KolviTest::XProbe probe(server->GetDisplay());
    ASSERT_TRUE(probe.IsOpen());
    KolviTest::XUser user(server->GetDisplay());
    ASSERT_TRUE(user.IsOpen());
    const BoxProgram program(true);

    std::unique_ptr<ProgramRun> run = program.Start(server->GetDisplay(), "first.txt");
    ASSERT_TRUE(run->Started());
    const KolviTest::GroupEnd firstEnd { run->Pid() };
    const auto said = [&run]() { return "\nthe program said:\n" + run->Stderr(); };
    const unsigned long box = AskAtTheEnd(probe, user, *run);
    ASSERT_NE(box, 0u) << "the question does not show" << said();
    ASSERT_EQ(KolviTest::IsBoxForked(*run), c.mForked);

    // Every box that asks the question again, each closed as the first was.
    std::set<unsigned long> again;
    if (c.mSignal != 0) {
        ASSERT_TRUE(run->Signal(c.mSignal));
    } else {
        user.AskToClose(box);
        KolviTest::WaitFor(kQuestionStepSeconds, [&]() {
            const unsigned long shown = probe.FindWindow(kAccelerationBoxTitle);
            if (shown != 0 && shown != box && again.insert(shown).second)
                user.AskToClose(shown);
            return !run->Running();
        });
    }
    EXPECT_EQ(run->Wait(kQuestionStepSeconds), 0) << said();
    EXPECT_TRUE(again.empty()) << "the question was asked again in " << again.size() << " more boxes";
    EXPECT_TRUE(KolviTest::LiveProcessesOfGroup(run->Pid()).empty()) << said();
    EXPECT_FALSE(program.HasCrashReport());

    // The end's writes before the question are there; the question's answer
    // is stored only where the player gave it: a No stores no "Is3D" and
    // switches the player's acceleration off.
    const std::string settings = program.Settings();
    EXPECT_NE(settings.find("InProgress=dword:0\n"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("Is3D="), std::string::npos) << settings;
    EXPECT_EQ(program.ProfileAcceleration(), c.mSignal != 0 ? 1 : 0);
    if (c.mSignal == 0)
        return;

    // Not answered: the next start's end asks again.
    std::unique_ptr<ProgramRun> next = program.Start(server->GetDisplay(), "next.txt");
    ASSERT_TRUE(next->Started());
    const KolviTest::GroupEnd nextEnd { next->Pid() };
    EXPECT_NE(AskAtTheEnd(probe, user, *next), 0u) << "the next end does not ask; it said:\n" << next->Stderr();
}

INSTANTIATE_TEST_SUITE_P(Ends, AccelerationQuestion, ::testing::ValuesIn(kQuestionCases),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.mName); });
