/*
 * Makes display devices and keeps, in one shared state object, the set-up, injected faults, call
 * recording and video memory count they work from. Create and CreateEx refuse when the set-up
 * lacks that way or a fault is due, and otherwise pass the state to a new DDDevice, which keeps it
 * alive past the adapter. The state's mutex guards the counters, the recording and the current
 * screen; set-up and callbacks are reached without it and so belong before devices are made.
 */
#include "platform/gfx/DDAdapter.h"

#include "platform/gfx/DDCore.h"
#include "platform/gfx/DDDevice.h"
#include "platform/gfx/DDScreen.h"

namespace Kolvi {

void DDAdapterState::Record(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mRecording)
        mRecorded.push_back(line);
}

bool DDAdapterState::IsRecording()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRecording;
}

bool DDAdapterState::TakeVideoMemory(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // All or nothing: with 100 bytes in all and 60 used, 40 more fit exactly, while 41 are refused
    // and leave the count alone.
    if (mVideoUsed + bytes > mConfig.mVideoMemory)
        return false;
    mVideoUsed += bytes;
    return true;
}

void DDAdapterState::GiveVideoMemory(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mVideoUsed -= bytes;
}

DDAdapter::DDAdapter(ScreenFactory screens, WindowSystem* windows)
    : mState(std::make_shared<DDAdapterState>())
{
    mState->mScreens = std::move(screens);
    mState->mWindows = windows;
}

DDAdapter::~DDAdapter() = default;

DDAdapterConfig& DDAdapter::GetConfig()
{
    return mState->mConfig;
}

DDFaults& DDAdapter::GetFaults()
{
    return mState->mFaults;
}

void DDAdapter::SetFrequencySource(std::function<int(Window* window)> source)
{
    mState->mSystemFrequency = std::move(source);
}

bool DDAdapter::HasCreate() const
{
    return mState->mConfig.mHasCreate;
}

bool DDAdapter::HasCreateEx() const
{
    return mState->mConfig.mHasCreateEx;
}

GfxResult DDAdapter::Create(DDDevice** out)
{
    *out = nullptr;
    if (!mState->mConfig.mHasCreate)
        return GFX_ERR_UNSUPPORTED;
    const GfxResult fault = mState->mFaults.Check(DDCALL_CREATE);
    if (GfxFailed(fault))
        return fault;
    *out = new DDDevice(mState, false);
    return GFX_OK;
}

GfxResult DDAdapter::CreateEx(DDDevice** out)
{
    *out = nullptr;
    if (!mState->mConfig.mHasCreateEx)
        return GFX_ERR_UNSUPPORTED;
    const GfxResult fault = mState->mFaults.Check(DDCALL_CREATE_EX);
    if (GfxFailed(fault))
        return fault;
    *out = new DDDevice(mState, true);
    return GFX_OK;
}

void DDAdapter::SetRecording(bool on)
{
    std::lock_guard<std::mutex> lock(mState->mMutex);
    mState->mRecording = on;
}

std::vector<std::string> DDAdapter::TakeRecording()
{
    std::lock_guard<std::mutex> lock(mState->mMutex);
    std::vector<std::string> lines;
    // The swap empties the recording as it is read, so a line is handed out once and the next call
    // starts after it.
    lines.swap(mState->mRecorded);
    return lines;
}

int DDAdapter::GetSurfacesMadeFull() const
{
    std::lock_guard<std::mutex> lock(mState->mMutex);
    return mState->mMadeFull;
}

int DDAdapter::GetSurfacesMadeLegacy() const
{
    std::lock_guard<std::mutex> lock(mState->mMutex);
    return mState->mMadeLegacy;
}

int DDAdapter::GetLiveSurfaces() const
{
    std::lock_guard<std::mutex> lock(mState->mMutex);
    return mState->mLiveSurfaces;
}

uint64_t DDAdapter::GetVideoMemoryUsed() const
{
    std::lock_guard<std::mutex> lock(mState->mMutex);
    return mState->mVideoUsed;
}

// The lock covers only the read. The pointer is not owned: it ends with its device, or when that
// device takes another screen.
DDScreen* DDAdapter::GetCurrentScreen() const
{
    std::lock_guard<std::mutex> lock(mState->mMutex);
    return mState->mCurrentScreen;
}

} // namespace Kolvi
