#pragma once

// Shared state behind the display objects; for the gfx sources only.

#include "platform/gfx/DDAdapter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kolvi {

class DDDevice;
class DDScreen;
class DDSurface;
class Window;
class WindowSystem;

// What the adapter and everything made from it share. Lives as long as the
// longest-lived object.
struct DDAdapterState {
    DDAdapterConfig mConfig;
    DDFaults mFaults;
    DDAdapter::ScreenFactory mScreens;
    WindowSystem* mWindows = nullptr;
    // The system's monitor frequency for a window (0 when unknown); null: none.
    std::function<int(Window*)> mSystemFrequency;

    std::mutex mMutex; // guards the fields below
    bool mRecording = false;
    std::vector<std::string> mRecorded;
    int mMadeFull = 0;
    int mMadeLegacy = 0;
    int mLiveSurfaces = 0;
    uint64_t mVideoUsed = 0;
    DDScreen* mCurrentScreen = nullptr;

    void Record(const std::string& line);
    bool IsRecording();
    bool TakeVideoMemory(uint64_t bytes);
    void GiveVideoMemory(uint64_t bytes);
};

// What a device and its surfaces share. Surfaces keep it, so a surface that
// outlives its device stays safe to call (it reports itself lost).
struct DDDeviceCore {
    std::shared_ptr<DDAdapterState> mState;
    std::atomic<bool> mAlive { true };
    std::atomic<uint32_t> mGeneration { 0 };

    std::mutex mMutex; // guards the two pointers and the changed part
    DDDevice* mDevice = nullptr; // cleared when the device goes
    DDSurface* mPrimary = nullptr; // the shown surface while it lives (not held)
    // What the primary's writes changed since it was last shown.
    bool mChangedAll = true;
    DDRect mChanged;

    // A write to the primary surface is done (written: the part it wrote;
    // null: all of it): show it.
    GfxResult PrimaryWritten(const DDRect* written = nullptr);
    // Adds a written part to the changed one (with mMutex held).
    void AddChanged(const DDRect* written);
};

} // namespace Kolvi
