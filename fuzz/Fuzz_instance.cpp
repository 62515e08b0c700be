// What the single-instance socket takes from another process. A running
// copy's listener (PosixSingleInstance, in a runtime folder of the fuzzer's
// own) meets the clients the input scripts, one byte an action: a
// connection opened, bytes written on the newest one (the next byte says
// how many, the bytes that follow are sent), its writing side shut, the
// oldest one closed. Every connection made comes through as one
// notification and nothing else does; a later copy's knock (NotifyRunning)
// is still heard; the listener never stops or waits on a client.

#include "platform/posix/PosixSingleInstance.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t kMostOpen = 8;
// Only a listener that stopped comes near it.
constexpr auto kHeardWithin = std::chrono::seconds(10);
const char kName[] = "Fuzz Instance";

std::atomic<int> gHeard { 0 };
Kolvi::PosixSingleInstance gInstances;
std::unique_ptr<Kolvi::InstanceGuard> gGuard;
std::string gFolder;
std::string gSocketPath;

// The listener stops and the runtime folder goes with the fuzzer's end.
void RemoveRuntimeFolder()
{
    gGuard.reset();
    unlink((gFolder + "/" + Kolvi::PosixSingleInstance::FileBase(kName) + ".lock").c_str());
    rmdir(gFolder.c_str());
}

int Connect()
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (gSocketPath.size() >= sizeof address.sun_path)
        std::abort();
    gSocketPath.copy(address.sun_path, gSocketPath.size());
    for (;;) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            std::abort();
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        // With the backlog full the connection waits, and the fuzzer's own
        // timer may interrupt the wait: a new attempt.
        const int error = errno;
        close(fd);
        if (error != EINTR)
            std::abort(); // the listener is gone
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/kolvi-fuzz-instance-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    setenv("XDG_RUNTIME_DIR", folder, 1);
    Kolvi::InstanceClaim claim = gInstances.Claim(kName, []() { gHeard.fetch_add(1); });
    if (claim.mOutcome != Kolvi::CLAIM_OWNED)
        std::abort();
    gGuard = std::move(claim.mGuard);
    gFolder = folder;
    gSocketPath = gFolder + "/" + Kolvi::PosixSingleInstance::FileBase(kName) + ".sock";
    std::atexit(RemoveRuntimeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int before = gHeard.load();
    int made = 0;
    std::deque<int> open;
    for (size_t i = 0; i < size; ++i) {
        switch (data[i] % 4) {
        case 0:
            if (open.size() < kMostOpen) {
                open.push_back(Connect());
                ++made;
            }
            break;
        case 1: {
            const size_t count = i + 1 < size ? data[++i] % 64 : 0;
            const size_t sent = std::min(count, size - i - 1);
            // The listener may have closed its end already: no SIGPIPE,
            // and a full buffer does not wait.
            if (!open.empty() && sent > 0)
                send(open.back(), data + i + 1, sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            i += sent;
            break;
        }
        case 2:
            if (!open.empty())
                shutdown(open.back(), SHUT_WR);
            break;
        default:
            if (!open.empty()) {
                close(open.front());
                open.pop_front();
            }
            break;
        }
    }
    for (const int fd : open)
        close(fd);
    if (!gInstances.NotifyRunning(kName))
        std::abort();
    const int expected = before + made + 1;
    const auto giveUp = std::chrono::steady_clock::now() + kHeardWithin;
    while (gHeard.load() < expected) {
        if (std::chrono::steady_clock::now() > giveUp)
            std::abort();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // One notification per connection, none more: a stray one shows here,
    // or in the next input's count.
    if (gHeard.load() != expected)
        std::abort();
    return 0;
}
