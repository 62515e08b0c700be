#pragma once

#include "platform/Platform.h"
#include "platform/fake/FakeAudio.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDDAdapter.h"
#include "platform/fake/FakeFiles.h"
#include "platform/fake/FakeNameResolver.h"
#include "platform/fake/FakeProgramSpawner.h"
#include "platform/fake/FakeServices.h"
#include "platform/fake/FakeUserFolders.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/posix/SocketPosix.h"

namespace Kolvi {

// Every axis faked: a manual clock, scripted messages, in-memory settings
// and clipboard, recorded message boxes, URL launches and process calls,
// files on the disk with failures on demand, atomic replaces on the disk,
// sockets that reach peers by address (a name only through the resolver's
// table), user folders only where a test sets them.
class FakePlatform : public Platform {
public:
    explicit FakePlatform(uint32_t clockStart = 1000);

    FakeClock& GetFakeClock() { return *mFakeClock; }
    FakeWindowSystem& GetFakeWindows() { return *mFakeWindows; }
    FakeSettingsStore& GetFakeSettings() { return *mFakeSettings; }
    FakeFiles& GetFakeFiles() { return *mFakeFiles; }
    FakeClipboard& GetFakeClipboard() { return *mFakeClipboard; }
    FakeMessageBoxes& GetFakeMessageBoxes() { return *mFakeMessageBoxes; }
    FakeUrlOpener& GetFakeUrlOpener() { return *mFakeUrlOpener; }
    FakeSingleInstance& GetFakeSingleInstance() { return *mFakeSingleInstance; }
    FakeProcess& GetFakeProcess() { return *mFakeProcess; }
    FakeProgramSpawner& GetFakeSpawner() { return *mFakeSpawner; }
    FakeNameResolver& GetFakeNameResolver() { return mFakeNameResolver; }
    FakeUserFolders& GetFakeUserFolders() { return *mFakeUserFolders; }

    // The settings go to store from now on (the real file store, for a test
    // of what reaches the disk); the fake one stays, and nothing writes to it
    // any more.
    void UseSettingsStore(std::unique_ptr<SettingsStore> store);

private:
    FakeNameResolver mFakeNameResolver;
    PosixSockets mFakeSockets { mFakeNameResolver };
    FakeClock* mFakeClock;
    FakeWindowSystem* mFakeWindows;
    FakeSettingsStore* mFakeSettings;
    std::unique_ptr<SettingsStore> mSetAsideSettings;
    FakeFiles* mFakeFiles;
    FakeClipboard* mFakeClipboard;
    FakeMessageBoxes* mFakeMessageBoxes;
    FakeUrlOpener* mFakeUrlOpener;
    FakeSingleInstance* mFakeSingleInstance;
    FakeProcess* mFakeProcess;
    FakeProgramSpawner* mFakeSpawner;
    FakeUserFolders* mFakeUserFolders;
};

// Installs a fresh FakePlatform for its lifetime and puts back whatever was
// installed before.
class ScopedFakePlatform {
public:
    explicit ScopedFakePlatform(uint32_t clockStart = 1000);
    ~ScopedFakePlatform();
    ScopedFakePlatform(const ScopedFakePlatform&) = delete;
    ScopedFakePlatform& operator=(const ScopedFakePlatform&) = delete;

    FakePlatform& Get() { return mPlatform; }
    FakePlatform* operator->() { return &mPlatform; }

private:
    FakePlatform mPlatform;
    Platform* mPrevious;
};

} // namespace Kolvi
