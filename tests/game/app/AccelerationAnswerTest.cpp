#include "support/game/GameAppTestSupport.h"

#include "framework/display/D3DInterface.h"
#include "framework/widgets/Checkbox.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Profiles.h"
#include "game/screens/OptionsMenu.h"
#include "platform/Win32Codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The player's answer to the exit's questions about hardware acceleration
// holds for the next start: after a No the game starts without it and asks
// nothing more until the player ticks it again; after a Yes it starts with
// it, as today. A question withdrawn by a request to end the program is no
// answer: the next start is as before it, and its end asks again. Each run
// is the game started, played through its menus and left with Exit, on a
// card whose 3D works but is not recommended.

namespace {

using namespace Kolvi;
using namespace KolviTest;

const char kKeep[] = "Hardware Acceleration was switched on during this session.\r\n"
                     "If this resulted in slower performance, it should be switched off.\r\n"
                     "Would you like to keep Hardware Acceleration switched on?";
const char kNotWorking[]
    = "Hardware Acceleration may not have been working correctly during this session.\r\n"
      "If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
      "Would you like to keep Hardware Acceleration switched on?";

// One start of the game, up to its end.
struct ExitRun {
    bool m3DAtStart; // acceleration on, in the option, the profile and the display
    bool mTick; // the player ticks Acceleration in the options
    bool mRenderTargetRefused; // the run saw the 3D device refuse its target
    const char* mQuestion; // asked at the exit; null: nothing
    int mAnswer; // kWithdrawn: a request to end took the box down
    int mIs3DAfter; // the "Is3D" setting after the run; -1: none
};

constexpr int kWithdrawn = -1;

struct AnswerCase {
    const char* mName;
    std::vector<ExitRun> mRuns;
};

const ExitRun kTickedAndKept { false, true, false, kKeep, IDYES, 1 };

const AnswerCase kAnswerCases[] = {
    { "No to keeping it",
        { { false, true, false, kKeep, IDNO, -1 }, { false, false, false, nullptr, 0, -1 },
            kTickedAndKept } },
    { "Yes to keeping it", { kTickedAndKept, { true, false, false, nullptr, 0, 1 } } },
    { "No after it may not have worked",
        { kTickedAndKept, { true, false, true, kNotWorking, IDNO, 0 },
            { false, false, false, nullptr, 0, 0 } } },
    { "Withdrawn by a request to end",
        { { false, true, false, kKeep, kWithdrawn, -1 }, { true, false, false, kKeep, IDNO, -1 },
            { false, false, false, nullptr, 0, -1 } } },
    { "Yes after it may not have worked",
        { kTickedAndKept, { true, false, true, kNotWorking, IDYES, 1 },
            { true, false, false, nullptr, 0, 1 } } },
};

// The "Is3D" setting under the game's key: -1 when there is none, -2 when
// it is not 0 or 1.
int StoredIs3D(FakeSettingsStore& store)
{
    for (const auto& [key, values] : store.mValues) {
        if (values.count("InProgress") == 0)
            continue;
        const auto found = values.find("Is3D");
        if (found == values.end())
            return -1;
        for (const int flag : { 0, 1 })
            if (found->second == MakeDwordSetting(flag))
                return flag;
        return -2;
    }
    return -1;
}

// The run from its start to the end of the application object; the
// questions asked at its exit.
std::vector<std::string> PlayRun(GameAppFixture& f, const ExitRun& run)
{
    TestGameApp& app = f.StartLoaded();
    EXPECT_EQ(app.IsHardware3DOn(), run.m3DAtStart);
    EXPECT_EQ(gOptionAcceleration, run.m3DAtStart ? 1 : 0);
    if (!HasCurrentProfile())
        return { "no profile" };
    EXPECT_EQ(gCurrentProfile->mAcceleration, run.m3DAtStart ? 1 : 0);

    if (run.mTick) {
        auto* options = dynamic_cast<COptionsMenu*>(f.ShowStanding(SCREEN_OPTIONS));
        if (options == nullptr || options->mAccelerationBox == nullptr)
            return { "no options screen" };
        ClickWidget(app, *options->mAccelerationBox);
        EXPECT_TRUE(app.IsHardware3DOn());
    }
    gD3DSetRenderTargetFailed = run.mRenderTargetRefused;

    FakeMessageBoxes& boxes = f.Platform().GetFakeMessageBoxes();
    boxes.mShown.clear();
    if (run.mQuestion != nullptr && run.mAnswer == kWithdrawn)
        boxes.QueueOutcome(BoxOutcome::Withdrawn);
    else if (run.mQuestion != nullptr)
        boxes.QueueAnswer(run.mAnswer);
    if (!f.ExitThroughTheMenu())
        return { "no way to Exit" };
    f.Finish();
    gD3DSetRenderTargetFailed = false;

    std::vector<std::string> asked;
    for (const auto& box : boxes.mShown)
        asked.push_back(box.mText);
    return asked;
}

} // namespace

TEST(AccelerationAnswer, HoldsForTheNextStart)
{
    for (const AnswerCase& c : kAnswerCases) {
        SCOPED_TRACE(c.mName);
        CpuRendererGame game;
        GameAppFixture& f = game.f;

        for (size_t i = 0; i < c.mRuns.size(); ++i) {
            SCOPED_TRACE("run " + std::to_string(i + 1));
            const ExitRun& run = c.mRuns[i];
            const std::vector<std::string> expected = run.mQuestion != nullptr
                ? std::vector<std::string> { run.mQuestion }
                : std::vector<std::string> {};
            EXPECT_EQ(PlayRun(f, run), expected);
            if (HasFatalFailure())
                return;
            EXPECT_EQ(StoredIs3D(f.Platform().GetFakeSettings()), run.mIs3DAfter);
        }
    }
}
