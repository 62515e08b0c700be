/*
 * Drives the POSIX sockets against a server on this machine, with a fake resolver in place of real
 * name lookups. The sockets do not block, so a connect may still be under way when it returns: the
 * tests then wait for the socket to become writable before they send, and for it to become
 * readable before each receive.
 */
#include "platform/fake/FakeNameResolver.h"
#include "platform/posix/SocketPosix.h"
#include "support/LoopbackServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>

using namespace Kolvi;
using namespace KolviTest;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

struct SocketFixture : ::testing::Test {
    FakeNameResolver resolver;
    // Built after the resolver it refers to, and destroyed before it.
    PosixSockets sockets { resolver };

    // Waits for what is asked, giving up after about 10 s.
    SocketWaitResult WaitUntilSettled(int s, bool read, bool write)
    {
        SocketWaitResult wait = SOCKET_WAIT_TIMEOUT;
        // 100 waits of 100 ms make the 10 s. Ready and error both end the loop; only a timeout is
        // tried again.
        for (int i = 0; i < 100 && wait == SOCKET_WAIT_TIMEOUT; ++i)
            wait = sockets.Wait(s, read, write, 100);
        return wait;
    }
};

} // namespace

TEST_F(SocketFixture, LookUpTakesDottedAddressesThenTheResolver)
{
    resolver.Add("report.test", 0x0A000002);
    resolver.Add("broadcast.test", 0xFFFFFFFF);
    struct Case {
        const char* mHost;
        bool mFound;
        uint32_t mAddress;
    };
    const Case cases[] = {
        { "127.0.0.1", true, kLoopback },
        { "10.1.2.3", true, 0x0A010203 },
        { "report.test", true, 0x0A000002 },
        { "unknown.test", false, 0 },
        { "255.255.255.255", false, 0 },
        { "broadcast.test", false, 0 },
        { "", false, 0 },
    };
    for (const Case& c : cases) {
        uint32_t address = 0;
        EXPECT_EQ(sockets.LookUp(c.mHost, address), c.mFound) << c.mHost;
        if (c.mFound) {
            EXPECT_EQ(address, c.mAddress) << c.mHost;
        }
    }
}

TEST_F(SocketFixture, OpenGivesANonBlockingDescriptor)
{
    const int s = sockets.Open();
    ASSERT_NE(s, kNoSocket);
    EXPECT_NE(fcntl(s, F_GETFL, 0) & O_NONBLOCK, 0);
    sockets.Close(s);
    sockets.Close(kNoSocket); // harmless
}

TEST_F(SocketFixture, ARefusedConnectIsAnErrorNotWritable)
{
    const int s = sockets.Open();
    ASSERT_NE(s, kNoSocket);
    const SocketConnectResult connect = sockets.Connect(s, kLoopback, ClosedLoopbackPort());
    // The system may refuse at once or only after the connect is under way; both count as a pass.
    if (connect == SOCKET_CONNECTING) {
        EXPECT_EQ(WaitUntilSettled(s, false, true), SOCKET_WAIT_ERROR);
    } else {
        EXPECT_EQ(connect, SOCKET_CONNECT_REFUSED);
    }
    sockets.Close(s);
}

TEST_F(SocketFixture, ExchangesBytesWithALoopbackServer)
{
    std::string request;
    LoopbackServer server([&](LoopbackConnection& c) {
        request = c.Read(5);
        c.Write("world");
        c.Close();
    });
    const int s = sockets.Open();
    ASSERT_NE(s, kNoSocket);
    const SocketConnectResult connect = sockets.Connect(s, kLoopback, server.Port());
    ASSERT_NE(connect, SOCKET_CONNECT_REFUSED);
    if (connect == SOCKET_CONNECTING) {
        ASSERT_EQ(WaitUntilSettled(s, false, true), SOCKET_WAIT_READY);
    }
    ASSERT_EQ(sockets.Send(s, "hello", 5), 5);

    std::string answer;
    // Three bytes are fewer than the five of "world", so the answer has to be put together from at
    // least two receives.
    char piece[3];
    for (;;) {
        ASSERT_EQ(WaitUntilSettled(s, true, false), SOCKET_WAIT_READY);
        const long n = sockets.Receive(s, piece, sizeof piece);
        ASSERT_GE(n, 0);
        // Zero bytes from a readable socket mean that the peer has closed, which is the only way
        // out of the loop without a failure.
        if (n == 0)
            break;
        answer.append(piece, static_cast<size_t>(n));
    }
    // The server's handler fills request, so it must have finished before the text is compared.
    server.Join();
    EXPECT_EQ(request, "hello");
    EXPECT_EQ(answer, "world");
    // Nothing more will come: an empty wait times out instead of blocking.
    EXPECT_EQ(sockets.Wait(s, false, false, 0), SOCKET_WAIT_TIMEOUT);
    sockets.Close(s);
}

TEST_F(SocketFixture, APeerThatClosesIsReadableWithAnEmptyReceive)
{
    LoopbackServer server([](LoopbackConnection& c) { c.Close(); });
    const int s = sockets.Open();
    ASSERT_NE(s, kNoSocket);
    const SocketConnectResult connect = sockets.Connect(s, kLoopback, server.Port());
    if (connect == SOCKET_CONNECTING) {
        ASSERT_EQ(WaitUntilSettled(s, false, true), SOCKET_WAIT_READY);
    }
    // Once the server is done its close has been made, and the wait below has an end of stream to
    // report.
    server.Join();
    char byte;
    ASSERT_EQ(WaitUntilSettled(s, true, false), SOCKET_WAIT_READY);
    EXPECT_EQ(sockets.Receive(s, &byte, 1), 0);
    sockets.Close(s);
}
