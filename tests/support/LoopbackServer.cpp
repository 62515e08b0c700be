/*
 * Plays the server side of a TCP connection from a script. The constructor binds and listens on
 * the caller's thread, so clients can connect as soon as it returns, while a second thread accepts
 * and runs the script. That thread shares the current descriptor through mConnection, and the
 * destructor uses it to wake a blocked script before it joins the thread and closes the sockets.
 */
#include "LoopbackServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace KolviTest {

namespace {

// A socket bound to 127.0.0.1 with a port the system chose.
int BindLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The zeroed address holds port 0, which asks the system for a free one; getsockname then
    // writes the chosen port back.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("bind");
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

std::string LoopbackConnection::Read(size_t count)
{
    std::string bytes;
    char piece[4096];
    while (bytes.size() < count) {
        // Asks for no more than is still missing, so later bytes stay in the socket for the next
        // read.
        const ssize_t n = recv(mFd, piece, std::min(sizeof piece, count - bytes.size()), 0);
        if (n <= 0)
            break;
        bytes.append(piece, static_cast<size_t>(n));
    }
    return bytes;
}

std::string LoopbackConnection::ReadToClose()
{
    std::string bytes;
    char piece[4096];
    for (;;) {
        const ssize_t n = recv(mFd, piece, sizeof piece, 0);
        if (n <= 0)
            return bytes;
        bytes.append(piece, static_cast<size_t>(n));
    }
}

void LoopbackConnection::Write(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE, which would end the test program.
        const ssize_t n = send(mFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void LoopbackConnection::Close()
{
    // The descriptor itself stays open, because the server closes it.
    shutdown(mFd, SHUT_RDWR);
}

LoopbackServer::LoopbackServer(Script script, int connections)
{
    mListener = BindLoopback(mPort);
    if (listen(mListener, 4) != 0)
        throw std::runtime_error("listen");
    mThread = std::thread([this, connections, script = std::move(script)] {
        for (int i = 0; i < connections; ++i) {
            const int fd = accept(mListener, nullptr, nullptr);
            if (fd < 0)
                return;
            mConnection = fd;
            LoopbackConnection connection(fd);
            script(connection);
            shutdown(fd, SHUT_RDWR);
            // The last one is closed by the destructor.
            if (i + 1 < connections && mConnection.exchange(-1) == fd)
                close(fd);
        }
    });
}

LoopbackServer::~LoopbackServer()
{
    // Unblocks an accept or a read still waiting.
    shutdown(mListener, SHUT_RDWR);
    const int fd = mConnection.load();
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
    Join();
    if (mConnection.load() >= 0)
        close(mConnection.load());
    close(mListener);
}

void LoopbackServer::Join()
{
    if (mThread.joinable())
        mThread.join();
}

int ClosedLoopbackPort()
{
    int port = 0;
    const int fd = BindLoopback(port);
    // The socket was bound but never listened, so a connection to its port is refused.
    close(fd);
    return port;
}

} // namespace KolviTest
