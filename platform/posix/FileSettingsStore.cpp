/*
 * Holds the values of each settings key in memory and mirrors them to one file per key. Reads and
 * changes go through Find, which loads the file when a key is first used; a change marks its key,
 * and the caller's thread or the writer thread then saves all marked keys in one pass. mMutex
 * guards the keys and the timing fields and stays held during disk access, so a reader may wait
 * for a save. The private helpers that touch this state expect their caller to hold it.
 */
#include "platform/posix/FileSettingsStore.h"

#include "platform/AtomicFile.h"
#include "platform/Platform.h"
#include "platform/posix/PosixAtomicFileOps.h"
#include "platform/posix/XdgFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr off_t kMaxFileBytes = 1024 * 1024;
constexpr char kFileName[] = "settings.ini";
// The longest name written in the folder: the file's while it is replaced.
constexpr size_t kLongestName = sizeof(kFileName) - 1 + kReplaceTempNameExtra;

// Reads the file into tree. Lines that cannot be read are dropped; the
// damaged file is then set aside for a look (a copy, so the readable values
// stay on disk until the next write) and the debug output says so.
void LoadFile(const std::string& path, SettingsTree& tree)
{
    tree.clear();
    // With O_NOFOLLOW a symbolic link in the file's place fails to open as well, and so counts as
    // no file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return; // no file yet: no values
    struct stat info { };
    std::string text;
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool fits = regular && info.st_size <= kMaxFileBytes;
    if (fits) {
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        // A read may return less than asked for, so it goes on until the size is reached; if the
        // file ends early or a read fails, the text is cut to what arrived.
        while (done < text.size()) {
            const ssize_t n = read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        text.resize(done);
    }
    close(fd);
    // Something other than a regular file is left where it is and gives no values. Past this point
    // the file is either too big or has lines that did not parse.
    if (!regular || (fits && ParseSettings(text, tree)))
        return;
    const std::string aside = path + ".bad";
    // A file too big to be ours is moved aside whole; nothing in it is kept.
    const bool setAside = fits ? ReplaceFile(aside, text, 0600) : rename(path.c_str(), aside.c_str()) == 0;
    WriteDebugOutput("Settings file " + path + " is damaged: "
        + (fits ? "its readable values are kept" : "none of its values are kept")
        + (setAside ? "; it is set aside as " + aside : "; it could not be set aside") + "\r\n");
}

} // namespace

std::string FileSettingsStore::FolderFor(const std::string& key)
{
    return SystemUserFolder(USER_FOLDER_CONFIG, key);
}

std::string FileSettingsStore::FileFor(const std::string& key)
{
    const std::string folder = FolderFor(key);
    return folder.empty() ? std::string() : folder + "/" + kFileName;
}

FileSettingsStore::FileSettingsStore(std::chrono::milliseconds interval)
    : mInterval(interval)
{
}

FileSettingsStore::~FileSettingsStore()
{
    {
        // Set under the mutex, so the writer cannot miss it between its test of mStopping and its
        // wait. The lock is released before Join, as the writer needs it to leave that wait.
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mWake.notify_all();
    mWriter.Join();
    std::lock_guard<std::mutex> lock(mMutex);
    SaveChanged();
}

FileSettingsStore::KeyState* FileSettingsStore::Find(const std::string& key)
{
    const std::string path = FileFor(key);
    if (path.empty())
        return nullptr;
    auto found = mKeys.find(key);
    if (found != mKeys.end())
        return &found->second;
    // A std::map never moves its elements, so the pointer returned stays good when other keys are
    // added later.
    KeyState& state = mKeys[key];
    LoadFile(path, state.mTree);
    return &state;
}

bool FileSettingsStore::Save(const std::string& key, KeyState& state)
{
    const std::string folder = FolderFor(key);
    // An empty answer from MakeOwnPosixFolder is taken as success.
    if (folder.empty() || !MakeOwnPosixFolder(folder, kLongestName).empty())
        return false;
    // The store saves at its end too, which may come after the platform that
    // owns it is uninstalled: it writes with the POSIX operations of the
    // whole process, not the installed platform's.
    AtomicFileOps* ops = GetSetAtomicFileOps();
    return ReplaceFile(folder + "/" + kFileName, SerializeSettings(state.mTree), 0600,
        ops != nullptr ? ops : &SystemAtomicFileOps());
}

bool FileSettingsStore::SaveChanged()
{
    bool ok = true;
    bool saved = false;
    for (auto& [key, state] : mKeys) {
        if (!state.mChanged)
            continue;
        saved = true;
        // A key that could not be written stays changed for the next try.
        if (Save(key, state))
            state.mChanged = false;
        else
            ok = false;
    }
    // A failed try moves the time too, so a disk that refuses writes is not tried again at every
    // change.
    if (saved) {
        mLastSave = Clock::now();
        mEverSaved = true;
    }
    return ok;
}

bool FileSettingsStore::Changed(KeyState& state)
{
    state.mChanged = true;
    // With an interval of 1000 ms and a save at 5000, a change at 5300 is left to the writer,
    // while one at 6200 is saved here. mEverSaved is needed because the clock's zero may lie less
    // than an interval back.
    if (!mEverSaved || Clock::now() - mLastSave >= mInterval)
        return SaveChanged();
    WakeWriter();
    return true;
}

void FileSettingsStore::ChangedForLater(KeyState& state)
{
    state.mChanged = true;
    // Each such change moves the hold forward, so a steady run of them is written by the writer
    // only once it pauses.
    mHoldUntil = Clock::now() + mInterval;
    WakeWriter();
}

void FileSettingsStore::WakeWriter()
{
    if (!mWriter.IsStarted())
        mWriter.Start("settings", [this] { WriterLoop(); });
    mWaiting = true;
    mWake.notify_all();
}

void FileSettingsStore::WriterLoop()
{
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStopping) {
        if (!mWaiting) {
            mWake.wait(lock);
            continue;
        }
        // The later limit wins: a save at 5000 with a 1000 ms interval and a hold until 6400 gives
        // 6400. After any wake the loop works it out anew, since the hold may have moved or a
        // Flush may have cleared mWaiting.
        const Clock::time_point due = std::max(mLastSave + mInterval, mHoldUntil);
        if (Clock::now() < due) {
            mWake.wait_until(lock, due);
            continue;
        }
        mWaiting = false;
        SaveChanged();
    }
}

bool FileSettingsStore::Flush()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mWaiting = false;
    return SaveChanged();
}

bool FileSettingsStore::ReadValue(const std::string& key, const std::string& name, SettingValue& out)
{
    out = {};
    if (key.empty())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    KeyState* state = Find(key);
    if (state == nullptr)
        return false;
    std::string subkey;
    std::string valueName;
    SplitSettingName(name, subkey, valueName);
    auto section = state->mTree.find(subkey);
    if (section == state->mTree.end())
        return false;
    auto value = section->second.find(valueName);
    if (value == section->second.end())
        return false;
    out = value->second;
    return true;
}

bool FileSettingsStore::WriteValue(const std::string& key, const std::string& name, const SettingValue& value)
{
    return Put(key, name, value, false);
}

bool FileSettingsStore::WriteValueLater(const std::string& key, const std::string& name, const SettingValue& value)
{
    return Put(key, name, value, true);
}

bool FileSettingsStore::Put(const std::string& key, const std::string& name, const SettingValue& value, bool later)
{
    if (key.empty())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    KeyState* state = Find(key);
    if (state == nullptr)
        return false;
    std::string subkey;
    std::string valueName;
    SplitSettingName(name, subkey, valueName);
    auto& values = state->mTree[subkey];
    auto held = values.find(valueName);
    // An equal value neither marks the key nor moves the hold; a change already waiting stays
    // waiting.
    if (held != values.end() && held->second == value)
        return true; // nothing to write
    values[valueName] = value;
    if (!later)
        return Changed(*state);
    ChangedForLater(*state);
    return true;
}

bool FileSettingsStore::DeleteValue(const std::string& key, const std::string& name)
{
    if (key.empty())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    KeyState* state = Find(key);
    if (state == nullptr)
        return false;
    std::string subkey;
    std::string valueName;
    SplitSettingName(name, subkey, valueName);
    auto section = state->mTree.find(subkey);
    // Only a value that was really there marks the key changed, so deleting a missing one causes
    // no write.
    if (section == state->mTree.end() || section->second.erase(valueName) == 0)
        return false;
    return Changed(*state);
}

} // namespace Kolvi
