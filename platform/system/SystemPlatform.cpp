#include "platform/system/SystemPlatform.h"

#include "platform/Platform.h"
#include "platform/audio/AudioLibraries.h"
#include "platform/audio/AudioSystem.h"
#include "platform/gfx/D3DDevice.h"
#include "platform/gfx/DDAdapter.h"
#include "platform/posix/FileSettingsStore.h"
#include "platform/posix/PosixAtomicFileOps.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/PosixProcess.h"
#include "platform/posix/PosixProgramSpawner.h"
#include "platform/posix/PosixSingleInstance.h"
#include "platform/posix/SocketPosix.h"
#include "platform/posix/SpawnUrlOpener.h"
#include "platform/posix/WriteSignals.h"
#include "platform/posix/XdgFolders.h"
#include "platform/sdl/audio/SdlAudioOutput.h"
#include "platform/sdl/d3d/SdlDirect3D.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/sdl/windows/SdlClipboard.h"
#include "platform/sdl/windows/SdlMessageBoxes.h"
#include "platform/sdl/windows/SdlToolWindows.h"
#include "platform/sdl/windows/SdlWindowSystem.h"

namespace Kolvi {

namespace {

class SystemPlatform : public Platform {
public:
    SystemPlatform()
    {
        // Before any connection is made: a display server or a web server
        // that goes away, or a file that grows past the size limit, is then
        // a failed write, which its writer handles.
        IgnoreWriteSignals();
        mClock = std::make_unique<PosixClock>();
        auto windows = std::make_unique<SdlWindowSystem>(*mClock);
        SdlWindowSystem* sdlWindows = windows.get();
        mWindows = std::move(windows);
        mSettings = std::make_unique<FileSettingsStore>();
        mFiles = std::make_unique<PosixFiles>();
        mAtomicFileOps = &SystemAtomicFileOps();
        mSockets = &GetSystemSockets();
        mClipboard = std::make_unique<SdlClipboard>();
        mMessageBoxes = std::make_unique<SdlMessageBoxes>(sdlWindows);
        mToolWindows = std::make_unique<SdlToolWindows>(sdlWindows);
        mUrlOpener = std::make_unique<SpawnUrlOpener>();
        mSingleInstance = std::make_unique<PosixSingleInstance>();
        mProcess = std::make_unique<PosixProcess>([this]() { StopDevices(); });
        mSpawner = std::make_unique<PosixProgramSpawner>();
        mUserFolders = std::make_unique<PosixUserFolders>();
        mThreadPriorities.SetApplied(true);
        mGraphics = CreateSystemDDAdapter(mWindows.get());
        // The display devices' 3D library: SDL's renderer.
        mD3D = std::make_unique<SdlD3DSystem>();
        mPreviousD3D = InstallD3DSystem(mD3D.get());
        mAudio = CreateSystemAudio();
        mLibraries = std::make_unique<Libraries>();
        DefineAudioLibraries(*mLibraries);
    }

    ~SystemPlatform() override
    {
        StopDevices();
        InstallD3DSystem(mPreviousD3D);
        // The window system shuts SDL down; it goes last of the SDL users.
        mClipboard.reset();
        mMessageBoxes.reset();
        mWindows.reset();
    }

private:
    // Also run by Exit, before the static objects go. Static objects made
    // after the platform (the music libraries' own state among them) go
    // before it, so its unloads would meet them destroyed; and the feeder
    // threads and the sound card's thread would run on meanwhile. They end
    // here.
    void StopDevices()
    {
        mLibraries.reset(); // the music libraries play through mAudio
        mGraphics.reset();
        mAudio.reset();
    }

    std::unique_ptr<SdlD3DSystem> mD3D;
    D3DSystem* mPreviousD3D = nullptr;
};

std::unique_ptr<Platform> gSystemPlatform;

} // namespace

std::unique_ptr<Platform> CreateSystemPlatform()
{
    return std::make_unique<SystemPlatform>();
}

Platform& InstallSystemPlatform()
{
    if (!gSystemPlatform)
        gSystemPlatform = CreateSystemPlatform();
    InstallPlatform(gSystemPlatform.get());
    return *gSystemPlatform;
}

} // namespace Kolvi
