/*
 * Runs the application once on a fake platform with a manual clock and writes its state as one
 * line of text per update, so that two runs can be compared as files. A script keyed to the update
 * count supplies the input, two widgets turn it into state, and the digest's parts read that state
 * through references. The widgets are added after Init and the digest is attached just before
 * Start; afterwards both are detached before the application is deleted.
 */
#include "ReplayHarness.h"

#include "framework/util/Random.h"
#include "framework/widgets/ControlTestSupport.h"
#include "framework/widgets/EditWidget.h"
#include "platform/fake/FakeInputScript.h"

#include <thread>

using namespace Kolvi;

namespace KolviTest {

DigestWriter::DigestWriter(const std::string& path)
    : mFile(std::fopen(path.c_str(), "w"))
{
}

DigestWriter::~DigestWriter()
{
    if (mFile != nullptr)
        std::fclose(mFile);
}

void DigestWriter::AddPart(const std::string& name, std::function<std::string()> part)
{
    mParts.emplace_back(name, std::move(part));
}

// The parts appear in the order they were added, so two runs compare equal only if they add the
// same ones in the same order. A line begins like "57 random=...
// widgets=10,10,100,30v;10,60,200,20v".
void DigestWriter::WriteLine(int update)
{
    // A file that could not be opened leaves mFile null, and the run goes on without a digest.
    if (mFile == nullptr)
        return;
    std::string line = std::to_string(update);
    for (const auto& [name, part] : mParts)
        line += " " + name + "=" + part();
    std::fprintf(mFile, "%s\n", line.c_str());
}

namespace {

constexpr int kCounterKey = 0x71; // F2

// A button that draws a number from the game's generator when clicked.
class RandomButton : public Widget {
public:
    // Stays -1 until the first draw; a drawn number is 0 to 999, so the two cannot be confused.
    int mDrawn = -1;

    void MouseDown(int, int, int clickCount) override
    {
        if (clickCount > 0)
            mDrawn = Rand() % 1000;
    }
};

// An edit field that also counts a settings value up on F2.
class CounterEdit : public EditWidget {
public:
    using EditWidget::EditWidget;
    int mCounter = -1;
    KolviAppBase* mApp = nullptr;

    void KeyDown(int key) override
    {
        if (key != kCounterKey) {
            EditWidget::KeyDown(key);
            return;
        }
        // Reads the value and writes it back one higher, so each press builds on the last. With 5
        // stored, two presses give 6 and 7; with nothing stored, the first gives 101, which tells
        // the two cases apart in the digest.
        int value = 0;
        if (!mApp->ReadRegistryInt("Counter", value))
            value = 100;
        mCounter = value + 1;
        mApp->WriteRegistryInt("Counter", mCounter);
    }
};

class ReplayApp : public TestApp {
public:
    DigestWriter* mDigest = nullptr;

    void UpdateTick() override
    {
        // The tick comes first, so the line shows the state after the update.
        TestApp::UpdateTick();
        if (mDigest != nullptr)
            mDigest->WriteLine(mUpdateCount);
    }
};

std::string WidgetText(Widget* widget)
{
    return std::to_string(widget->mX) + "," + std::to_string(widget->mY) + ","
        + std::to_string(widget->mWidth) + "," + std::to_string(widget->mHeight)
        + (widget->mVisible ? "v" : "h");
}

// The recording's input: clicks, a double click, the wheel, typing and a
// paste, the settings value, focus lost and won, a minimise, then the close.
void WriteScript(FakeInputScript& script)
{
    // The first argument is the update at which the input is due. Clicks near (30, 20) land on the
    // button and the one at (60, 65) on the edit field, which gives it the focus for the typing.
    script.Move(3, 40, 40);
    script.Move(4, 300, 250);
    script.Move(5, 310, 245);
    script.Click(20, 30, 20);
    script.Click(34, 31, 22);
    script.DoubleClick(35, 32, 22);
    script.Wheel(40, 32, 22, -240);
    script.Click(50, 60, 65);
    script.Type(52, "Hello");
    script.KeyDown(60, static_cast<int>(VK_CONTROL));
    script.KeyDown(60, 'V');
    script.Char(60, 0x16);
    script.KeyUp(60, 'V');
    script.KeyUp(60, static_cast<int>(VK_CONTROL));
    script.KeyDown(70, kCounterKey);
    script.KeyUp(70, kCounterKey);
    script.Activate(80, false);
    script.Activate(95, true);
    script.Minimize(100, true);
    script.Minimize(120, false);
    script.Click(130, 35, 25, true);
    // Forty moves, one per update from 140 to 179, going from (100, 200) to (217, 122).
    for (int i = 0; i < 40; ++i)
        script.Move(140 + i, 100 + 3 * i, 200 - 2 * i);
    script.Move(181, -20, -10);
    script.Click(190, 40, 20);
    // The second press reads back what the first one wrote.
    script.KeyDown(200, kCounterKey);
    script.KeyUp(200, kCounterKey);
    script.Close(260);
}

} // namespace

int RunReplayChild(const ReplayRun& run)
{
    ScopedFakePlatform platform(5000);
    FakeClock& clock = platform->GetFakeClock();
    // The manual clock moves on by every sleep; the loading thread is given
    // a moment of real time now and then.
    clock.SetSleepHandler([&clock](uint32_t ms) {
        clock.Advance(ms);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    });
    platform->GetFakeProcess().mCommandLine = "replay " + run.mArguments;
    if (!run.mClipboard.empty()) {
        platform->GetFakeClipboard().mText = run.mClipboard;
        platform->GetFakeClipboard().mHasText = true;
    }
    if (run.mStoreCounter)
        platform->GetFakeSettings().mValues["ReplayTest"]["Counter"] = MakeDwordSetting(5);

    DigestWriter digest(run.mDigestPath);
    auto* app = new ReplayApp();
    app->mWriteDemoAtExit = true;
    app->mRegistryKey = "ReplayTest";
    app->mProductVersion = "replay 1";
    const uint32_t loadedAt = clock.Now() + static_cast<uint32_t>(run.mLoadingMs);
    app->mLoadingBody = [&clock, loadedAt]() {
        // The signed difference holds when the 32-bit clock wraps: at 0xFFFFFFF0 with loadedAt
        // 0x10 it is -32, so the wait goes on. The clock moves only as the sleep handler advances
        // it, hence the short real sleeps here.
        while (static_cast<int32_t>(clock.Now() - loadedAt) < 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    };

    // The count and the window are asked for through functions because the window does not exist
    // until Init; until then the id is 0.
    FakeInputScript script(
        platform->GetFakeWindows(), [app]() { return app->mUpdateCount.load(); },
        [app]() { return app->mHWnd ? app->mHWnd->Id() : 0; });
    if (run.mScripted)
        WriteScript(script);
    if (run.mTypeZero)
        script.Char(0, '0');

    int gameCursorX = 0;
    int gameCursorY = 0;
    app->mOnGameCursorPos = [&](int x, int y) {
        gameCursorX = x;
        gameCursorY = y;
    };

    app->Init();
    RandomButton button;
    button.Resize(10, 10, 100, 30);
    ListenerLog listener;
    FixedFont font;
    CounterEdit edit(7, &listener);
    edit.mApp = app;
    edit.SetFont(&font, nullptr);
    edit.Resize(10, 60, 200, 20);
    WidgetManager* manager = app->mWidgetManager;
    manager->AddWidget(&button);
    manager->AddWidget(&edit);

    MersenneTwister peek;
    // Draws from a copy, so that looking at the next number does not use it up and change the run
    // being watched.
    digest.AddPart("random", [&peek]() {
        peek = gRandom;
        return std::to_string(peek.Next());
    });
    digest.AddPart("widgets", [&]() { return WidgetText(&button) + ";" + WidgetText(&edit); });
    digest.AddPart("drawn", [&]() { return std::to_string(button.mDrawn); });
    digest.AddPart("counter", [&]() { return std::to_string(edit.mCounter); });
    digest.AddPart("focus", [&]() {
        return std::string(manager->mFocusWidget == &edit ? "edit" : manager->mFocusWidget == &button ? "button" : "none");
    });
    digest.AddPart("mouse", [&]() {
        return std::to_string(manager->mLastMouseX) + "," + std::to_string(manager->mLastMouseY) + "/"
            + std::to_string(gameCursorX) + "," + std::to_string(gameCursorY);
    });
    digest.AddPart("edit", [&]() { return "'" + edit.mString + "'"; });
    // One letter per flag, upper case when set: "LAmI" is loaded, active, not minimised, mouse
    // inside.
    digest.AddPart("app", [&]() {
        return std::string(app->mLoaded ? "L" : "l") + (app->mActive ? "A" : "a") + (app->mMinimized ? "M" : "m")
            + (app->mMouseIn ? "I" : "i");
    });
    app->mDigest = &digest;

    app->Start();
    app->mDigest = nullptr;
    // The widgets are locals, so the manager must drop them before the application is deleted.
    manager->RemoveWidget(&button);
    manager->RemoveWidget(&edit);
    delete app;
    return 0;
}

} // namespace KolviTest
