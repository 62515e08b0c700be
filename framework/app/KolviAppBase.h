#pragma once

#include "framework/app/AppSettings.h"
#include "framework/app/CursorThread.h"
#include "framework/app/DemoRecorder.h"
#include "framework/app/DisplayPacing.h"
#include "framework/app/ExitSequence.h"
#include "framework/app/LiveImages.h"
#include "framework/app/Screensaver.h"
#include "framework/app/WindowProcedure.h"
#include "framework/resources/SharedImageTable.h"
#include "framework/display/DisplayHost.h"
#include "framework/geometry/Rect.h"
#include "framework/graphics/ImageHandle.h"
#include "framework/graphics/ImageHost.h"
#include "framework/util/Buffer.h"
#include "framework/util/CriticalSection.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetHost.h"
#include "platform/Message.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Kolvi {

class Cursor;
class DDImage;
class DDInterface;
class DDSurface;
class Dialog;
class DisplayInterface;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceHost;
class ResourceManager;
class SoundManager;
class Thread;
class Widget;
class WidgetManager;
class Window;

struct DeferredDelete {
    int mDepth = 0;
    Widget* mWidget = nullptr;
};

// The application base: the windows, the message queue, the fixed-step main
// loop, the sound and music facade and the services every part of the program
// reaches through gAppBase. Exactly one exists, as the base of the game's
// application object. Its virtual operations are the hooks the game overrides.
class KolviAppBase : public ButtonListener,
                     public DialogListener,
                     public ImageHost,
                     public DisplayHost,
                     public WidgetHost {
public:
    int mRandSeed = 0;
    std::string mCaptionPrefix;
    std::string mProductName;
    std::string mTitle;
    std::string mRegistryKey;
    int mPreferredX = -1;
    int mPreferredY = -1;
    int mWidth = 640;
    int mHeight = 480;
    int mFullScreenBits = 16;
    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    double mDemoMusicVolume = 0;
    double mDemoSfxVolume = 0;
    bool mNoSound = false;
    bool mWantFMod = false;
    bool mCmdLineParsed = false;
    bool mOnlyAllowOneCopyToRun = true;
    uint32_t mNotifyMessage = 0;
    uint8_t mSaturationTable[512] = {};
    WidgetManager* mWidgetManager = nullptr;
    std::map<int, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList;
    uint32_t mPrimaryThreadId = 0;
    // Set by a crash on whichever thread it happens.
    std::atomic<bool> mCrashed { false };
    std::atomic<bool> mShutdown { false };
    bool mExitToTop = false;
    // Written by the main thread; a crash's report reads it on any thread.
    std::atomic<bool> mIsWindowed { true };
    bool mIsPhysWindowed = true;
    bool mForceFullscreen = false;
    bool mForceWindowed = false;
    bool mInitialized = false;
    uint32_t mTimeLoaded = 0;
    std::unique_ptr<Window> mHWnd;
    std::unique_ptr<Window> mInvisHWnd;
    bool mIsScreenSaver = false;
    bool mAllowMonitorPowersave = true;
    // The window procedure and the message queue, which it owns.
    WindowProcedure mWindowProc { *this };
    std::list<QueuedMessage>& mMessageQueue = mWindowProc.Messages();
    // Set by whichever thread shows a box (the loading thread shows its
    // fatal errors itself); read by the main thread's message handling.
    std::atomic<bool> mMessageBoxUp { false };
    bool mFullScreenPageFlip = true;
    DisplayInterface* mDDInterface = nullptr;
    bool mScreenInVideoMemory = false;
    MusicInterface* mMusicInterface = nullptr;
    bool mReadFromRegistry = false;
    std::string mProductVersion;
    std::array<Image*, 13> mCursorImages {};
    Cursor* mOverrideCursor = nullptr; // not owned
    bool mIsOpeningURL = false;
    bool mShutdownOnURLOpen = false;
    std::string mOpeningURL;
    uint32_t mOpeningURLTime = 0;
    uint32_t mLastTimerTime = 0;
    uint32_t mLastBigDelayTime = 0;
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
    bool mDemoMute = false;
    bool mMuteOnLostFocus = true;
    // The live images; the field below is their set.
    LiveImages mLiveImages { [this]() { return DisplayLockOrNone(); } };
    std::set<MemoryImage*>& mImageSet = mLiveImages.Images();
    // The shared-image table; the two fields below are its map and its
    // cleanup flag.
    SharedImageTable mSharedImages { [this]() -> CriticalSection& { return ImageTableLock(); } };
    std::map<std::pair<std::string, std::string>, SharedImage>& mSharedImageMap = mSharedImages.mImages;
    std::atomic<bool>& mCleanupSharedImages = mSharedImages.mCleanup;
    int mNonDrawCount = 0;
    int mFrameTime = 10;
    bool mIsDrawing = false;
    bool mHasPendingDraw = true;
    double mUpdateFTimeAcc = 0;
    uint32_t mLastTimeCheck = 0;
    uint32_t mLastUserInputTick = 0;
    int mSleepCount = 0;
    std::atomic<int> mDrawCount { 0 };
    // Counted by the main thread; a crash on another thread reads it.
    std::atomic<int> mUpdateCount { 0 };
    int mUpdateAppState = 0;
    int mUpdateAppDepth = 0;
    double mUpdateMultiplier = 1.0;
    bool mPaused = false;
    int mDemoJumpTarget = 0;
    bool mDemoRunAhead = false;
    bool mDemoSingleStep = false;
    uint32_t mLastDrawTick = 0;
    std::atomic<uint32_t> mNextDrawTick { 0 };
    int mStepMode = 0;
    int mCursorNum = 0;
    SoundManager* mSoundManager = nullptr;
    std::unique_ptr<Cursor> mHandCursor;
    std::unique_ptr<Cursor> mDraggingCursor;
    std::list<DeferredDelete> mDeferredDeletes;
    bool mMouseIn = false;
    bool mRunning = false;
    bool mActive = true;
    bool mMinimized = false;
    bool mHasFocus = true;
    int mDrawTime = 0;
    int mScreenBltTime = 0;
    // The developer overlay is shown; 0 frames per second, 1 mouse position.
    bool mShowFPS = false;
    int mShowFPSMode = 0;
    bool mAutoStartLoadingThread = true;
    // Set on the main thread; a crash on the cursor thread reads it.
    std::atomic<bool> mLoadingThreadStarted { false };
    std::atomic<bool> mLoadingThreadCompleted { false };
    bool mLoaded = false;
    bool mYieldMainThread = false;
    std::atomic<bool> mShutdownRequested { false };
    // The cursor thread; the flag below is its running flag.
    CursorThread mCursorThread;
    std::atomic<bool>& mCursorThreadRunning = mCursorThread.Running();
    bool mCustomCursorsEnabled = false;
    bool mCustomCursorDirty = false;
    std::atomic<int> mNumLoadingThreadTasks { 0 };
    std::atomic<int> mCompletedLoadingThreadTasks { 0 };
    // The demo stream; the fields below named for the demo's state and
    // stream are the recorder's own.
    DemoRecorder mDemoRecorder { mUpdateCount };
    std::atomic<bool>& mRecordingDemo = mDemoRecorder.mRecording;
    std::atomic<bool>& mPlayingDemo = mDemoRecorder.mPlaying;
    bool& mDemoCloseSeen = mDemoRecorder.mCloseSeen;
    std::string mDemoPrefix;
    std::string mDemoFileName;
    Buffer& mDemoBuffer = mDemoRecorder.mBuffer;
    int mDemoLength = 0;
    std::atomic<int>& mDemoMouseX = mDemoRecorder.mMouseX;
    std::atomic<int>& mDemoMouseY = mDemoRecorder.mMouseY;
    int& mDemoEventUpdate = mDemoRecorder.mLastEventUpdate;
    bool& mDemoNeedHeader = mDemoRecorder.mNeedHeader;
    bool& mDemoEventPrefix = mDemoRecorder.mEventPrefix;
    int& mDemoCommand = mDemoRecorder.mCommand;
    // The values under the settings key, mirrored through the demo stream.
    AppSettings mSettings { mRegistryKey, mDemoRecorder };
    // The demo file's markers, in file order.
    std::vector<DemoMarker> mDemoMarkers;
    bool mDemoLoadingComplete = false;
    bool mDebugKeysOn = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    int mSyncRefreshRate = 100;
    bool mWaitForVSync = false;
    bool mSoftVSyncWait = true;
    bool mUserChanged3DSetting = false;
    bool mAutoEnable3D = false;
    bool mTest3D = false;
    int mMinVidMemory3D = 6;
    int mRecommendedVidMemory3D = 14;
    std::map<std::string, std::string> mStringTable;
    ResourceManager* mResourceManager = nullptr;

    // When the display takes its next frame, recovery attempt and
    // fast-forward frame.
    DisplayPacing mDisplayPacing;
    // Screensaver mode's filter and idle blanking.
    Screensaver mScreensaver;

    KolviAppBase();
    KolviAppBase(const KolviAppBase&) = delete;
    KolviAppBase& operator=(const KolviAppBase&) = delete;

    // Main loop and timing.
    virtual bool TimingStep(bool allowSleep);
    virtual void UpdateTick();
    virtual bool Update();
    virtual void UpdateFraction(float fraction);
    // Windows and display.
    virtual void CreateMainWindow();
    virtual void ApplyCursor();
    virtual void RefreshAllImages();
    virtual void DropAllImageCaches();
    virtual void ResetAllImages();
    virtual void LoadingFinished();
    ~KolviAppBase() override;
    virtual MusicInterface* MakeMusicInterface(Window* window);
    virtual void PostInit();
    virtual void PreShutdown();
    // The application's own files that an exit writes (the player's
    // profiles), once, by the exit sequence's files step: a normal end takes
    // it from the derived destructor, the end after a lost display wherever
    // the display went.
    virtual void WriteExitFiles();
    // The player answered No to keeping hardware acceleration at the exit:
    // what the application's own files keep to switch it on at the next
    // start is to say off. Called by the questions' step, after the files.
    virtual void AccelerationDeclined();
    virtual void PostRun();
    virtual void LoadingThreadProc();
    virtual void WriteSettings();
    virtual void ReadSettings();
    virtual Dialog* ConstructDialog(int id, bool modal, const std::string& header, const std::string& lines,
        const std::string& footer, int buttonMode);
    virtual void PreCreateWindow();
    virtual void PreMessageBox();
    virtual void PostMessageBox();
    virtual int ShowMessageBox(const std::string& text, const std::string& title, uint32_t flags);
    virtual void ShowFatalError(const std::string& text);
    virtual void AppendScreensaverLog(const std::string& text);
    virtual void DeferDeleteWidget(Widget* widget);
    virtual void OpenURLFailed(const std::string& url);
    virtual void OpenURLDone(const std::string& url);
    virtual bool OpenURL(const std::string& url, bool shutdownAfter);
    virtual std::string ReadProductVersion(const std::string& path);
    // The crash handler's call once the report is written: the exit
    // sequence's crash step.
    virtual void PrepareForCrash();
    virtual std::string GetCrashInfoText();
    virtual void GetCrashReportFields(std::map<std::string, std::string>& fields);
    virtual void Shutdown();
    virtual void ReadCommandLine();
    virtual void ParseCommandLine(const std::string& text);
    virtual void HandleCommandLineParam(const std::string& name, const std::string& value);
    virtual void Start();
    virtual void Init();
    virtual void PreDisplayReset();
    virtual bool SkipChangeDirectory(const std::string& folder);
    // Sound and music facade.
    virtual void PlaySoundPanned(int id, int pan);
    virtual void PlaySoundEffect(int id, bool onlyIfNotPlaying = false);
    virtual bool IsSoundPlaying(int id);
    virtual double GetMasterVolume();
    virtual double GetMusicVolume();
    virtual double GetSfxVolume();
    virtual bool IsMuted();
    virtual void SetMasterVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute(bool automatic = false);
    virtual void Unmute(bool automatic = false);
    virtual double GetLoadingProgress();
    // Images.
    virtual DDImage* LoadImageFile(const std::string& path, bool commitBits);
    virtual ImageHandle AcquireSharedImage(
        const std::string& name, const std::string& variant, bool* isNew, const SharedImagePrepare& prepare = {});
    // Screen modes.
    virtual void ChangeScreenMode(bool windowed, bool is3D, bool force);
    virtual void SetWindowedMode(bool windowed);
    virtual void ReapplyScreenMode();
    virtual void SetScreenInVideoMemory(bool on);
    // Dialogs.
    virtual Dialog* OpenDialog(int id, bool modal, const std::string& header, const std::string& lines,
        const std::string& footer, int buttonMode);
    Dialog* GetDialog(int id) override;
    virtual void AddDialog(int id, Dialog* dialog);
    virtual void AddDialog(Dialog* dialog);
    bool CloseDialog(int id) override;
    virtual bool CloseDialog(Dialog* dialog);
    virtual int CountDialogs();
    virtual void ModalShown();
    virtual void ModalHidden();
    // Focus, keys and the window procedure's hooks.
    virtual void GotFocus();
    virtual void LostFocus();
    virtual bool SystemCharHook(char c);
    virtual bool DebugKeyDown(int key);
    // The developer tools behind F11, Shift+F11 and F8: the frame as a
    // numbered PNG in "_screenshots", every live image in "_dump" (both in
    // the user's data folder), and the video memory statistics.
    virtual void TakeScreenshot();
    virtual void DumpImages();
    virtual void ShowVideoStats();
    // The text of the video memory statistics.
    std::string GetVideoStatsText();
    // A new developer overlay image: volatile, opaque, kept on a surface.
    DDImage* MakeOverlayImage(int width, int height);
    virtual bool KeyHook(int key, bool ctrl, bool alt);
    virtual void CloseHook();
    void Hardware3DTested() override;
    virtual std::string GetCrashUploadFileName();
    virtual bool Draw();
    virtual void PresentFrame(const Rect* area);
    virtual void PreReadSettings();
    virtual void MainLoop();
    bool PumpStep(bool& updated) override;
    virtual bool RunUntilUpdated();

    // Listener forwarding: dialog button 1000 (yes) of dialog d becomes
    // button d + 2000, button 1001 (no) d + 3000.
    void DialogButtonPressed(int dialogId, int buttonId) override;
    void DialogButtonReleased(int dialogId, int buttonId) override;

    // Images registered with their host.
    void RegisterImage(MemoryImage* image) override;
    void UnregisterImage(MemoryImage* image) override;
    void DropImageTexture(MemoryImage* image) override;
    bool ReadTexture(MemoryImage* image, uint32_t* bits) override;
    bool IsHardware3DOn() const override;
    // The display's format once it has one; the default before.
    const NativeDisplay* GetNativeDisplay() const override;
    const uint8_t* GetSaturationTable() const override { return mSaturationTable; }
    void SetCleanupSharedImages() override { mCleanupSharedImages = true; }

    // What the display reads of the application.
    ImageHost* GetDisplayImageHost() override { return this; }
    int GetDisplayWidth() const override { return mWidth; }
    int GetDisplayHeight() const override { return mHeight; }
    int GetFullScreenBits() const override { return mFullScreenBits; }
    bool GetWaitForVSync() const override { return mWaitForVSync; }
    bool GetSoftVSyncWait() const override { return mSoftVSyncWait; }
    bool GetFullScreenPageFlip() const override { return mFullScreenPageFlip; }
    bool IsMessageBoxUp() const override { return mMessageBoxUp; }
    bool IsMinimized() const override { return mMinimized; }
    bool GetTest3D() const override { return mTest3D; }
    bool GetAutoEnable3D() const override { return mAutoEnable3D; }
    int GetMinVidMemory3D() const override { return mMinVidMemory3D; }
    int GetRecommendedVidMemory3D() const override { return mRecommendedVidMemory3D; }
    std::string GetSettingsKey() const override { return mRegistryKey; }
    bool IsPlayingDemo() const override { return mPlayingDemo; }

    // What the widgets ask of the application.
    void ClearModifierKeys() override
    {
        mCtrlDown = false;
        mAltDown = false;
    }
    DialogListener* GetDialogListener() override { return this; }
    CriticalSection* GetDisplayLock() override;
    void ReleaseUnusedSharedImages();
    bool Is3DSupported();
    bool Is3DRecommended();
    // New images of the display: a copy of the frame drawn so far, a copy of
    // an image, a copy of part of one (null when nothing could be read).
    DDImage* CopyScreenImage();
    DDImage* DuplicateImage(Image* image);
    DDImage* CopyImageRect(Image* image, const Rect& rect);
    // Hue, saturation and lightness 0..255 to an opaque 0xAARRGGBB colour
    // (the colour function of framework/geometry/Color.h).
    static uint32_t HSLToRGB(int hue, int saturation, int lightness);

    // Timing.
    void ResetUpdateClock();
    void AccumulateTime();

    // The window procedure of both windows and the queued messages.
    int64_t MainWindowProc(const Message& message);
    bool ProcessQueuedMessages(bool oneOnly);
    void RefreshFocus();
    void ClearKeyState();

    // Threads and cursors.
    void LaunchLoadingThread();
    static void LoadingThreadEntry(KolviAppBase* app);
    void AwaitLoadingThread();
    void LaunchCursorThread();
    void SetCursorNumber(int cursorNumber) override;
    void SetCustomCursorsEnabled(bool on);
    // One pass of the cursor thread: takes the mouse (or replayed) position
    // and moves the software cursor; (lastX, lastY) is the last known
    // cursor position, kept between passes.
    void CursorThreadStep(int& lastX, int& lastY);
    // The system pointer of a SystemCursor shape; null where the system has
    // none.
    Cursor* GetSystemCursor(int shape);
    // Resource loading: returns once the acquirer that made the handle's
    // shared-image entry has stored its image.
    virtual void WaitForSharedImage(const ImageHandle& handle);

    // Deferred deletion, by loop depth.
    void ProcessDeferredDeletes();

    // The string table.
    std::string GetTableString(const std::string& id, const std::string& defaultText);
    void SetTableString(const std::string& id, const std::string& text);

    // The clipboard; the window icon; the resource manifest and its errors.
    void CopyToClipboard(const std::string& text) override;
    std::string GetClipboard() override;
    // The icon of every window the program makes from now on, and of those
    // it has on the screen: the installed platform's windows keep it, with
    // or without an application object (a crash window's mode has none).
    static void SetWindowIcon(MemoryImage* icon);
    void ReportResourceError(bool exit);
    bool ReadResourceManifest(const std::string& fileName);

    // Settings values under the settings key (mSettings).
    bool WriteRegistryValue(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length);
    bool WriteRegistryString(const std::string& name, const std::string& text) override;
    bool WriteRegistryInt(const std::string& name, int value);
    bool WriteRegistryBool(const std::string& name, bool value);
    bool ReadRegistryValue(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& length);
    bool ReadRegistryInt(const std::string& name, int& value);
    bool ReadRegistryBool(const std::string& name, bool& value);
    void DeleteRegistryValue(const std::string& name);

    // Display.
    void Set3DAcceleration(bool on, bool reinit);
    void RecordDisplayMode();
    // Ends the process after a fatal error, with no exit writes
    // (ExitSequence::EndProcess).
    [[noreturn]] void ExitWithCode(int code);
    // The writes and last calls of every way out of the program.
    ExitSequence& GetExitSequence() { return mExit; }
    // Idle blanking's check, windowed outside screensaver mode.
    void CheckScreensaverIdle(uint32_t now);
    // Screensaver mode sees every message first; true when it handled it.
    bool ScreensaverFilter(const Message& message, int64_t& result);

    // Demo recorder.
    void DemoWriteDelta();
    // Starts an event: the delta, prefix 0 and the 5-bit command.
    void DemoWriteCommand(int command);
    // Playback: applies every event due at the current update.
    void DemoProcessEvents();
    // Playback: reads the next event header when one is due; true when the
    // pending event is due now.
    bool DemoReadHeader();
    // Playback: the display mode recorded at the first window creation
    // replaces mIsWindowed and mSyncRefreshRate.
    void DemoReadDisplayMode();
    // Outside values mirrored through the demo stream.
    void DemoSyncBuffer(Buffer& data);
    void DemoSyncString(std::string& text) override;
    void DemoSyncBool(bool& value) override;
    // A whole file into data; mirrored through the demo stream unless
    // doNotRecord is set. False when the file cannot be read.
    bool ReadBufferFromFile(const std::string& fileName, Buffer& data, bool doNotRecord);
    bool ReadDemoFile(std::string& error);
    // The demo being recorded, as the stream stands, to its file; true when
    // the file was written.
    bool WriteDemoFile();
    // A crash's end of the demo being recorded, on the crashing thread: the
    // stream ends with a filler event at the crash's update and goes to the
    // file; nothing is recorded afterwards (DemoRecorder::EndForCrash). True
    // when the file was written.
    bool WriteCrashDemoFile();
    // The S playback key: silences the music and the effects, or gives them
    // back the volumes they had.
    void ToggleDemoSound();
    // The playback dialogs behind the "J" and "L" keys.
    void ShowDemoJumpDialog();
    void ShowDemoMarkerList();

protected:
    // The window procedure leaves messages to the system through
    // DefaultWindowProc.
    friend class WindowProcedure;
    // The end after a lost display sets the end flags as Shutdown does.
    friend class ExitSequence;

    // The default handling a window message gets when the application leaves
    // it to the system.
    virtual int64_t DefaultWindowProc(const Message& message);
    // Makes the display when the main window is first created.
    virtual DisplayInterface* MakeDisplay();
    // The DirectDraw display behind mDDInterface; null for another kind.
    DDInterface* GetDDDisplay() const;
    // A new empty image of the display.
    DDImage* NewDisplayImage();
    // The display lock, or the application's own while no display exists.
    CriticalSection& ImageTableLock();

private:
    // The loading thread, once started.
    std::unique_ptr<Thread> mLoadingThread;
    // Start leaves the launch of the loading thread to the main loop's first
    // timing step, which draws and presents the first frame.
    bool mLoadingThreadDue = false;
    // The main window's id for other threads (the single-instance signal).
    std::atomic<uint32_t> mMainWindowId { 0 };
    // System pointer shapes by SystemCursor number, made on first use.
    std::array<std::unique_ptr<Cursor>, 10> mSystemCursors;
    // What the resource manager asks of the application.
    std::unique_ptr<ResourceHost> mResourceHost;
    // The ways out's writes, each made once.
    ExitSequence mExit { *this };

    // Open dialogs at destruction (and what still waits for deletion).
    void DeleteOpenDialogs();
    // The demo file of a recorded stream that lasts length updates; false
    // (and said on stderr) when it could not be written.
    bool SaveDemoFile(const Buffer& stream, int length);
    // ApplyCursor from any thread: off the main thread the main window is
    // asked to re-apply the cursor, since only the main thread may change the
    // pointer.
    void ApplyCursorFromAnyThread();
    // Milliseconds until the display can take another frame (0 or less: now).
    int PresentWait(uint32_t now) const;
    // The display's refresh rate; 0 without a display.
    int DisplayRefreshRate() const;
    // The display's lock; null without a display.
    CriticalSection* DisplayLockOrNone() const;
    // Shutdown's first steps (the end flags, PreShutdown, a demo's volumes);
    // false when the end had begun already.
    bool BeginShutdown();
};

// The one application object; set first thing in its constructor and cleared
// in its destructor.
extern KolviAppBase* gAppBase;
// The same object for the crash handler; set last thing in the constructor.
extern KolviAppBase* gCrashApp;

// What was found of the libraries the program needs: the display, the sound
// library and the product-version reader; and whether the system reports the
// time of the last input.
extern bool gDDrawModule;
extern bool gDSoundModule;
extern bool gVersionModule;
extern bool gGetLastInputInfo;

// The latest presentation failed and the display has not been restored.
extern bool gDisplayLost;

} // namespace Kolvi
