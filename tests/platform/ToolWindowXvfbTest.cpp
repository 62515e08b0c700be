#include "platform/sdl/windows/SdlToolWindows.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// Under a virtual X server a tool window is a window the user sees, drawn
// with its controls, and answered with the keys. As with the message boxes,
// a helper run of this program shows the windows and the test plays the user.

namespace {

using namespace Kolvi;

const char kToolHelperVariable[] = "KOLVI_TOOL_XVFB_HELPER";

ToolWindowDesc MarkerList()
{
    ToolWindowDesc desc;
    desc.mTitle = "Marker List";
    desc.mWidth = 200;
    desc.mHeight = 200;
    ToolControl list = MakeToolControl(TOOL_CONTROL_LIST, 100, 5, 5, 190, 195);
    list.mItems = { "0:05 start", "0:42 first stage", "1:30 boss" };
    desc.mControls.push_back(list);
    return desc;
}

ToolWindowDesc JumpTo(const char* title)
{
    ToolWindowDesc desc;
    desc.mTitle = title;
    desc.mWidth = 200;
    desc.mHeight = 50;
    ToolControl edit = MakeToolControl(TOOL_CONTROL_EDIT, 101, 5, 5, 190, 15);
    edit.mText = "1:30";
    desc.mControls.push_back(edit);
    ToolControl ok = MakeToolControl(TOOL_CONTROL_BUTTON, 1, 30, 25, 60, 15);
    ok.mText = "Ok";
    ok.mDefault = true;
    desc.mControls.push_back(ok);
    ToolControl cancel = MakeToolControl(TOOL_CONTROL_BUTTON, 2, 100, 25, 60, 15);
    cancel.mText = "Cancel";
    cancel.mCancel = true;
    desc.mControls.push_back(cancel);
    return desc;
}

struct ToolCase {
    ToolWindowDesc mDesc;
    std::vector<unsigned long> mKeys;
    int mCommand;
    int mSelected;
    const char* mText;
};

std::vector<ToolCase> Cases()
{
    return {
        { MarkerList(), { XK_Down, XK_Down, XK_Return }, kToolListChosen, 1, "" },
        { JumpTo("Jump To Time"), { XK_Return }, 1, -1, "1:30" },
        { JumpTo("Jump Again"), { XK_Escape }, 2, -1, "1:30" },
    };
}

int RunToolHelper()
{
    int code = 0;
    SdlToolWindows windows;
    for (const ToolCase& c : Cases()) {
        const ToolWindowAnswer answer = windows.Run(c.mDesc, nullptr);
        if (answer.mCommand != c.mCommand || answer.mSelected != c.mSelected || answer.mText != c.mText) {
            std::fprintf(stderr, "%s: answer %d, %d, \"%s\"\n", c.mDesc.mTitle.c_str(), answer.mCommand,
                answer.mSelected, answer.mText.c_str());
            code = 1;
        }
    }
    return code;
}

const KolviTest::HelperMode gToolHelperMode(kToolHelperVariable, RunToolHelper);

// How long a window may take to show, and to go once answered: a second or
// two, some 5 s under a sanitizer on a busy machine. Only a window that never
// comes meets the bound.
constexpr auto kWindowWait = std::chrono::seconds(60);
// A window manager that is still starting can drop a window's map request:
// the window is never shown, and SDL waits for it to be mapped without end.
// The test asks again for a window left unmapped this long: the manager,
// running by then, maps it.
constexpr auto kUnmappedWait = std::chrono::seconds(2);

// Finds the window once drawn, checks it and sends its keys, one at a time,
// until it has gone. Empty when the window was right and answered.
std::string Answer(KolviTest::XProbe& probe, KolviTest::HelperRun& helper, const ToolCase& c)
{
    using Clock = std::chrono::steady_clock;
    const std::string& title = c.mDesc.mTitle;
    std::string problem = "no window titled \"" + title + "\"";
    size_t sent = 0;
    auto unmappedSince = Clock::time_point::max();
    const auto end = Clock::now() + kWindowWait;
    while (Clock::now() < end) {
        const unsigned long window = probe.FindWindow(title);
        if (window == 0 && sent == c.mKeys.size())
            return {};
        int code = 0;
        if (window == 0 && helper.HasEnded(code))
            return problem + "; the helper ended with " + std::to_string(code);
        if (window == 0 && sent == 0) {
            const unsigned long unmapped = probe.FindUnmappedWindow(title);
            if (unmapped == 0) {
                unmappedSince = Clock::time_point::max();
            } else if (unmappedSince == Clock::time_point::max()) {
                unmappedSince = Clock::now();
            } else if (Clock::now() - unmappedSince > kUnmappedWait) {
                probe.MapWindow(unmapped);
                unmappedSince = Clock::time_point::max();
                problem = "the window titled \"" + title + "\" was made but not mapped";
            }
        }
        if (window != 0 && sent < c.mKeys.size()) {
            if (sent == 0)
                problem = KolviTest::CheckPlainWindowDrawn(probe, window, 0, 0, 30);
            if (problem.empty())
                probe.SendKey(window, c.mKeys[sent++]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (sent == c.mKeys.size())
        return "the window titled \"" + title + "\" stayed after its keys";
    return problem + "; no answer";
}

// The helper's exit status once it ends by itself; -1 when it is still
// running after the bound (it is stopped with its group when the run goes).
int WaitForEnd(KolviTest::HelperRun& helper)
{
    const auto end = std::chrono::steady_clock::now() + kWindowWait;
    int code = -1;
    while (!helper.HasEnded(code)) {
        if (std::chrono::steady_clock::now() > end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return code;
}

} // namespace

TEST(ToolWindowXvfb, TheWindowsAreDrawnAndKeysAnswerThem)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    KolviTest::XProbe probe(server.GetDisplay());
    ASSERT_TRUE(probe.IsOpen());
    KolviTest::HelperRun helper(kToolHelperVariable, server.GetDisplay());
    ASSERT_TRUE(helper.IsStarted());
    for (const ToolCase& c : Cases()) {
        const std::string problem = Answer(probe, helper, c);
        EXPECT_EQ(problem, "") << c.mDesc.mTitle;
        if (!problem.empty())
            return;
    }
    EXPECT_EQ(WaitForEnd(helper), 0);
}
