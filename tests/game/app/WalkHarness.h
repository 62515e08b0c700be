#pragma once

#include "support/game/GameAppTestSupport.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kolvi {
class Widget;
}

namespace KolviTest {

class Walk;

// Music that knows what plays: a fade-in starts a song, a stop or a fade-out
// that stops ends it. The calls are recorded as the test music records them.
class WalkMusic : public RecordingMusic {
public:
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void StopMusic(int songId) override;
    bool IsPlaying(int songId) override;

private:
    std::mutex mSongsMutex;
    std::set<int> mSongs;
};

// The game's application for a walk: the test application with that music,
// drawing only when the walk asks for a frame.
class WalkApp : public TestGameApp {
public:
    explicit WalkApp(Walk& walk);
    bool Draw() override;

private:
    Walk& mWalk;
};

// A walk step that could not be taken: the script ends there.
struct WalkFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the program's entry function on the fake platform, in a program
// folder, with a script on a thread of its own that takes turns with the
// main loop: between two updates the main loop stops, the script looks at
// the game and gives input the way the platform delivers it, then lets the
// game run until what it waits for holds. The script never runs while the
// game does.
class Walk {
public:
    struct Options {
        std::string mFolder; // the program folder: data, player files
        int mDrawEvery = 9; // updates between frames drawn (besides a new view)
        uint32_t mClockStart = 1000; // the manual clock's start: the random seed
        int mLoadingGate = 250; // the update that waits for the loading thread
    };

    explicit Walk(const Options& options);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // The program from start to exit with the script beside it; the entry
    // function's status.
    int Run(const std::function<void(Walk&)>& script);

    // --- the script's side (its own thread, while the game waits) ---
    // Lets n updates run.
    void Step(int n = 1);
    // Lets updates run until holds() is true; more than limit updates fail
    // the walk.
    void RunUntil(const std::string& what, const std::function<bool()>& holds, int limit);
    // Runs until this is the view (Screen() and dialogs, see View()).
    void RunUntilView(const std::string& view, int limit);
    // Moves onto the control of that id in front (the open dialog's, else
    // the screen in view's), presses and releases the left button on it.
    void Click(int id);
    // The control of that id in front; fails when there is none.
    Kolvi::Widget& Control(int id);
    void Move(int x, int y);
    void Press(int x, int y);
    void Release(int x, int y);
    // A move with the left button held.
    void DragTo(int x, int y);
    // Each character as its key down, the character and the key up.
    void Type(const std::string& text);
    void Return();
    void Escape();
    // Fails the walk (the script ends) unless ok.
    void Require(bool ok, const std::string& what);
    // A checked fact the parent test reads: "name value".
    void Fact(const std::string& name, const std::string& value);

    WalkApp& App() { return *mApp; }
    Kolvi::FakePlatform& Platform() { return mPlatform.Get(); }
    int Update() const;
    // The screens in view (slide stopped at 0), joined by "+", "-" for none.
    std::string Screen();
    // The open dialogs, oldest first, joined by "+"; empty for none.
    std::string Dialogs();
    // Screen(), then the dialogs in brackets when there are any.
    std::string View();

    // --- read after Run ---
    // One "update view" line per change of view.
    const std::vector<std::string>& Sequence() const { return mSequence; }
    const std::vector<std::string>& Facts() const { return mFacts; }
    const std::vector<std::string>& Failures() const { return mFailures; }
    // Views in the sequence that no drawn frame showed.
    std::vector<std::string> UndrawnViews() const;

    // --- the game's side ---
    // Whether the frame about to be drawn should be; called by WalkApp.
    bool DrawDue();
    void FrameDrawn();

private:
    void PumpHook();
    void ScriptThread(const std::function<void(Walk&)>& script);
    void Fail(const std::string& what);
    void Post(uint32_t message, uint64_t wParam, int64_t lParam);
    // Lets the game run until holds() (evaluated after every update on the
    // game's thread) or for the given number of updates; whether it held.
    bool Wait(const std::function<bool()>& holds, int updates);

    Options mOptions;
    Kolvi::ScopedFakePlatform mPlatform;
    WalkApp* mApp = nullptr; // owned by the entry function's run
    int mHook = 0;

    std::mutex mTurnMutex;
    std::condition_variable mTurnChanged;
    bool mScriptTurn = false;
    bool mGameEnded = false;
    bool mScriptEnded = false;
    int mLastHanded = -1;
    int mScriptEndUpdate = -1;
    // The script's wait: updates still allowed, the condition, whether it held.
    int mWaitLeft = 0;
    std::function<bool()> mWaitHolds;
    bool mWaitHeld = false;

    std::vector<std::string> mSequence;
    std::string mLastView;
    std::string mDrawnView; // the view of the last frame drawn
    int mLastDrawUpdate = -1;
    std::set<std::string> mDrawnViews;
    std::vector<std::string> mFacts;
    std::vector<std::string> mFailures;
    bool mShutdownAsked = false;
};

// Appends item to a list of items that separator parts.
void AppendItem(std::string& list, const std::string& item, const char* separator);

// The name of a screen id as the walk prints it.
std::string WalkScreenName(int screenId);

} // namespace KolviTest
