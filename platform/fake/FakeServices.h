#pragma once

#include "platform/Clipboard.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/UrlOpener.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Kolvi {

// Settings kept in memory, per key and full value name.
class FakeSettingsStore : public SettingsStore {
public:
    bool ReadValue(const std::string& key, const std::string& name, SettingValue& out) override;
    bool WriteValue(const std::string& key, const std::string& name, const SettingValue& value) override;
    // Written as WriteValue, and kept in mLaterNames until a Flush.
    bool WriteValueLater(const std::string& key, const std::string& name, const SettingValue& value) override;
    bool DeleteValue(const std::string& key, const std::string& name) override;
    // Notes the calling thread and forgets mLaterNames.
    bool Flush() override;

    bool mFailWrites = false;
    int mReadCount = 0;
    int mWriteCount = 0;
    std::map<std::string, std::map<std::string, SettingValue>> mValues;
    // Reading these while other threads may use the store: LaterNames and
    // FlushThreads.
    std::vector<std::string> LaterNames();
    std::vector<uint32_t> FlushThreads();

private:
    std::mutex mMutex;
    std::vector<std::string> mLaterNames;
    std::vector<uint32_t> mFlushThreads;
};

class FakeClipboard : public Clipboard {
public:
    bool SetText(const std::string& text) override;
    bool GetText(std::string& text) override;

    std::string mText;
    bool mHasText = false;
    int mSetCount = 0;
};

// Records every box and ends it from a queue of scripted outcomes, then with
// the answerer, then with the box's default answer.
class FakeMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        std::string mText;
        std::string mCaption;
        uint32_t mFlags;
    };

    // The next box ends with this button chosen.
    void QueueAnswer(int answer) { mOutcomes.push_back({ answer, BoxOutcome::Chosen }); }
    // The next box ends so without a button (closed, or withdrawn by a
    // request to end).
    void QueueOutcome(BoxOutcome outcome) { mOutcomes.push_back({ 0, outcome }); }

    std::vector<Shown> mShown;
    std::deque<BoxAnswer> mOutcomes;
    // What went to stderr, one entry per line; false: no box can be shown.
    std::vector<std::string> mErrorLines;
    bool mCanShow = true;

protected:
    BoxOutcome ShowBox(const std::string& text, const std::string& caption, uint32_t flags, Window* owner,
        int& chosen) override;
    void WriteErrorLine(const std::string& line) override { mErrorLines.push_back(line); }
};

// Checks targets exactly like the real opener, then records the address
// instead of starting a browser.
class FakeUrlOpener : public UrlOpener {
public:
    std::vector<std::string> mLaunched;
    bool mLaunchSucceeds = true;

protected:
    bool Launch(const std::string& url) override;
};

// Names claimed in this object. A name added to mOtherInstances counts as
// held by another process; notifying it is recorded in mNotified.
class FakeSingleInstance : public SingleInstance {
public:
    InstanceClaim Claim(const std::string& name, std::function<void()> onNotify) override;
    bool NotifyRunning(const std::string& name) override;
    void Release(const std::string& name);

    std::set<std::string> mOtherInstances;
    std::vector<std::string> mNotified;

private:
    std::mutex mMutex;
    std::map<std::string, std::function<void()>> mOwned;
};

// Thrown by FakeProcess::Exit so a test can see the exit without ending.
struct FakeExit {
    int mCode;
};

class FakeProcess : public Process {
public:
    std::string ProgramPath() override { return mProgramPath; }
    std::string CommandLine() override { return mCommandLine; }
    bool ChangeWorkingFolder(const std::string& folder) override;
    [[noreturn]] void Exit(int code) override;
    void DebugOutput(const std::string& text) override;
    void PlaySoundFile(const std::string& path) override;
    std::string ReadFileVersion(const std::string&) override { return mFileVersion; }
    bool HasSoundLibrary() override { return mHasSoundLibrary; }

    std::string mProgramPath = "/opt/vorns/vorns";
    std::string mCommandLine = "/opt/vorns/vorns";
    std::string mWorkingFolder;
    std::string mFileVersion;
    bool mHasSoundLibrary = true;
    std::vector<int> mExitCodes;
    std::vector<std::string> mDebugLines;
    std::vector<std::string> mPlayedSounds;

private:
    std::mutex mMutex;
};

} // namespace Kolvi
