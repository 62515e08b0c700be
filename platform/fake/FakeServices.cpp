/*
 * Stands in for settings, clipboard, message boxes, URL launches, instance claims and process
 * calls by keeping them in memory, with answers steered by fields such as mFailWrites and
 * mCanShow. The settings, instance and process fakes guard their state with a mutex; the others
 * take no lock.
 */
#include "platform/fake/FakeServices.h"

#include "platform/Threads.h"

namespace Kolvi {

namespace {

// Gives the claimed name back when destroyed, after which it can be claimed again. It refers to
// its owner, which must outlive it.
class FakeGuard : public InstanceGuard {
public:
    FakeGuard(FakeSingleInstance& owner, std::string name)
        : mOwner(owner)
        , mName(std::move(name))
    {
    }
    ~FakeGuard() override { mOwner.Release(mName); }

private:
    FakeSingleInstance& mOwner;
    std::string mName;
};

} // namespace

bool FakeSettingsStore::ReadValue(const std::string& key, const std::string& name, SettingValue& out)
{
    // Cleared first, so a failed read leaves no old value behind. An empty key is refused before
    // it is counted.
    out = {};
    if (key.empty())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    ++mReadCount;
    auto k = mValues.find(key);
    if (k == mValues.end())
        return false;
    auto v = k->second.find(name);
    if (v == k->second.end())
        return false;
    out = v->second;
    return true;
}

bool FakeSettingsStore::WriteValue(const std::string& key, const std::string& name, const SettingValue& value)
{
    if (key.empty())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    // Counts writes refused through mFailWrites too.
    ++mWriteCount;
    if (mFailWrites)
        return false;
    mValues[key][name] = value;
    return true;
}

bool FakeSettingsStore::WriteValueLater(const std::string& key, const std::string& name, const SettingValue& value)
{
    // WriteValue takes and releases the mutex itself, so it must be called before the lock below.
    // The value can be read at once; just its name waits for Flush.
    if (!WriteValue(key, name, value))
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    mLaterNames.push_back(name);
    return true;
}

bool FakeSettingsStore::Flush()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // One entry per flush, so a test can tell which thread did it.
    mFlushThreads.push_back(CurrentThreadId());
    mLaterNames.clear();
    return true;
}

std::vector<std::string> FakeSettingsStore::LaterNames()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLaterNames;
}

std::vector<uint32_t> FakeSettingsStore::FlushThreads()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mFlushThreads;
}

bool FakeSettingsStore::DeleteValue(const std::string& key, const std::string& name)
{
    if (key.empty())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    auto k = mValues.find(key);
    return k != mValues.end() && k->second.erase(name) > 0;
}

bool FakeClipboard::SetText(const std::string& text)
{
    mText = text;
    mHasText = true;
    ++mSetCount;
    return true;
}

bool FakeClipboard::GetText(std::string& text)
{
    // mHasText tells a clipboard holding empty text from one never set.
    text = mHasText ? mText : std::string();
    return mHasText;
}

BoxOutcome FakeMessageBoxes::ShowBox(
    const std::string& text, const std::string& caption, uint32_t flags, Window*, int& chosen)
{
    // A box that can't be shown is not recorded, and chosen is left as it was.
    if (!mCanShow)
        return BoxOutcome::Unseen;
    mShown.push_back({ text, caption, flags });
    // Queued outcomes are used up first, in order; then mAnswerer decides if set, and otherwise
    // the default for the flags.
    if (!mOutcomes.empty()) {
        const BoxAnswer next = mOutcomes.front();
        mOutcomes.pop_front();
        chosen = next.mId;
        return next.mOutcome;
    }
    chosen = mAnswerer ? mAnswerer(text, caption, flags) : DefaultMessageBoxAnswer(flags);
    return BoxOutcome::Chosen;
}

bool FakeUrlOpener::Launch(const std::string& url)
{
    mLaunched.push_back(url);
    return mLaunchSucceeds;
}

InstanceClaim FakeSingleInstance::Claim(const std::string& name, std::function<void()> onNotify)
{
    InstanceClaim claim;
    std::lock_guard<std::mutex> lock(mMutex);
    // A name is taken whether it is listed as another instance's or already owned through this
    // object; claim then carries no new guard.
    if (mOtherInstances.count(name) != 0 || mOwned.count(name) != 0) {
        claim.mOutcome = CLAIM_TAKEN;
        return claim;
    }
    mOwned[name] = std::move(onNotify);
    claim.mOutcome = CLAIM_OWNED;
    claim.mGuard = std::make_unique<FakeGuard>(*this, name);
    return claim;
}

bool FakeSingleInstance::NotifyRunning(const std::string& name)
{
    // The callback is copied under the lock and called after it is released, so it can claim or
    // release a name without deadlock.
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Recorded even when nobody holds the name and the answer is false. A name in
        // mOtherInstances gives true with nothing to call.
        mNotified.push_back(name);
        auto it = mOwned.find(name);
        if (it != mOwned.end())
            notify = it->second;
        else if (mOtherInstances.count(name) == 0)
            return false;
    }
    if (notify)
        notify();
    return true;
}

void FakeSingleInstance::Release(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOwned.erase(name);
}

bool FakeProcess::ChangeWorkingFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Only remembered; the real working folder of the test process stays the same.
    mWorkingFolder = folder;
    return true;
}

void FakeProcess::Exit(int code)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mExitCodes.push_back(code);
    }
    // Thrown in place of ending the process, so control leaves the caller as with a real exit and
    // the test can catch it. The code is recorded first.
    throw FakeExit { code };
}

void FakeProcess::DebugOutput(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDebugLines.push_back(text);
}

void FakeProcess::PlaySoundFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPlayedSounds.push_back(path);
}

} // namespace Kolvi
