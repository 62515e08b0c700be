#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kolvi {

// Descriptor 0 is a valid socket; this stands for none.
constexpr int kNoSocket = -1;

enum SocketConnectResult {
    SOCKET_CONNECTED, // at once (a loopback peer may answer before the call returns)
    SOCKET_CONNECTING, // would block: wait for writability, then ask WaitForSocket
    SOCKET_CONNECT_REFUSED,
};

enum SocketWaitResult {
    SOCKET_WAIT_READY,
    SOCKET_WAIT_TIMEOUT,
    SOCKET_WAIT_ERROR,
};

// Host names to IPv4 addresses. Tests put a table in place of the system's
// name service.
class NameResolver {
public:
    virtual ~NameResolver() = default;
    // The first IPv4 address of host, in host byte order.
    virtual bool Resolve(const std::string& host, uint32_t& address) = 0;
};

// Non-blocking IPv4 TCP sockets, as the HTTP transfer uses them. Calls never
// raise signals; every failure is a return value.
class Sockets {
public:
    virtual ~Sockets() = default;

    // A TCP stream socket switched to non-blocking; kNoSocket on failure.
    virtual int Open() = 0;
    virtual void Close(int socket) = 0;
    // A dotted address as it is, otherwise the resolver's first address.
    // False when neither gives one, or the address is 255.255.255.255.
    virtual bool LookUp(const std::string& host, uint32_t& address) = 0;
    virtual SocketConnectResult Connect(int socket, uint32_t address, int port) = 0;
    // Waits at most timeoutMs for what is asked. An error on the socket (a
    // refused connect included: its pending error is read after the socket
    // turns writable) gives SOCKET_WAIT_ERROR.
    virtual SocketWaitResult Wait(int socket, bool read, bool write, int timeoutMs) = 0;
    // Bytes sent or received; -1 on error, and 0 from Receive when the peer
    // has closed.
    virtual long Send(int socket, const char* data, size_t length) = 0;
    virtual long Receive(int socket, char* data, size_t capacity) = 0;
};

} // namespace Kolvi
