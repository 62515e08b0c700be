#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kolvi {

namespace {

std::atomic<uint64_t> gTempCounter { 0 };

// Six characters from [0-9a-z], different on every call of the process.
std::string TempSuffix()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t value = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ (static_cast<uint64_t>(getpid()) << 8)
        ^ gTempCounter.fetch_add(0x9E3779B97F4A7C15ull);
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
        value /= 36;
    }
    return suffix;
}

class PosixAtomicFileOps : public AtomicFileOps {
public:
    FILE* CreateTemp(const std::string& target, unsigned permissions, std::string& tempPath) override
    {
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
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
            if (keepMode && fchmod(fd, info.st_mode & permissions & 07777) != 0) {
                close(fd);
                unlink(path.c_str());
                return nullptr;
            }
            FILE* file = fdopen(fd, "wb");
            if (file == nullptr) {
                close(fd);
                unlink(path.c_str());
                return nullptr;
            }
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
        return rename(from.c_str(), to.c_str()) == 0;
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

    void Remove(const std::string& path) override { unlink(path.c_str()); }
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
