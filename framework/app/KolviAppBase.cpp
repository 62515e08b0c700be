#include "framework/app/KolviAppBase.h"

#include "framework/app/AppResourceHost.h"
#include "framework/app/BuiltinCursors.h"
#include "framework/app/DeveloperOverlays.h"
#include "framework/app/UserFiles.h"
#include "framework/display/DisplayInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/Random.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>

namespace Kolvi {

KolviAppBase* gAppBase = nullptr;
KolviAppBase* gCrashApp = nullptr;
bool gDDrawModule = false;
bool gDSoundModule = false;
bool gVersionModule = false;
bool gGetLastInputInfo = false;
bool gDisplayLost = false;

namespace {

const char* const kDirectXPage = "http://www.microsoft.com/directx";

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

} // namespace

KolviAppBase::KolviAppBase()
{
    gAppBase = this;

    Platform& platform = GetPlatform();
    // The libraries the program needs: the display is built in; sound needs
    // the sound library. Whether a display can be reached is found out when
    // the main window is made.
    gVersionModule = true;
    gDDrawModule = true;
    gDSoundModule = platform.GetProcess().HasSoundLibrary();
    gGetLastInputInfo = true;

    mProductVersion = ReadProductVersion(platform.GetProcess().ProgramPath());

    mTimeLoaded = platform.GetClock().TickCount();
    mProductName = "Product";
    mTitle = "KolviApp";
    for (int i = 0; i < 512; ++i)
        mSaturationTable[i] = static_cast<uint8_t>(i < 256 ? i : 255);
    const uint32_t now = platform.GetClock().MultimediaTime();
    mLastDrawTick = now;
    mNextDrawTick = now;

    SetTableString("DIALOG_BUTTON_OK", "OK");
    SetTableString("DIALOG_BUTTON_CANCEL", "CANCEL");
    SetTableString("UPDATE_CHECK_TITLE", "Update Check");
    SetTableString("UPDATE_CHECK_BODY", "Checking if there are any updates available for this product ...");
    SetTableString("UP_TO_DATE_TITLE", "Up to Date");
    SetTableString("UP_TO_DATE_BODY", "There are no updates available for this product at this time.");
    SetTableString("NEW_VERSION_TITLE", "New Version");
    SetTableString("NEW_VERSION_BODY",
        "There is an update available for this product.  Would you like to visit the web site to download "
        "it?");

    mDemoPrefix = "kolviapp";
    mDemoFileName = mDemoPrefix + ".dmo";

    mWidgetManager = new WidgetManager(this);
    mResourceHost = std::make_unique<AppResourceHost>(*this);
    mResourceManager = new ResourceManager(mResourceHost.get());

    mPrimaryThreadId = 0;
    gCrashApp = this;
}

KolviAppBase::~KolviAppBase()
{
    Shutdown();
    // A derived application has written its files and asked the
    // hardware-acceleration questions from its own destructor.
    mExit.EndNormallyThrough(ExitSequence::EXIT_QUESTIONS);

    DeleteOpenDialogs();

    if (mInvisHWnd) {
        mInvisHWnd->SetUserData(nullptr);
        mInvisHWnd.reset();
    }

    delete mWidgetManager;
    mWidgetManager = nullptr;
    delete mResourceManager;
    mResourceManager = nullptr;
    DeleteDeveloperOverlays();

    mSharedImages.Clear();

    delete mDDInterface;
    mDDInterface = nullptr;
    delete mMusicInterface;
    mMusicInterface = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;

    if (mHWnd) {
        mHWnd->SetUserData(nullptr);
        mHWnd.reset();
    }

    AwaitLoadingThread();
    mLoadingThread.reset();
    mHandCursor.reset();
    mDraggingCursor.reset();
    gAppBase = nullptr;
    if (gCrashApp == this)
        gCrashApp = nullptr;

    // The demo, with whatever the end recorded, and the single-instance
    // guard.
    mExit.EndNormallyThrough(ExitSequence::EXIT_LOCK);
}

void KolviAppBase::Init()
{
    Platform& platform = GetPlatform();
    mPrimaryThreadId = CurrentThreadId();
    if (mShutdown)
        return;

    // Failures end with status 1 (the original ended some of them with 0,
    // which told scripts and launchers that all went well).
    if (!gDDrawModule || !gDSoundModule) {
        platform.GetMessageBoxes().ShowFatal(
            std::string("This application requires DirectX to run.  You can get DirectX at ") + kDirectXPage,
            "You need DirectX", nullptr);
        ExitWithCode(1);
    }

    // The user's folders first: the command line names demos in the data
    // folder, and the video start keeps Xlib's cache in the cache folder.
    SetUpUserFiles(mRegistryKey);
    platform.GetWindows().StartVideo();
    if (!mCmdLineParsed)
        ReadCommandLine();

    if (mIsScreenSaver)
        mOnlyAllowOneCopyToRun = false;
    if (mOnlyAllowOneCopyToRun) {
        WindowSystem& windows = platform.GetWindows();
        mNotifyMessage = windows.RegisterMessage("Notify" + mProductName);
        const std::string name = mProductName + "Mutex";
        // A later copy's signal arrives on a background thread: it only posts
        // the notify message to the main window.
        InstanceClaim claim = platform.GetSingleInstance().Claim(name, [this]() { mWindowProc.PostNotify(); });
        if (claim.mOutcome == CLAIM_TAKEN) {
            const bool notified = mNotifyMessage != 0 && platform.GetSingleInstance().NotifyRunning(name);
            platform.GetMessageBoxes().Notice(mProductName + " is already running: this copy ends"
                + (notified ? " and the running one comes to the front." : "."));
            ExitWithCode(0);
        }
        mExit.HoldInstanceGuard(std::move(claim.mGuard));
    }

    const std::string folder = FolderOf(platform.GetProcess().ProgramPath());
    if (!SkipChangeDirectory(folder))
        platform.GetProcess().ChangeWorkingFolder(folder);

    mRandSeed = static_cast<int>(platform.GetClock().TickCount());
    SeedRandom(static_cast<uint32_t>(mRandSeed));

    if (mPlayingDemo) {
        std::string error;
        if (!ReadDemoFile(error)) {
            mPlayingDemo = false;
            ShowFatalError(error);
            ExitWithCode(1);
        }
    }

    PreReadSettings();
    std::srand(platform.GetClock().TickCount());
    ReadSettings();

    WindowSystem& windows = platform.GetWindows();
    WindowDesc hidden;
    hidden.mKind = WINDOW_KIND_MESSAGE_ONLY;
    hidden.mTitle = mTitle;
    mInvisHWnd = windows.CreateWindow(hidden);
    if (mInvisHWnd)
        mInvisHWnd->SetUserData(this);

    mHandCursor = CreateHandCursor(windows);
    mDraggingCursor = CreateDraggingCursor(windows);

    PreCreateWindow();
    mWidgetManager->SetSize(mWidth, mHeight);

    if (mIsWindowed) {
        const PlatformPoint full = windows.GetFullScreenClientSize();
        if (mWidth >= full.mX || mHeight >= full.mY)
            mIsWindowed = false;
    }
    CreateMainWindow();

    if (mPlayingDemo)
        DemoReadDisplayMode();

    if (mSoundManager == nullptr)
        mSoundManager = CreateSoundManager(
            mNoSound ? nullptr : mHWnd.get(), mWantFMod, [this](int code) { ExitWithCode(code); });
    SetSfxVolume(mSfxVolume);
    mMusicInterface = MakeMusicInterface(mInvisHWnd.get());
    SetMusicVolume(mMusicVolume);

    if (mIsScreenSaver)
        mCursorNum = 11;

    PostInit();
    mInitialized = true;
}

void KolviAppBase::Start()
{
    if (mShutdown)
        return;
    Platform& platform = GetPlatform();

    LaunchCursorThread();
    // The loading thread is launched by the main loop once the first frame
    // is up: on a machine with a single core it would otherwise hold that
    // frame back.
    mLoadingThreadDue = mAutoStartLoadingThread;

    if (mHWnd) {
        mHWnd->Show(SHOW_NORMAL);
        mHWnd->Raise();
    }
    // The system clock already has millisecond resolution: there is no timer
    // resolution to raise here or to restore below.

    const uint32_t t0 = platform.GetClock().MultimediaTime();
    mRunning = true;
    mLastUserInputTick = t0;
    mLastTimerTime = t0;

    // From here a termination request closes the program through the loop,
    // with its exit writes; before, it ended the process where it stood.
    platform.GetWindows().MainLoopRuns();
    MainLoop();

    ProcessDeferredDeletes();
    mRunning = false;
    AwaitLoadingThread();

    Process& process = platform.GetProcess();
    const double seconds = TimeDiff(platform.GetClock().MultimediaTime(), t0) / 1000.0;
    process.DebugOutput(Format("Seconds       = %g\r\n", seconds));
    process.DebugOutput(Format("Sleep Count   = %d\r\n", mSleepCount));
    process.DebugOutput(Format("Update Count  = %d\r\n", mUpdateCount));
    process.DebugOutput(Format("Draw Count    = %d\r\n", mDrawCount.load()));
    process.DebugOutput(Format("Draw Time     = %d\r\n", mDrawTime));
    process.DebugOutput(Format("Screen Blt    = %d\r\n", mScreenBltTime));
    if (mDrawTime + mScreenBltTime > 0)
        process.DebugOutput(
            Format("Avg FPS       = %d\r\n", mDrawCount * 1000 / (mDrawTime + mScreenBltTime)));

    PostRun();
    // The settings, unless the close wrote them already.
    mExit.EndNormallyThrough(ExitSequence::EXIT_SETTINGS);
}

void KolviAppBase::Shutdown()
{
    if (mPrimaryThreadId != 0 && mPrimaryThreadId != CurrentThreadId()) {
        mShutdownRequested = true;
        return;
    }
    if (!BeginShutdown())
        return;

    Clock& clock = GetPlatform().GetClock();
    mCursorThread.Wake();
    while (mCursorThreadRunning)
        clock.Sleep(10);

    // Sound stopped, the display mode given back, the window hidden, the
    // settings written.
    mExit.EndNormallyThrough(ExitSequence::EXIT_SETTINGS);
}

bool KolviAppBase::BeginShutdown()
{
    if (mShutdown)
        return false;
    mExitToTop = true;
    mShutdown = true;
    PreShutdown();

    if (mPlayingDemo) {
        SetMusicVolume(mDemoMusicVolume);
        SetSfxVolume(mDemoSfxVolume);
    }
    return true;
}

void KolviAppBase::DialogButtonPressed(int dialogId, int buttonId)
{
    if (buttonId == 1000)
        ButtonPressed(dialogId + 2000);
    else if (buttonId == 1001)
        ButtonPressed(dialogId + 3000);
}

void KolviAppBase::DialogButtonReleased(int dialogId, int buttonId)
{
    if (buttonId == 1000)
        ButtonReleased(dialogId + 2000);
    else if (buttonId == 1001)
        ButtonReleased(dialogId + 3000);
}

double KolviAppBase::GetLoadingProgress()
{
    if (mLoaded)
        return 1.0;
    const int total = mNumLoadingThreadTasks;
    if (!mLoadingThreadStarted || total == 0)
        return 0.0;
    const double progress = static_cast<double>(mCompletedLoadingThreadTasks) / total;
    return progress > 1.0 ? 1.0 : progress;
}

std::string KolviAppBase::GetTableString(const std::string& id, const std::string& defaultText)
{
    auto it = mStringTable.find(id);
    return it == mStringTable.end() ? defaultText : it->second;
}

void KolviAppBase::SetTableString(const std::string& id, const std::string& text)
{
    mStringTable[id] = text;
}

// Hooks with empty or fixed default answers.
void KolviAppBase::UpdateFraction(float) { }
void KolviAppBase::LoadingFinished() { }
void KolviAppBase::PostInit() { }
void KolviAppBase::PreShutdown() { }
void KolviAppBase::WriteExitFiles() { }
void KolviAppBase::AccelerationDeclined() { }
void KolviAppBase::PostRun() { }
void KolviAppBase::LoadingThreadProc() { }
void KolviAppBase::PreCreateWindow() { }
void KolviAppBase::GetCrashReportFields(std::map<std::string, std::string>&) { }
void KolviAppBase::PreDisplayReset() { }
void KolviAppBase::ModalShown() { }
void KolviAppBase::ModalHidden() { }
void KolviAppBase::GotFocus() { }
void KolviAppBase::LostFocus() { }
void KolviAppBase::CloseHook() { }
void KolviAppBase::Hardware3DTested() { }
void KolviAppBase::PreReadSettings() { }

bool KolviAppBase::SkipChangeDirectory(const std::string&)
{
    return false;
}

bool KolviAppBase::SystemCharHook(char c)
{
    // Swallows Alt+R, which would otherwise beep.
    return c == 'r' || c == 'R';
}

bool KolviAppBase::KeyHook(int, bool, bool)
{
    return false;
}

std::string KolviAppBase::GetCrashUploadFileName()
{
    return {};
}

void KolviAppBase::PrepareForCrash()
{
    mExit.PrepareForCrash();
}

void KolviAppBase::ExitWithCode(int code)
{
    mExit.EndProcess(code);
}

} // namespace Kolvi
