#pragma once

#include "platform/Settings.h"
#include "platform/Threads.h"
#include "platform/posix/SettingsFile.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace Kolvi {

// Settings in the user's configuration folder: $XDG_CONFIG_HOME (or
// ~/.config), then a folder named from the settings key holding
// "settings.ini". The folder is 0700 and the file 0600; a write replaces the
// file whole (temporary file, then rename), so a crash never leaves half a
// file.
//
// A key's file is read once, on first use; the values then live in memory.
// Changes are written in batches: a change after a quiet interval is written
// at once, later ones at most once an interval by a writer thread, and all
// that waits on Flush and when the store goes. A change made with
// WriteValueLater is never written on the caller's thread: it waits for
// Flush, or for the writer an interval later. Lines of the file that cannot
// be read are dropped and the rest kept; the damaged file is then set aside
// as "settings.ini.bad" and the debug output says so once.
class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(std::chrono::milliseconds interval = std::chrono::seconds(1));
    ~FileSettingsStore() override;
    FileSettingsStore(const FileSettingsStore&) = delete;
    FileSettingsStore& operator=(const FileSettingsStore&) = delete;

    bool ReadValue(const std::string& key, const std::string& name, SettingValue& out) override;
    // True once the value is held; a batched write that fails on the disk is
    // kept waiting and shows in Flush.
    bool WriteValue(const std::string& key, const std::string& name, const SettingValue& value) override;
    bool WriteValueLater(const std::string& key, const std::string& name, const SettingValue& value) override;
    bool DeleteValue(const std::string& key, const std::string& name) override;
    bool Flush() override;

    // The folder for a key; empty when no configuration folder is known.
    static std::string FolderFor(const std::string& key);
    static std::string FileFor(const std::string& key);

private:
    struct KeyState {
        SettingsTree mTree;
        bool mChanged = false;
    };
    using Clock = std::chrono::steady_clock;

    // The key's values, read from the file on first use; null when the key
    // has no file name.
    KeyState* Find(const std::string& key);
    bool Save(const std::string& key, KeyState& state);
    // Writes every changed key; false when one failed. Called with mMutex.
    bool SaveChanged();
    bool Put(const std::string& key, const std::string& name, const SettingValue& value, bool later);
    // After a change: written now after a quiet interval, else by the writer.
    bool Changed(KeyState& state);
    // After a change that must not be written now: by the writer, an
    // interval from now, unless a Flush comes first.
    void ChangedForLater(KeyState& state);
    void WakeWriter();
    void WriterLoop();

    const std::chrono::milliseconds mInterval;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::map<std::string, KeyState> mKeys;
    Clock::time_point mLastSave {};
    // The writer saves nothing before this (changes kept for later).
    Clock::time_point mHoldUntil {};
    bool mEverSaved = false;
    bool mWaiting = false;
    bool mStopping = false;
    Thread mWriter;
};

} // namespace Kolvi
