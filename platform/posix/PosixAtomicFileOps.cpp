#include "platform/posix/PosixAtomicFileOps.h"

#include "platform/posix/PosixFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Kolvi {

namespace {

std::atomic<uint64_t> gTempCounter { 0 };
constexpr size_t kSuffixLength = 6;
static_assert(kSuffixLength + 2 == kReplaceTempNameExtra, "the dot before the name and the one before the suffix");

// Six characters from [0-9a-z], different on every call of the process.
std::string TempSuffix()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t value = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ (static_cast<uint64_t>(getpid()) << 8)
        ^ gTempCounter.fetch_add(0x9E3779B97F4A7C15ull);
    std::string suffix;
    for (size_t i = 0; i < kSuffixLength; ++i) {
        suffix += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
        value /= 36;
    }
    return suffix;
}

// Whether a folder entry is a temporary of ours for the file name: "." +
// name + "." + six characters of TempSuffix.
bool IsTempName(const std::string& entry, const std::string& name)
{
    const size_t prefix = name.size() + 2;
    if (entry.size() != prefix + kSuffixLength || entry[0] != '.' || entry.compare(1, name.size(), name) != 0
        || entry[prefix - 1] != '.')
        return false;
    for (size_t i = prefix; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

int LockExclusive(int fd, int flags)
{
    int result;
    do {
        result = flock(fd, LOCK_EX | flags);
    } while (result != 0 && errno == EINTR);
    return result;
}

class PosixAtomicFileOps : public AtomicFileOps {
public:
    // Held whole under the lock of the set, so that no sweep of this process
    // runs between the making of a temporary and its entry in mLive.
    FILE* CreateTemp(const std::string& target, unsigned permissions, std::string& tempPath) override
    {
        std::lock_guard<std::mutex> guard(mMutex);
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        RemoveAbandonedTemps(folder, name);
        struct stat info { };
        const bool keepMode = stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = folder + "." + name + "." + TempSuffix();
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                static_cast<mode_t>(permissions & 0777));
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return nullptr;
            }
            // Locked at once: a sweep takes an unlocked temporary for a dead
            // writer's. A sweep of another process that came in the moment
            // between the open and the lock has removed the name: start again
            // under a new one. Where the file system has no locks nothing is
            // swept, and the file is written all the same.
            struct stat made { };
            const bool locked = LockExclusive(fd, 0) == 0;
            if (fstat(fd, &made) != 0) {
                close(fd);
                unlink(path.c_str());
                return nullptr;
            }
            if (locked && made.st_nlink == 0) {
                close(fd);
                continue;
            }
            if (keepMode && fchmod(fd, info.st_mode & permissions & 07777) != 0) {
                close(fd);
                unlink(path.c_str());
                return nullptr;
            }
            // The lock lives on a second descriptor until the temporary is
            // renamed or removed, past the close of the file.
            const int lock = locked ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
            FILE* file = fdopen(fd, "wb");
            if (file == nullptr || (locked && lock < 0)) {
                if (file != nullptr)
                    fclose(file);
                else
                    close(fd);
                if (lock >= 0)
                    close(lock);
                unlink(path.c_str());
                return nullptr;
            }
            mLive[path] = LiveTemp { lock, made.st_dev, made.st_ino };
            tempPath = path;
            return file;
        }
        return nullptr;
    }

    bool Write(FILE* file, const void* data, size_t size) override
    {
        return fwrite(data, 1, size, file) == size;
    }

    bool Flush(FILE* file) override { return fflush(file) == 0; }

    bool Sync(FILE* file) override
    {
        int result;
        do {
            result = fsync(fileno(file));
        } while (result != 0 && errno == EINTR);
        return result == 0;
    }

    bool Close(FILE* file) override { return fclose(file) == 0; }

    bool Rename(const std::string& from, const std::string& to) override
    {
        const bool renamed = rename(from.c_str(), to.c_str()) == 0;
        Unlock(from);
        return renamed;
    }

    bool SyncFolder(const std::string& folder) override
    {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int result;
        do {
            result = fsync(fd);
        } while (result != 0 && errno == EINTR);
        // Some file systems cannot sync a folder at all; nothing more to do there.
        const bool ok = result == 0 || errno == EINVAL;
        close(fd);
        return ok;
    }

    void Remove(const std::string& path) override
    {
        unlink(path.c_str());
        Unlock(path);
    }

private:
    struct LiveTemp {
        int mLock; // the descriptor holding the lock, or -1 without one
        dev_t mDevice;
        ino_t mInode;
    };

    // Temporaries that killed saves left beside the file, removed before the
    // next save of the same file.
    void RemoveAbandonedTemps(const std::string& folder, const std::string& name)
    {
        std::vector<FolderEntry> entries;
        SystemFiles().ListFolder(folder.empty() ? "." : folder, entries);
        for (const FolderEntry& entry : entries) {
            if (IsTempName(entry.mName, name))
                RemoveIfAbandoned(folder + entry.mName);
        }
    }

    // Removes the temporary at path when no writer holds its lock: its writer
    // died before it could finish (a killed save). A writer holds the lock on
    // its temporary from the moment it made it until it renamed or removed
    // it; one of this process is known by its entry in mLive as well, since
    // some file systems lend a lock to the whole process. A file this user
    // does not own is left alone.
    void RemoveIfAbandoned(const std::string& path)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return;
        struct stat held { };
        struct stat named { };
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() && !IsLive(held)
            && LockExclusive(fd, LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            unlink(path.c_str());
        close(fd); // lets go of the lock
    }

    bool IsLive(const struct stat& file) const
    {
        for (const auto& [path, live] : mLive) {
            if (live.mDevice == file.st_dev && live.mInode == file.st_ino)
                return true;
        }
        return false;
    }

    void Unlock(const std::string& tempPath)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        const auto found = mLive.find(tempPath);
        if (found == mLive.end())
            return;
        if (found->second.mLock >= 0)
            close(found->second.mLock);
        mLive.erase(found);
    }

    std::mutex mMutex;
    std::map<std::string, LiveTemp> mLive; // this process's temporaries, by path
};

} // namespace

AtomicFileOps& SystemAtomicFileOps()
{
    // Never destroyed: settings and other files are still written while
    // the program's statics are being torn down at exit.
    static PosixAtomicFileOps* ops = new PosixAtomicFileOps;
    return *ops;
}

} // namespace Kolvi
