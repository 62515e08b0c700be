/*
 * Provides non-blocking IPv4 TCP over the system's socket calls. A caller opens a socket, looks up
 * the host, starts the connect and uses Wait to learn when it is finished or when data can move.
 * Addresses pass between these methods in host byte order and are swapped only at the system
 * calls. Send and Receive hand back the system's own result, so a negative value leaves the reason
 * in errno.
 */
#include "platform/posix/SocketPosix.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Kolvi {

bool SystemNameResolver::Resolve(const std::string& host, uint32_t& address)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    bool ok = false;
    for (addrinfo* entry = found; entry != nullptr && !ok; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
            address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
            ok = true;
        }
    }
    freeaddrinfo(found);
    return ok;
}

PosixSockets::PosixSockets(NameResolver& resolver)
    : mResolver(resolver)
{
}

int PosixSockets::Open()
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0)
        return kNoSocket;
    // Non-blocking mode is what lets Connect return at once with EINPROGRESS and leaves the time
    // limit to Wait.
    const int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) {
        close(s);
        return kNoSocket;
    }
    return s;
}

void PosixSockets::Close(int socket)
{
    if (socket != kNoSocket)
        close(socket);
}

bool PosixSockets::LookUp(const std::string& host, uint32_t& address)
{
    in_addr dotted {};
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1)
        address = ntohl(dotted.s_addr);
    else if (!mResolver.Resolve(host, address))
        return false;
    return address != 0xFFFFFFFFu;
}

SocketConnectResult PosixSockets::Connect(int socket, uint32_t address, int port)
{
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(address);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return SOCKET_CONNECTED;
    return errno == EINPROGRESS ? SOCKET_CONNECTING : SOCKET_CONNECT_REFUSED;
}

SocketWaitResult PosixSockets::Wait(int socket, bool read, bool write, int timeoutMs)
{
    pollfd entry {};
    entry.fd = socket;
    entry.events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    const int n = poll(&entry, 1, timeoutMs);
    // A signal that interrupts poll is reported as a timeout, so a timeout can come before
    // timeoutMs has passed.
    if (n < 0)
        return errno == EINTR ? SOCKET_WAIT_TIMEOUT : SOCKET_WAIT_ERROR;
    if (n == 0)
        return SOCKET_WAIT_TIMEOUT;
    if ((entry.revents & (POLLERR | POLLNVAL)) != 0)
        return SOCKET_WAIT_ERROR;
    // A peer that closed is readable: the receive then reads the end.
    if (read && (entry.revents & (POLLIN | POLLHUP)) != 0)
        return SOCKET_WAIT_READY;
    if (write && (entry.revents & POLLOUT) != 0) {
        // Linux reports a refused connect as writable: its pending error decides.
        int error = 0;
        // Reading SO_ERROR also clears it, so a later query would not show the same error again.
        socklen_t size = sizeof error;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return SOCKET_WAIT_ERROR;
        return SOCKET_WAIT_READY;
    }
    if ((entry.revents & POLLHUP) != 0)
        return SOCKET_WAIT_ERROR;
    return SOCKET_WAIT_TIMEOUT;
}

long PosixSockets::Send(int socket, const char* data, size_t length)
{
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
    return static_cast<long>(send(socket, data, length, MSG_NOSIGNAL));
}

long PosixSockets::Receive(int socket, char* data, size_t capacity)
{
    return static_cast<long>(recv(socket, data, capacity, 0));
}

Sockets& GetSystemSockets()
{
    // The resolver is declared first so that it is destroyed last, as the sockets hold a reference
    // to it.
    static SystemNameResolver resolver;
    static PosixSockets sockets(resolver);
    return sockets;
}

} // namespace Kolvi
