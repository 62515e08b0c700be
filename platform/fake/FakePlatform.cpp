/*
 * Fills the platform's slots with fakes, keeping typed pointers beside the owning slots so that
 * tests can reach the fakes' own methods, and swaps such a platform in and out as the installed
 * one.
 */
#include "platform/fake/FakePlatform.h"

#include "platform/audio/AudioLibraries.h"
#include "platform/posix/PosixAtomicFileOps.h"

namespace Kolvi {

namespace {
// The slot takes ownership through its own pointer type; the returned raw pointer is valid only as
// long as the object lives.
template <typename T> T* Keep(std::unique_ptr<T> object, auto& slot)
{
    T* raw = object.get();
    slot = std::move(object);
    return raw;
}
} // namespace

FakePlatform::FakePlatform(uint32_t clockStart)
{
    mFakeClock = Keep(std::make_unique<FakeClock>(clockStart), mClock);
    mFakeWindows = Keep(std::make_unique<FakeWindowSystem>(), mWindows);
    mFakeSettings = Keep(std::make_unique<FakeSettingsStore>(), mSettings);
    mFakeFiles = Keep(std::make_unique<FakeFiles>(), mFiles);
    mAtomicFileOps = &SystemAtomicFileOps();
    mSockets = &mFakeSockets;
    mFakeClipboard = Keep(std::make_unique<FakeClipboard>(), mClipboard);
    mFakeMessageBoxes = Keep(std::make_unique<FakeMessageBoxes>(), mMessageBoxes);
    mFakeUrlOpener = Keep(std::make_unique<FakeUrlOpener>(), mUrlOpener);
    mFakeSingleInstance = Keep(std::make_unique<FakeSingleInstance>(), mSingleInstance);
    mFakeProcess = Keep(std::make_unique<FakeProcess>(), mProcess);
    mFakeSpawner = Keep(std::make_unique<FakeProgramSpawner>(), mSpawner);
    mFakeUserFolders = Keep(std::make_unique<FakeUserFolders>(), mUserFolders);
    // Needs mFakeWindows, so the window system has to be made first.
    mGraphics = CreateFakeDDAdapter(mFakeWindows);
    mAudio = CreateFakeAudio();
    // The program's own music libraries, over the fake device; tests replace
    // or remove them.
    mLibraries = std::make_unique<Libraries>();
    DefineAudioLibraries(*mLibraries);
}

void FakePlatform::UseSettingsStore(std::unique_ptr<SettingsStore> store)
{
    // Only the first store is set aside, which keeps mFakeSettings valid; a later call destroys
    // the store it replaces.
    if (!mSetAsideSettings)
        mSetAsideSettings = std::move(mSettings);
    mSettings = std::move(store);
}

ScopedFakePlatform::ScopedFakePlatform(uint32_t clockStart)
    : mPlatform(clockStart)
    , mPrevious(GetInstalledPlatform())
{
    InstallPlatform(&mPlatform);
}

ScopedFakePlatform::~ScopedFakePlatform()
{
    // Runs before mPlatform is destroyed, so the installed pointer doesn't outlive it. Nested
    // scopes must end in reverse order.
    InstallPlatform(mPrevious);
}

} // namespace Kolvi
