#pragma once

#include "platform/Sockets.h"

namespace Kolvi {

// getaddrinfo, IPv4 only.
class SystemNameResolver : public NameResolver {
public:
    bool Resolve(const std::string& host, uint32_t& address) override;
};

// POSIX sockets. The resolver is the caller's and outlives this object.
class PosixSockets : public Sockets {
public:
    explicit PosixSockets(NameResolver& resolver);

    int Open() override;
    void Close(int socket) override;
    bool LookUp(const std::string& host, uint32_t& address) override;
    SocketConnectResult Connect(int socket, uint32_t address, int port) override;
    SocketWaitResult Wait(int socket, bool read, bool write, int timeoutMs) override;
    long Send(int socket, const char* data, size_t length) override;
    long Receive(int socket, char* data, size_t capacity) override;

private:
    NameResolver& mResolver;
};

// The system's sockets with the system's name service (one shared object).
Sockets& GetSystemSockets();

} // namespace Kolvi
