/*
 * Lets one copy of the program per user and name run, and lets a later copy signal the one already
 * running. Ownership is an exclusive flock on a file in a private per-user folder; beside it the
 * owner listens on a Unix socket, where a bare connection is the whole message. Claim takes the
 * lock first and hands it to a guard, whose listener thread calls the callback until the guard is
 * destroyed. NotifyRunning derives the same socket path from the name and connects to it.
 */
#include "platform/posix/PosixSingleInstance.h"

#include "platform/Threads.h"
#include "platform/posix/TiedChildren.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Kolvi {

namespace {

// lstat does not follow a link, so a link to a folder fails here. Any permission bit for group or
// others fails too: 0700 passes, while 0750 & 0077 leaves 0050.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info { };
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid()
        && (info.st_mode & 0077) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating zero has to fit as well: with the 108-byte sun_path of Linux the longest
    // path accepted is 107 bytes.
    if (path.size() >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

class PosixInstanceGuard : public InstanceGuard {
public:
    PosixInstanceGuard(int lockFd, std::string socketPath, std::function<void()> onNotify)
        : mLockFd(lockFd)
        , mSocketPath(std::move(socketPath))
        , mOnNotify(std::move(onNotify))
    {
        KeepFromChildren(mLockFd);
    }

    ~PosixInstanceGuard() override
    {
        // mListenFd is set after the whole setup has succeeded, so it also tells whether the pipe
        // and the thread exist. The thread must be joined before the descriptors are closed, since
        // it polls them, and the socket's name goes while the lock is still held, so it cannot be
        // one that a next owner has just bound.
        if (mListenFd >= 0) {
            const char stop = 1;
            while (write(mWakePipe[1], &stop, 1) < 0 && errno == EINTR) { }
            mListener.Join();
            ReturnToChildren(mListenFd);
            close(mListenFd);
            close(mWakePipe[0]);
            close(mWakePipe[1]);
            unlink(mSocketPath.c_str());
        }
        // The lock file stays: removing it would race with a starting copy.
        ReturnToChildren(mLockFd);
        close(mLockFd);
    }

    // Listening is best effort: without it the guard still keeps a
    // second copy from running.
    void StartListening()
    {
        sockaddr_un address {};
        if (!FillAddress(mSocketPath, address))
            return;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        unlink(mSocketPath.c_str()); // left by a copy that died; we hold the lock
        // The mode is narrowed before listen, as connections are refused until then. bind needs
        // the name to be free, hence the unlink above.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || chmod(mSocketPath.c_str(), 0600) != 0 || listen(fd, 4) != 0
            || pipe2(mWakePipe, O_CLOEXEC) != 0) {
            close(fd);
            unlink(mSocketPath.c_str());
            return;
        }
        mListenFd = fd;
        KeepFromChildren(mListenFd);
        mListener.Start("instance", [this]() { Listen(); });
    }

private:
    void Listen()
    {
        for (;;) {
            pollfd fds[2] = { { mListenFd, POLLIN, 0 }, { mWakePipe[0], POLLIN, 0 } };
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The stop byte is looked at before the socket, so waiting connections do not hold up
            // the destructor.
            if ((fds[1].revents & POLLIN) != 0)
                return;
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            const int client = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ucred peer {};
            socklen_t size = sizeof peer;
            // The kernel records the peer's identity when it connects, so this works even though
            // NotifyRunning closes its end at once.
            const bool sameUser
                = getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
            close(client); // the notification carries no data
            // Runs on the listener thread. The callback must not destroy the guard or wait for its
            // destruction, because the destructor joins this very thread.
            if (sameUser && mOnNotify)
                mOnNotify();
        }
    }

    int mLockFd;
    std::string mSocketPath;
    std::function<void()> mOnNotify;
    int mListenFd = -1;
    int mWakePipe[2] = { -1, -1 };
    Thread mListener;
};

} // namespace

std::string PosixSingleInstance::RuntimeFolder()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime))
        return runtime;
    const std::string fallback = "/tmp/kolvi-runtime-" + std::to_string(geteuid());
    // An existing folder is accepted here and judged by the check below, since anyone can create
    // names in /tmp.
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Somebody else's folder, a link, or one others may enter: not ours.
    return IsPrivateFolder(fallback) ? fallback : std::string();
}

// Makes a name usable as a single path component: "My App/1" becomes "kolvi-My_App_1". Different
// names can meet in one result, such as "a b" and "a_b", or two that agree in their first 64
// bytes; they then share one lock.
std::string PosixSingleInstance::FileBase(const std::string& name)
{
    std::string out;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '.' || c == '_' || c == '-';
        out += plain ? c : '_';
    }
    if (out.size() > 64)
        out.resize(64);
    return "kolvi-" + out;
}

InstanceClaim PosixSingleInstance::Claim(const std::string& name, std::function<void()> onNotify)
{
    InstanceClaim claim;
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return claim;
    const std::string base = folder + "/" + FileBase(name);
    const int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return claim;
    // The lock belongs to this opening of the file, so a second Claim of the same name within one
    // process is also told it is taken. LOCK_NB makes that answer immediate.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        close(fd);
        claim.mOutcome = taken ? CLAIM_TAKEN : CLAIM_FAILED;
        return claim;
    }
    // From here the guard owns fd and its destructor closes it. It lives on the heap, so the
    // pointer its listener thread holds stays valid when the guard is moved into the claim.
    auto guard = std::make_unique<PosixInstanceGuard>(fd, base + ".sock", std::move(onNotify));
    guard->StartListening();
    claim.mOutcome = CLAIM_OWNED;
    claim.mGuard = std::move(guard);
    return claim;
}

bool PosixSingleInstance::NotifyRunning(const std::string& name)
{
    const std::string folder = RuntimeFolder();
    sockaddr_un address {};
    if (folder.empty() || !FillAddress(folder + "/" + FileBase(name) + ".sock", address))
        return false;
    // The running copy may hold the lock a moment before it listens.
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        // Success means the connection was queued at the socket, not that the callback has run.
        // With 25 ms between tries, 40 attempts give up after about one second.
        if (connected)
            return true;
        usleep(25000);
    }
    return false;
}

} // namespace Kolvi
