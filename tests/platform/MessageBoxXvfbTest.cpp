#include "platform/Win32Codes.h"
#include "platform/sdl/windows/SdlMessageBoxes.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Under a virtual X server a message box is a window the user sees, with its
// text, and answers with the keys. The test runs this program again on a
// virtual X server of its own in a helper mode that shows the boxes, and
// plays the user itself; it is skipped where Xvfb is missing.

namespace {

using namespace Kolvi;

const char kHelperVariable[] = "KOLVI_BOX_XVFB_HELPER";

struct BoxCase {
    const char* mText;
    const char* mCaption;
    uint32_t mFlags;
    unsigned long mKey;
    int mAnswer;
};

// The cases the helper shows, one after the other; each box has its own
// title.
const BoxCase kCases[] = {
    { "Demo file not found: kolviapp.dmo", "FATAL ERROR", MB_OK | MB_ICONERROR, XK_Return, IDOK },
    { "Would you like to keep Hardware Acceleration switched on?", "Keep it", MB_YESNO | MB_ICONQUESTION,
        XK_Escape, IDNO },
    { "Would you like to keep Hardware Acceleration switched on?", "Keep it too", MB_YESNO | MB_DEFBUTTON2,
        XK_Return, IDNO },
    { "Would you like to keep Hardware Acceleration switched on?", "Keep it then", MB_YESNO, XK_Return, IDYES },
};

// Shows every box and checks the answers. No other thread of this process
// talks to the X server: SDL's box may fork, which must not happen while
// another thread holds the X library's locks.
int RunHelper()
{
    int code = 0;
    SdlMessageBoxes boxes;
    for (const BoxCase& c : kCases) {
        const int answer = boxes.Show(c.mText, c.mCaption, c.mFlags, nullptr);
        if (answer != c.mAnswer) {
            std::fprintf(stderr, "%s: answer %d, not %d\n", c.mCaption, answer, c.mAnswer);
            code = 1;
        }
    }
    return code;
}

// Runs before the tests: the helper mode never reaches them.
const KolviTest::HelperMode gHelperMode(kHelperVariable, RunHelper);

// How long a box may take to show and to go once answered: a box shows in
// a second or two, in some 5 s under a sanitizer on a busy machine; only a
// box that never shows comes near the bound.
constexpr auto kBoxWait = std::chrono::seconds(60);

// Plays the user from the test's own process: finds the box by its title
// once it is drawn, checks it and presses the key, until the box has gone.
// The box may be SDL's own (where the X server has the fonts it wants) or
// the program's, and SDL's may come and go under the same title before the
// program's shows; either does, with its text on it. Empty when the box was
// right and answered.
std::string AnswerBox(KolviTest::XProbe& probe, KolviTest::HelperRun& helper, const BoxCase& c)
{
    std::string problem = "no window titled \"" + std::string(c.mCaption) + "\"";
    unsigned long keyed = 0;
    int sinceKey = 0;
    const auto end = std::chrono::steady_clock::now() + kBoxWait;
    while (std::chrono::steady_clock::now() < end) {
        const unsigned long window = probe.FindWindow(c.mCaption);
        if (window == 0 && keyed != 0)
            return {};
        int code = 0;
        if (window == 0 && helper.HasEnded(code))
            return problem + "; the helper ended with " + std::to_string(code);
        if (window != 0) {
            const std::string seen = KolviTest::CheckTextWindowDrawn(probe, window, 200, 60, 100);
            // Once a key went to a box that was right, later looks (at a
            // box going away) do not count.
            if (keyed == 0)
                problem = seen;
            // A key sent before the box listened is sent again.
            if (seen.empty() && (window != keyed || ++sinceKey > 100)) {
                probe.SendKey(window, c.mKey);
                keyed = window;
                sinceKey = 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return problem + (keyed != 0 ? "; the box stayed after its key" : "; no answer");
}

} // namespace

TEST(MessageBoxXvfb, TheBoxIsAWindowWithItsTextAndKeysAnswerIt)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    KolviTest::XProbe probe(server.GetDisplay());
    ASSERT_TRUE(probe.IsOpen());
    KolviTest::HelperRun helper(kHelperVariable, server.GetDisplay());
    ASSERT_TRUE(helper.IsStarted());
    for (const BoxCase& c : kCases) {
        const std::string problem = AnswerBox(probe, helper, c);
        EXPECT_EQ(problem, "") << c.mCaption;
        if (!problem.empty())
            return;
    }
    EXPECT_EQ(helper.Wait(), 0);
}
