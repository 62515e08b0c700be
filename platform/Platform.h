#pragma once

#include "platform/AtomicFile.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Libraries.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "platform/ProgramSpawner.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/Sockets.h"
#include "platform/Threads.h"
#include "platform/ToolWindows.h"
#include "platform/UrlOpener.h"
#include "platform/UserFolders.h"
#include "platform/Window.h"

#include <memory>
#include <string>

namespace Kolvi {

// The display device and the sound device are libraries over these interfaces
// (platform/gfx, platform/audio): a back end makes them, whoever uses them
// includes their headers.
class AudioSystem;
class DDAdapter;

// Everything the framework asks of the operating system, one object per axis.
// The program installs the system back end once at start (platform/system);
// tests install the fake one (platform/fake).
class Platform {
    // The axis, which a platform made for fewer jobs may lack (the headless
    // one has no windows or devices): asking for a missing one is a fault of
    // the program, which says so and aborts.
    template <typename Pointer> static auto& Axis(const Pointer& axis, const char* name)
    {
        if (axis == nullptr)
            MissingAxis(name);
        return *axis;
    }
    [[noreturn]] static void MissingAxis(const char* name);

public:
    virtual ~Platform();

    Clock& GetClock() { return Axis(mClock, "clock"); }
    WindowSystem& GetWindows() { return Axis(mWindows, "window system"); }
    SettingsStore& GetSettings() { return Axis(mSettings, "settings store"); }
    // Folders, file status, renames (GetFiles in platform/Files.h).
    Files& GetFiles() { return Axis(mFiles, "files axis"); }
    // The steps of an atomic file replace (GetAtomicFileOps in
    // platform/AtomicFile.h, which tests may override).
    AtomicFileOps& GetAtomicFileOps() { return Axis(mAtomicFileOps, "atomic file operations"); }
    // IPv4 sockets and name lookup, for transfers given no sockets of their own.
    Sockets& GetSockets() { return Axis(mSockets, "sockets"); }
    Clipboard& GetClipboard() { return Axis(mClipboard, "clipboard"); }
    MessageBoxes& GetMessageBoxes() { return Axis(mMessageBoxes, "message boxes"); }
    // Small modal windows of plain controls (the demo playback's tools).
    ToolWindows& GetToolWindows() { return Axis(mToolWindows, "tool windows"); }
    UrlOpener& GetUrlOpener() { return Axis(mUrlOpener, "URL opener"); }
    SingleInstance& GetSingleInstance() { return Axis(mSingleInstance, "single instance"); }
    Process& GetProcess() { return Axis(mProcess, "process"); }
    // Other programs started by argument vector.
    ProgramSpawner& GetSpawner() { return Axis(mSpawner, "program spawner"); }
    ThreadPriorities& GetThreadPriorities() { return mThreadPriorities; }
    // The user's own folders for settings, data and caches.
    UserFolders& GetUserFolders() { return Axis(mUserFolders, "user folders"); }
    // The display device's library.
    DDAdapter& GetGraphics() { return Axis(mGraphics, "display device"); }
    // The sound device's library.
    AudioSystem& GetAudio() { return Axis(mAudio, "sound device"); }
    // Libraries loaded by file name at run time ("bass.dll", "fmod.dll").
    Libraries& GetLibraries() { return Axis(mLibraries, "libraries"); }

protected:
    std::unique_ptr<Clock> mClock;
    std::unique_ptr<WindowSystem> mWindows;
    std::unique_ptr<SettingsStore> mSettings;
    std::unique_ptr<Files> mFiles;
    // Not owned: a back end's file operations and sockets are objects of the
    // whole process (they outlive the platform, as writes at exit need).
    AtomicFileOps* mAtomicFileOps = nullptr;
    Sockets* mSockets = nullptr;
    std::unique_ptr<Clipboard> mClipboard;
    std::unique_ptr<MessageBoxes> mMessageBoxes;
    std::unique_ptr<ToolWindows> mToolWindows = std::make_unique<NoToolWindows>();
    std::unique_ptr<UrlOpener> mUrlOpener;
    std::unique_ptr<SingleInstance> mSingleInstance;
    std::unique_ptr<Process> mProcess;
    std::unique_ptr<ProgramSpawner> mSpawner;
    std::unique_ptr<UserFolders> mUserFolders;
    ThreadPriorities mThreadPriorities;
    // Shared pointers, which delete through what the back end that made them
    // saw: this header knows the two only by name.
    std::shared_ptr<DDAdapter> mGraphics;
    std::shared_ptr<AudioSystem> mAudio;
    // Declared last, so unloaded first: its libraries play through mAudio.
    std::unique_ptr<Libraries> mLibraries;
};

// Makes platform the one GetPlatform returns (null uninstalls); the caller
// keeps ownership. Install before any other thread starts.
void InstallPlatform(Platform* platform);
// The installed platform. Using it before one is installed is a fault of the
// program: it says so and aborts.
Platform& GetPlatform();
bool IsPlatformInstalled();
// The installed platform or null, never installing one.
Platform* GetInstalledPlatform();

// Text for the installed platform's debug output; dropped while none is
// installed.
void WriteDebugOutput(const std::string& text);

} // namespace Kolvi
