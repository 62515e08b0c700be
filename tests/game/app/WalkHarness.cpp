/*
 * Runs the game's real entry function on a fake platform while a script on a second thread plays
 * it. The message pump calls back into the walk, which once per update notes the current view,
 * counts down the script's wait and, when that is over, hands the turn to the script and blocks.
 * The script then reads the game's state, queues window messages and gives the turn back by
 * waiting. One mutex, condition variable and turn flag keep the two threads from running at once,
 * so much of the shared state is touched without a lock. Drawing is thinned out, but a new view
 * makes a frame due.
 */
#include "WalkHarness.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/RunGame.h"
#include "game/foundation/GameGlobals.h"
#include "game/screens/DialogLoading.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/HelpMenu.h"
#include "game/screens/MenuCredits.h"
#include "game/screens/MenuStage.h"
#include "platform/Message.h"
#include "platform/Win32Codes.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>
#include <typeinfo>

namespace KolviTest {

using namespace Kolvi;

namespace {

// The longest the main loop waits at the loading gate, in real time; only a
// loading thread that hangs gets near it.
constexpr auto kLoadingWait = std::chrono::seconds(300);
// Updates the program may run after the script's last step before it must
// have ended.
constexpr int kExitLimit = 500;

// The casts are needed because the id is read from each control class, not from Widget. Other
// kinds of widget give -1, so -1 is no usable id to look up.
int ControlId(Widget* widget)
{
    if (auto* button = dynamic_cast<ButtonWidget*>(widget))
        return button->mId;
    if (auto* box = dynamic_cast<Checkbox*>(widget))
        return box->mId;
    if (auto* slider = dynamic_cast<Slider*>(widget))
        return slider->mId;
    if (auto* list = dynamic_cast<ListWidget*>(widget))
        return list->mId;
    if (auto* edit = dynamic_cast<EditWidget*>(widget))
        return edit->mId;
    return -1;
}

// Touching edges count as inside: in a width of 640 from 0, a widget at 600 that is 40 wide fits
// (640 <= 640), one 41 wide does not.
bool Inside(const Widget& w, int x, int y, int width, int height)
{
    return w.mX >= x && w.mY >= y && w.mX + w.mWidth <= x + width && w.mY + w.mHeight <= y + height;
}

// The first cast that succeeds gives the name, so a class derived from another in this chain would
// have to be tested before its base. An unlisted dialog with id 7 becomes "dialog7".
std::string DialogName(Dialog* dialog)
{
    if (dynamic_cast<CDialogLoading*>(dialog) != nullptr)
        return "loading";
    if (dynamic_cast<CDialogExit*>(dialog) != nullptr)
        return "exit";
    if (dynamic_cast<CDialogQuit*>(dialog) != nullptr)
        return "quit";
    if (dynamic_cast<CDialogClearScore*>(dialog) != nullptr)
        return "clear_score";
    if (dynamic_cast<CDialogDelete*>(dialog) != nullptr)
        return "delete";
    if (dynamic_cast<CDialogDelScore*>(dialog) != nullptr)
        return "del_score";
    if (dynamic_cast<CDialogMap*>(dialog) != nullptr)
        return "map";
    if (dynamic_cast<CDialogName*>(dialog) != nullptr)
        return "name";
    if (dynamic_cast<CDialogUniqName*>(dialog) != nullptr)
        return "name_taken";
    if (dynamic_cast<CDialogAddScore*>(dialog) != nullptr)
        return "add_score";
    return "dialog" + std::to_string(dialog->mId);
}

} // namespace

void AppendItem(std::string& list, const std::string& item, const char* separator)
{
    // The separator depends on the list being non-empty, so an empty first item leaves no trace
    // and the next one gets no separator.
    if (!list.empty())
        list += separator;
    list += item;
}

std::string WalkScreenName(int screenId)
{
    // The screen id is the index, so the order here must follow the ids: 4 gives "map", and 15,
    // past the end, gives "screen15".
    static const char* const names[] = { "company_logo", "game_logo", "main_menu", "options", "map", "difficulty",
        "help", "game", "credits", "player", "game_menu", "next_level", "scores", "stage", "continue" };
    if (screenId < 0 || screenId >= static_cast<int>(std::size(names)))
        return "screen" + std::to_string(screenId);
    return names[screenId];
}

void WalkMusic::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    RecordingMusic::FadeIn(songId, offset, speed, noLoop);
    // The lock covers only the set; the recording call before it runs unlocked. Starting a song
    // twice keeps one entry, so a single stop ends it.
    std::lock_guard<std::mutex> lock(mSongsMutex);
    mSongs.insert(songId);
}

void WalkMusic::FadeOut(int songId, bool stopWhenFaded, double speed)
{
    RecordingMusic::FadeOut(songId, stopWhenFaded, speed);
    // The song counts as ended at once, not when the fade is over. A fade that does not stop it
    // leaves it playing.
    if (stopWhenFaded) {
        std::lock_guard<std::mutex> lock(mSongsMutex);
        mSongs.erase(songId);
    }
}

void WalkMusic::StopMusic(int songId)
{
    RecordingMusic::StopMusic(songId);
    std::lock_guard<std::mutex> lock(mSongsMutex);
    mSongs.erase(songId);
}

bool WalkMusic::IsPlaying(int songId)
{
    std::lock_guard<std::mutex> lock(mSongsMutex);
    return mSongs.count(songId) != 0;
}

WalkApp::WalkApp(Walk& walk)
    : mWalk(walk)
{
    // The music object set up by the base goes first, as the raw pointer is about to be
    // overwritten.
    delete mMusic;
    mMusic = new WalkMusic();
}

bool WalkApp::Draw()
{
    if (!mWalk.DrawDue()) {
        mHasPendingDraw = false;
        return false;
    }
    // Only a frame the base reports as drawn is noted, so a refused draw leaves the view due
    // again.
    const bool drew = TestGameApp::Draw();
    if (drew)
        mWalk.FrameDrawn();
    return drew;
}

Walk::Walk(const Options& options)
    : mOptions(options)
    , mPlatform(options.mClockStart)
{
}

Walk::~Walk() = default;

int Walk::Run(const std::function<void(Walk&)>& script)
{
    FakePlatform& platform = mPlatform.Get();
    platform.GetFakeProcess().mProgramPath = mOptions.mFolder + "/vorns";
    platform.GetFakeProcess().mCommandLine = mOptions.mFolder + "/vorns";
    mHook = platform.GetFakeWindows().AddPumpHook([this]() { PumpHook(); });
    // A display that refreshes 100 times a second can show a frame after
    // every update: the walk sees each view drawn, however briefly it stays.
    platform.GetGraphics().GetConfig().mMonitorFrequency = 100;

    // The thread starts before the game but blocks until the pump hook gives it the first turn. It
    // holds the script by reference, which stays valid because it is joined before Run returns.
    std::thread scriptThread([this, &script]() { ScriptThread(script); });

    RunGameOptions options;
    options.mProgramFolder = mOptions.mFolder;
    // The entry function owns the application; the walk keeps a bare pointer, cleared once the run
    // is over.
    options.mMakeApp = [this]() {
        auto app = std::make_unique<WalkApp>(*this);
        mApp = app.get();
        return std::unique_ptr<GameApp>(std::move(app));
    };
    // The fake process only records the change of folder; the files are read
    // relative to the real one.
    ScopedWorkingFolder folder(mOptions.mFolder);
    int status = -1;
    try {
        status = RunGame(options);
    } catch (const FakeExit& exit) {
        status = exit.mCode;
        // Leaving through an exit call counts as a failure whatever the code, even 0; a normal end
        // returns from RunGame.
        mFailures.push_back("the program exited with " + std::to_string(exit.mCode));
    }
    {
        // A script still waiting for its turn wakes on this flag and fails; without it the join
        // below would never return.
        std::lock_guard<std::mutex> lock(mTurnMutex);
        mGameEnded = true;
        mApp = nullptr;
    }
    mTurnChanged.notify_all();
    scriptThread.join();
    platform.GetFakeWindows().RemovePumpHook(mHook);
    return status;
}

void Walk::PumpHook()
{
    if (mApp == nullptr || !mApp->mRunning)
        return;
    // The pump can run several times within one update; only the first call for a given count goes
    // on.
    const int now = mApp->mUpdateCount;
    if (now == mLastHanded)
        return;
    mLastHanded = now;

    // The view is noted before the turn is handed over, so the script's failure messages name the
    // current one. A line reads like "120 main_menu [exit]".
    const std::string view = View();
    if (view != mLastView) {
        mLastView = view;
        mSequence.push_back(std::to_string(now) + " " + view);
    }

    // The loading thread runs beside the main loop on real time, the loop on
    // the manual clock: every run takes up the loaded game at the same update
    // when loading is over before the company logo has faded in.
    if (now == mOptions.mLoadingGate) {
        const auto end = std::chrono::steady_clock::now() + kLoadingWait;
        while (!mApp->mLoadingThreadCompleted && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!mApp->mLoadingThreadCompleted)
            mFailures.push_back("loading did not end");
    }

    // A wait of the script runs here, on the game's thread, without a turn
    // per update.
    if (mWaitLeft > 0) {
        // With Step(3) the count goes 3 to 2 and 1, returning each time, and at 0 falls through to
        // give the script its turn on the third update. A condition that holds gets there sooner.
        --mWaitLeft;
        if (mWaitHolds && mWaitHolds())
            mWaitHeld = true;
        else if (mWaitLeft > 0)
            return;
    }

    std::unique_lock<std::mutex> lock(mTurnMutex);
    if (mScriptEnded) {
        // The script is over (or failed): nothing more happens but the exit
        // it asked for, or the one a failure (or a forgotten exit) needs.
        if (mScriptEndUpdate < 0)
            mScriptEndUpdate = now;
        // If the end is first seen at update 1000, this failure comes at update 1501, and the
        // block below then shuts the program down.
        if (!mShutdownAsked && mFailures.empty() && now - mScriptEndUpdate > kExitLimit)
            mFailures.push_back("the program did not end after the walk");
        if (!mShutdownAsked && !mFailures.empty()) {
            mShutdownAsked = true;
            // Shutdown is called without the lock, and the flag set before it keeps it to one
            // call.
            lock.unlock();
            mApp->Shutdown();
        }
        return;
    }
    // The game's thread sleeps here until the script waits again or ends; that pause is what lets
    // the script read the game freely.
    mScriptTurn = true;
    mTurnChanged.notify_all();
    mTurnChanged.wait(lock, [this]() { return !mScriptTurn; });
}

void Walk::ScriptThread(const std::function<void(Walk&)>& script)
{
    {
        std::unique_lock<std::mutex> lock(mTurnMutex);
        mTurnChanged.wait(lock, [this]() { return mScriptTurn || mGameEnded; });
        // The game ended without ever giving a turn, so the script is not run at all.
        if (!mScriptTurn) {
            mScriptEnded = true;
            mFailures.push_back("the program ended before its first update");
            return;
        }
    }
    try {
        script(*this);
    } catch (const WalkFailure&) {
        // Already written down.
    }
    std::lock_guard<std::mutex> lock(mTurnMutex);
    // Both flags change under one lock: the game's thread, once woken, finds the turn returned and
    // the script over.
    mScriptEnded = true;
    mScriptTurn = false;
    mTurnChanged.notify_all();
}

// Must be called on the script's thread, where ScriptThread catches the exception. The pump hook
// adds its failures to the list directly instead of throwing through the game.
void Walk::Fail(const std::string& what)
{
    std::string text = what + " (update " + std::to_string(mLastHanded) + ", view " + mLastView + ")";
    std::fprintf(stderr, "walk failed: %s\n", text.c_str());
    mFailures.push_back(text);
    throw WalkFailure(text);
}

bool Walk::Wait(const std::function<bool()>& holds, int updates)
{
    // These are set while the game's thread is still parked, before the turn goes back, so the
    // hook finds them complete at the next update.
    mWaitHolds = holds;
    mWaitLeft = updates;
    mWaitHeld = false;
    {
        std::unique_lock<std::mutex> lock(mTurnMutex);
        mScriptTurn = false;
        mTurnChanged.notify_all();
        mTurnChanged.wait(lock, [this]() { return mScriptTurn || mGameEnded; });
        if (!mScriptTurn) {
            // Fail throws and needs no lock, so the mutex is released first.
            lock.unlock();
            Fail("the program ended while the walk went on");
        }
    }
    // The condition may refer to the caller's locals, so it is dropped before returning.
    mWaitHolds = nullptr;
    mWaitLeft = 0;
    return mWaitHeld;
}

void Walk::Step(int n)
{
    // Zero must be stopped here: a wait of 0 would still let one update pass before the turn came
    // back. An empty condition never holds, so only the count ends the wait.
    if (n > 0)
        Wait(nullptr, n);
}

void Walk::RunUntil(const std::string& what, const std::function<bool()>& holds, int limit)
{
    // A condition that already holds costs no update. With a limit of 3 it is tested now and after
    // each of up to three updates.
    if (holds())
        return;
    if (limit <= 0 || !Wait(holds, limit))
        Fail("no " + what + " within " + std::to_string(limit) + " updates");
}

void Walk::RunUntilView(const std::string& view, int limit)
{
    RunUntil("view " + view, [this, &view]() { return View() == view; }, limit);
}

int Walk::Update() const
{
    return mApp != nullptr ? mApp->mUpdateCount.load() : -1;
}

std::string Walk::Screen()
{
    std::string names;
    for (int id = SCREEN_COMPANY_LOGO; id <= SCREEN_CONTINUE; ++id) {
        CBaseMenu* screen = mApp->GetScreen(id);
        // Only a screen at rest at position 0 counts, so during a slide the result can be "-".
        // Several at rest are joined in id order, as in "main_menu+stage(2)".
        if (screen == nullptr || screen->mSlideX != 0 || screen->mSlideMode != SLIDE_NONE)
            continue;
        // The screens opened in several ways say which.
        int way = 0;
        bool hasWay = true;
        if (auto* help = dynamic_cast<CHelpMenu*>(screen))
            way = help->mExtra;
        else if (auto* credits = dynamic_cast<CMenuCredits*>(screen))
            way = credits->mReturnExtra;
        else if (auto* stage = dynamic_cast<CMenuStage*>(screen))
            way = stage->mKind;
        else
            hasWay = false;
        AppendItem(names, hasWay ? WalkScreenName(id) + std::string(1, '(') + std::to_string(way) + ')'
                                 : WalkScreenName(id), "+");
    }
    return names.empty() ? "-" : names;
}

std::string Walk::Dialogs()
{
    std::string names;
    for (Dialog* dialog : mApp->mDialogList)
        AppendItem(names, DialogName(dialog), "+");
    return names;
}

std::string Walk::View()
{
    const std::string dialogs = Dialogs();
    return Screen() + (dialogs.empty() ? "" : " [" + dialogs + "]");
}

Widget& Walk::Control(int id)
{
    WidgetManager& manager = *mApp->mWidgetManager;
    // In front: the controls inside the newest dialog, else every control
    // that stands in the window (screens sliding or kept aside stand outside).
    int x = 0;
    int y = 0;
    int width = mApp->mWidth;
    int height = mApp->mHeight;
    if (!mApp->mDialogList.empty()) {
        const Dialog* dialog = mApp->mDialogList.back();
        x = dialog->mX;
        y = dialog->mY;
        width = dialog->mWidth;
        height = dialog->mHeight;
    }
    Widget* found = nullptr;
    // The loop does not stop at the first match: if two controls share the id, the later in the
    // list wins.
    for (Widget* widget : manager.mWidgets) {
        if (widget->mVisible && ControlId(widget) == id && Inside(*widget, x, y, width, height))
            found = widget;
    }
    if (found == nullptr)
        Fail("no control " + std::to_string(id) + " in front");
    return *found;
}

void Walk::Click(int id)
{
    Widget& control = Control(id);
    const int x = control.mX + control.mWidth / 2;
    const int y = control.mY + control.mHeight / 2;
    int localX = 0;
    int localY = 0;
    // The centre is hit-tested first, so that a click never lands silently on another widget lying
    // over the control.
    Widget* hit = mApp->mWidgetManager->FindWidgetAt(x, y, &localX, &localY);
    // A disabled control is found under the point but takes no input.
    if (hit != &control && !(hit == nullptr && control.mDisabled))
        Fail("control " + std::to_string(id) + " is covered by " + (hit ? typeid(*hit).name() : "nothing"));
    // These only queue messages; the game acts on them once the script lets it run.
    Move(x, y);
    Press(x, y);
    Release(x, y);
}

void Walk::Post(uint32_t message, uint64_t wParam, int64_t lParam)
{
    const WindowId window = mApp->mHWnd ? mApp->mHWnd->Id() : 0;
    Platform().GetFakeWindows().Script({ window, message, wParam, lParam });
}

void Walk::Move(int x, int y)
{
    Post(WM_MOUSEMOVE, 0, MakeLParam(x, y));
}

void Walk::Press(int x, int y)
{
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
}

void Walk::Release(int x, int y)
{
    // No button flag is passed, since the button is no longer down after this message.
    Post(WM_LBUTTONUP, 0, MakeLParam(x, y));
}

void Walk::DragTo(int x, int y)
{
    Post(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(x, y));
}

void Walk::Type(const std::string& text)
{
    for (char c : text) {
        // Key messages carry the upper-case code, the character message the letter as typed: 'a'
        // sends key 65, character 97, key 65. The cast keeps toupper from getting a negative
        // value.
        const int key = std::toupper(static_cast<unsigned char>(c));
        Post(WM_KEYDOWN, static_cast<uint64_t>(key), 0);
        Post(WM_CHAR, static_cast<uint8_t>(c), 0);
        Post(WM_KEYUP, static_cast<uint64_t>(key), 0);
    }
}

void Walk::Return()
{
    Post(WM_KEYDOWN, VK_RETURN, 0);
    Post(WM_CHAR, '\r', 0);
    Post(WM_KEYUP, VK_RETURN, 0);
}

void Walk::Escape()
{
    Post(WM_KEYDOWN, VK_ESCAPE, 0);
    Post(WM_CHAR, 27, 0);
    Post(WM_KEYUP, VK_ESCAPE, 0);
}

void Walk::Require(bool ok, const std::string& what)
{
    if (!ok)
        Fail(what);
}

void Walk::Fact(const std::string& name, const std::string& value)
{
    mFacts.push_back(name + " " + value);
}

bool Walk::DrawDue()
{
    const int now = mApp->mUpdateCount;
    // Compares with the view noted by the pump hook, so a change is drawn at once, whatever the
    // interval.
    if (mDrawnView != mLastView)
        return true;
    // With an interval of 9, updates 9, 18 and 27 are due, each for one frame even if Draw is
    // called again in the same update.
    return now != mLastDrawUpdate && now % mOptions.mDrawEvery == 0;
}

void Walk::FrameDrawn()
{
    mLastDrawUpdate = mApp->mUpdateCount;
    mDrawnView = mLastView;
    mDrawnViews.insert(mLastView);
}

std::vector<std::string> Walk::UndrawnViews() const
{
    std::vector<std::string> undrawn;
    for (const std::string& line : mSequence) {
        // Cuts at the first space only, as the view itself may contain one before its dialogs. A
        // view drawn once counts for all its lines; one never drawn is listed for each.
        const std::string view = line.substr(line.find(' ') + 1);
        if (mDrawnViews.count(view) == 0)
            undrawn.push_back(view);
    }
    return undrawn;
}

} // namespace KolviTest
