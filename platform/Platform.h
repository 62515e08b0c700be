#pragma once

#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Libraries.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "platform/ProgramSpawner.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/Threads.h"
#include "platform/ToolWindows.h"
#include "platform/UrlOpener.h"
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
public:
    virtual ~Platform();

    Clock& GetClock() { return *mClock; }
    WindowSystem& GetWindows() { return *mWindows; }
    SettingsStore& GetSettings() { return *mSettings; }
    // Folders, file status, renames; see GetFiles in platform/Files.h for
    // code that may run without a platform.
    Files& GetFiles() { return *mFiles; }
    Clipboard& GetClipboard() { return *mClipboard; }
    MessageBoxes& GetMessageBoxes() { return *mMessageBoxes; }
    // Small modal windows of plain controls (the demo playback's tools).
    ToolWindows& GetToolWindows() { return *mToolWindows; }
    UrlOpener& GetUrlOpener() { return *mUrlOpener; }
    SingleInstance& GetSingleInstance() { return *mSingleInstance; }
    Process& GetProcess() { return *mProcess; }
    // Other programs started by argument vector.
    ProgramSpawner& GetSpawner() { return *mSpawner; }
    ThreadPriorities& GetThreadPriorities() { return mThreadPriorities; }
    // The display device's library.
    DDAdapter& GetGraphics() { return *mGraphics; }
    // The sound device's library.
    AudioSystem& GetAudio() { return *mAudio; }
    // Libraries loaded by file name at run time ("bass.dll", "fmod.dll").
    Libraries& GetLibraries() { return *mLibraries; }

protected:
    std::unique_ptr<Clock> mClock;
    std::unique_ptr<WindowSystem> mWindows;
    std::unique_ptr<SettingsStore> mSettings;
    std::unique_ptr<Files> mFiles;
    std::unique_ptr<Clipboard> mClipboard;
    std::unique_ptr<MessageBoxes> mMessageBoxes;
    std::unique_ptr<ToolWindows> mToolWindows = std::make_unique<NoToolWindows>();
    std::unique_ptr<UrlOpener> mUrlOpener;
    std::unique_ptr<SingleInstance> mSingleInstance;
    std::unique_ptr<Process> mProcess;
    std::unique_ptr<ProgramSpawner> mSpawner;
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
// installed (code that may run without a platform, such as the file readers).
void WriteDebugOutput(const std::string& text);

} // namespace Kolvi
