#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace KolviTest {

// One accepted connection, as a server script sees it. Calls block; the
// server's destructor unblocks them by shutting the connection down.
class LoopbackConnection {
public:
    explicit LoopbackConnection(int fd)
        : mFd(fd)
    {
    }
    // Reads until count bytes have come, or the peer closed.
    std::string Read(size_t count);
    // Reads until the peer closes; what came meanwhile.
    std::string ReadToClose();
    void Write(const std::string& bytes);
    void Close();

private:
    int mFd;
};

// A TCP server on 127.0.0.1 with an ephemeral port that runs script on its
// own thread for each connection it accepts, one after the other (one
// connection unless told more).
class LoopbackServer {
public:
    using Script = std::function<void(LoopbackConnection&)>;

    explicit LoopbackServer(Script script, int connections = 1);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return mPort; }
    // Waits for the script to end.
    void Join();

private:
    int mListener = -1;
    int mPort = 0;
    std::atomic<int> mConnection { -1 };
    std::thread mThread;
};

// A port on 127.0.0.1 that nothing listens on.
int ClosedLoopbackPort();

} // namespace KolviTest
