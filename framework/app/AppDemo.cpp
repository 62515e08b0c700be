#include "framework/app/KolviAppBase.h"

#include "framework/app/DemoDialogs.h"
#include "framework/app/DemoFileFormat.h"
#include "framework/util/Random.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Platform.h"
#include "platform/UserFilePaths.h"

#include <cstdio>

// The application's demo calls, which the demo recorder carries out, the
// demo file, and the playback steps that need the application itself.

namespace Kolvi {

namespace {

// How long a crash waits for an event that another thread is recording:
// microseconds as a rule, and well inside the bound of the crash's step.
constexpr int kCrashDemoWaitMs = 1000;

// A whole regular file; false when it cannot be opened or read. Anything but
// a regular file (a folder, a pipe, a device) counts as missing: reading one
// could block or never end.
bool ReadRegularFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::FILE* file = OpenFileToRead(path, READ_REGULAR_ONLY);
    if (file == nullptr)
        return false;
    bytes.clear();
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

} // namespace

void KolviAppBase::DemoWriteDelta()
{
    mDemoRecorder.WriteDelta();
}

void KolviAppBase::DemoWriteCommand(int command)
{
    mDemoRecorder.WriteCommand(command);
}

void KolviAppBase::DemoSyncBuffer(Buffer& data)
{
    mDemoRecorder.SyncBuffer(data);
}

void KolviAppBase::DemoSyncString(std::string& text)
{
    mDemoRecorder.SyncString(text);
}

void KolviAppBase::DemoSyncBool(bool& value)
{
    mDemoRecorder.SyncBool(value);
}

bool KolviAppBase::DemoReadHeader()
{
    return mDemoRecorder.ReadHeader();
}

void KolviAppBase::DemoReadDisplayMode()
{
    bool windowed = mIsWindowed;
    mDemoRecorder.ReadDisplayMode(windowed, mSyncRefreshRate);
    mIsWindowed = windowed;
}

bool KolviAppBase::ReadBufferFromFile(const std::string& fileName, Buffer& data, bool doNotRecord)
{
    std::vector<uint8_t> bytes;
    if (mPlayingDemo && !doNotRecord) {
        if (mDemoCloseSeen || !mDemoRecorder.ReadFileData(bytes))
            return false;
    } else {
        const bool found = ReadRegularFile(fileName, bytes);
        if (mRecordingDemo && !doNotRecord)
            mDemoRecorder.RecordFileRead(found, bytes);
        if (!found)
            return false;
    }
    data.Clear();
    data.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

bool KolviAppBase::ReadDemoFile(std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadRegularFile(mDemoFileName, bytes)) {
        error = kDemoFileNotFound + mDemoFileName;
        return false;
    }
    DemoFileContents contents;
    const bool ok = ParseDemoFile(bytes.data(), bytes.size(), &mProductVersion, contents, error);
    if (contents.mSeedRead) {
        mRandSeed = static_cast<int>(contents.mSeed);
        SeedRandom(contents.mSeed);
    }
    mDemoMarkers.insert(mDemoMarkers.end(), contents.mMarkers.begin(), contents.mMarkers.end());
    if (!ok)
        return false;
    mDemoLength = contents.mLength;
    mDemoBuffer.Clear();
    mDemoBuffer.SetData(contents.mStream.data(), static_cast<int>(contents.mStream.size()));
    mDemoBuffer.RewindRead();
    return true;
}

bool KolviAppBase::WriteDemoFile()
{
    if (!mRecordingDemo)
        return false;
    Buffer stream;
    return mDemoRecorder.CopyStream(stream) && SaveDemoFile(stream, mUpdateCount);
}

bool KolviAppBase::WriteCrashDemoFile()
{
    if (!mRecordingDemo)
        return false;
    Buffer stream;
    int lastUpdate = 0;
    if (mDemoRecorder.EndForCrash(kCrashDemoWaitMs, stream, lastUpdate))
        return SaveDemoFile(stream, lastUpdate);
    // Another thread never finished its event: the demo stays unwritten
    // rather than torn.
    std::fprintf(stderr, "Could not end the demo file %s at the crash\n", mDemoFileName.c_str());
    return false;
}

bool KolviAppBase::SaveDemoFile(const Buffer& stream, int length)
{
    const std::vector<uint8_t> bytes
        = BuildDemoFile(static_cast<uint32_t>(mRandSeed), mProductVersion, mDemoMarkers, length, stream);
    // Whole or not at all: a full disk keeps the demo that was there. None
    // is written into a data folder that may not be written.
    const std::string path = UserFileToWrite(USER_FOLDER_DATA, mDemoFileName);
    AtomicFileWriter writer(path);
    writer.Write(bytes.data(), bytes.size());
    if (path.empty() || !writer.Commit()) {
        // The recording is lost: say so rather than nothing.
        std::fprintf(stderr, "Could not write the demo file %s\n", mDemoFileName.c_str());
        return false;
    }
    return true;
}

void KolviAppBase::DemoProcessEvents()
{
    if (!mPlayingDemo)
        return;
    while (!mShutdown) {
        if (mDemoEventUpdate != mUpdateCount || mDemoRecorder.AtStreamEnd())
            return;
        if (!DemoReadHeader())
            continue;
        DemoInput input;
        if (!mDemoRecorder.ReadInput(input))
            continue; // a data event nobody asked for: only its header is used
        // Mouse events reach the widgets and the game cursor as live ones do.
        auto moveTo = [this](int x, int y) {
            mDemoMouseX = x;
            mDemoMouseY = y;
            mWidgetManager->MouseMove(x, y);
            SetGameCursorPos(x, y);
        };
        if (input.mShort) {
            if (input.mCommand == DemoMouseMove) {
                moveTo(mDemoMouseX + input.mA, mDemoMouseY + input.mB);
            } else {
                const int x = mDemoMouseX;
                const int y = mDemoMouseY;
                moveTo(x, y);
                if (input.mA != 0)
                    mWidgetManager->MouseDown(x, y, input.mB);
                else
                    mWidgetManager->MouseUp(x, y, input.mB);
            }
            continue;
        }
        switch (input.mCommand) {
        case DemoMouseAbs:
            moveTo(input.mA, input.mB);
            break;
        case DemoActivate:
            mActive = input.mA != 0;
            RefreshFocus();
            if (mActive && !mIsWindowed)
                mWidgetManager->MarkSubtreeDirty();
            if (mIsOpeningURL && !mActive)
                OpenURLDone(mOpeningURL);
            break;
        case DemoMinimize: {
            const bool minimized = input.mA != 0;
            if (!mShutdown && minimized != mMinimized) {
                mMinimized = minimized;
                if (minimized) {
                    Mute(true);
                } else {
                    Unmute(true);
                    mWidgetManager->MarkSubtreeDirty();
                }
            }
            RefreshFocus();
            break;
        }
        case DemoKeyDown:
            mWidgetManager->KeyDown(input.mA);
            break;
        case DemoKeyUp:
            mWidgetManager->KeyUp(input.mA);
            break;
        case DemoChar:
            mWidgetManager->KeyChar(static_cast<char>(input.mA));
            break;
        case DemoMouseWheel:
            mWidgetManager->MouseWheel(input.mA);
            break;
        case DemoClose:
            Shutdown();
            break;
        case DemoMouseEnter:
            mMouseIn = true;
            ApplyCursor();
            break;
        case DemoMouseLeave:
            mWidgetManager->MouseLeftWindow();
            mMouseIn = false;
            ApplyCursor();
            break;
        case DemoLoadingDone:
            mDemoLoadingComplete = true;
            break;
        case DemoDisplayMode:
            mIsWindowed = input.mA != 0;
            mSyncRefreshRate = input.mB;
            break;
        default:
            break;
        }
    }
}

void KolviAppBase::ToggleDemoSound()
{
    if (GetMusicVolume() != 0) {
        mDemoMusicVolume = GetMusicVolume();
        SetMusicVolume(0);
    } else {
        SetMusicVolume(mDemoMusicVolume);
    }
    if (GetSfxVolume() != 0) {
        mDemoSfxVolume = GetSfxVolume();
        SetSfxVolume(0);
    } else {
        SetSfxVolume(mDemoSfxVolume);
    }
}

void KolviAppBase::ShowDemoJumpDialog()
{
    const int target = RunDemoJumpDialog(mDemoLength, mFrameTime, AppSettings::Key(mRegistryKey), mHWnd.get());
    if (target != kNoDemoJump)
        mDemoJumpTarget = target;
}

void KolviAppBase::ShowDemoMarkerList()
{
    const int target = RunDemoMarkerList(mDemoMarkers, mUpdateCount, mDemoLength, mFrameTime, mHWnd.get());
    if (target != kNoDemoJump)
        mDemoJumpTarget = target;
}

} // namespace Kolvi
