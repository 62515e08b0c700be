/*
 * Runs whole transfers over real loopback sockets against a server whose side each test scripts in
 * a lambda. A test attaches the rig, sends a request, and in most cases waits for the transfer's
 * thread before it checks the result code and the body. The rig's clock stands still, so a
 * deadline passes only where a test advances it. Flags shared with the server's thread are atomic,
 * while plain strings it fills are read after Join.
 */
#include "HTTPTestSupport.h"
#include "support/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// The server receives this text exactly as written here, so the length of 3 has to be kept in step
// with "abc" by hand.
const std::string kRequest = "POST /plenar_error.php HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc";

std::string Url(int port)
{
    return "http://127.0.0.1:" + std::to_string(port) + "/plenar_error.php";
}

void WaitUntil(const std::atomic<bool>& flag)
{
    while (!flag)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

struct Answer {
    const char* mName;
    std::string mResponse;
    // Keep the connection open after the answer until the client closes.
    bool mHoldOpen;
    HTTPResult mResult;
    // What mContent holds at the end. It can be part of a body even after a failure: "counted cut"
    // keeps the 5 bytes that came out of 10.
    std::string mBody;
};

} // namespace

TEST(HTTPTransferLoopback, Answers)
{
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // In the rows that hold the connection open, the transfer has to end by itself, since the
    // server closes only after the client does: "counted" stops after 5 of the 10 body bytes sent.
    // In the other rows the close is the end, which completes "to the close" but cuts "counted
    // cut" short. The row with a zero byte gives its length to std::string, because a plain
    // literal would end at that byte.
    const Answer answers[] = {
        { "404", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", false, HTTP_NOT_FOUND, "" },
        { "302", "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n", true, HTTP_BAD_STATUS, "" },
        { "100", "HTTP/1.1 100 Continue\r\n\r\n" + ok + "\r\nbody", true, HTTP_BAD_STATUS, "" },
        { "short status", "HTTP/1.1 20\r\n\r\n", true, HTTP_BAD_STATUS, "" },
        { "chunked", chunked + "5\r\nhello\r\n0\r\n\r\n", true, HTTP_DONE, "hello" },
        { "chunk extension", chunked + "5;x=y\r\nhello\r\n0\r\n\r\n", true, HTTP_DONE, "" },
        { "counted", ok + "Content-Length: 5\r\n\r\nhelloWORLD", true, HTTP_DONE, "hello" },
        { "lower-case length", ok + "content-length: 5\r\n\r\nhelloWORLD", false, HTTP_DONE, "helloWORLD" },
        { "identity", ok + "Transfer-Encoding: identity\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false, HTTP_DONE,
            "5\r\nhello\r\n0\r\n\r\n" },
        { "gzip", ok + "Transfer-Encoding: gzip\r\n\r\n5\r\nhello\r\n0\r\n\r\n", true, HTTP_DONE, "hello" },
        { "to the close", ok + "Server: x\r\n\r\nall of it", false, HTTP_DONE, "all of it" },
        { "zero bytes kept", ok + "Content-Length: 3\r\n\r\n" + std::string("a\0b", 3), true, HTTP_DONE,
            std::string("a\0b", 3) },
        // Failures that used to pass for done.
        { "closed at once", "", false, HTTP_SOCKET_ERROR, "" },
        { "status line cut", "HTTP/1.1 200", false, HTTP_SOCKET_ERROR, "" },
        { "headers cut", ok + "Server: x\r\n", false, HTTP_SOCKET_ERROR, "" },
        { "counted cut", ok + "Content-Length: 10\r\n\r\nhello", false, HTTP_SOCKET_ERROR, "hello" },
        { "chunked cut", chunked + "5\r\nhel", false, HTTP_SOCKET_ERROR, "hel" },
        { "length over the cap", ok + "Content-Length: 2097152\r\n\r\nabc", true, HTTP_SOCKET_ERROR, "" },
        { "header line over the cap", ok + "X: " + std::string(9000, 'a') + "\r\n\r\n", true,
            HTTP_SOCKET_ERROR, "" },
        { "chunk size of 9 digits", chunked + "000000005\r\nhello\r\n0\r\n\r\n", true, HTTP_DONE, "" },
        { "chunk size above 0x7FFFFFFF", chunked + "80000000\r\nhello\r\n", true, HTTP_DONE, "" },
    };
    for (const Answer& a : answers) {
        HTTPTestRig rig;
        std::string received;
        LoopbackServer server([&](LoopbackConnection& c) {
            received = c.Read(kRequest.size());
            c.Write(a.mResponse);
            if (a.mHoldOpen)
                c.ReadToClose();
        });
        HTTPTransfer transfer;
        rig.Attach(transfer);
        transfer.SendRequestString(Url(server.Port()), kRequest);
        transfer.WaitFor();
        EXPECT_EQ(transfer.GetResultCode(), a.mResult) << a.mName;
        EXPECT_EQ(transfer.mContent, a.mBody) << a.mName;
        EXPECT_FALSE(transfer.mThreadRunning) << a.mName;
        // The request text is used up by sending. AbortBeforeTheFirstStep relies on this: there a
        // whole mRequest shows that nothing went out.
        EXPECT_EQ(transfer.mRequest, "") << a.mName;
        // The server's thread writes received, so it must have ended before the string is read. It
        // can end because the transfer has already closed its side.
        server.Join();
        EXPECT_EQ(received, kRequest) << a.mName;
    }
}

TEST(HTTPTransferLoopback, ALargeRequestArrivesWhole)
{
    std::string request = "POST / HTTP/1.1\r\nContent-Length: 200000\r\n\r\n";
    // The body is long enough that one send may take just part of it, and the transfer must then
    // carry on from the right place. The running alphabet shows a lost or repeated piece, unless
    // its length is a multiple of 26.
    for (int i = 0; i < 200000; ++i)
        request += static_cast<char>('a' + i % 26);
    HTTPTestRig rig;
    std::string received;
    LoopbackServer server([&](LoopbackConnection& c) {
        received = c.Read(request.size());
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        c.ReadToClose();
    });
    HTTPTransfer transfer;
    rig.Attach(transfer);
    transfer.SendRequestString(Url(server.Port()), request);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_DONE);
    EXPECT_EQ(transfer.mContent, "ok");
    server.Join();
    // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of 200,000 bytes.
    EXPECT_TRUE(received == request);
}

TEST(HTTPTransferLoopback, ABodyOverTheCapFails)
{
    HTTPTestRig rig;
    LoopbackServer server([&](LoopbackConnection& c) {
        c.Read(kRequest.size());
        // 2u << 20 is 2,097,152 bytes. No length is announced, so the transfer can't refuse from
        // the headers and has to notice the excess while it reads.
        c.Write("HTTP/1.1 200 OK\r\n\r\n" + std::string(2u << 20, 'b'));
    });
    HTTPTransfer transfer;
    rig.Attach(transfer);
    transfer.SendRequestString(Url(server.Port()), kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_SOCKET_ERROR);
    EXPECT_LE(transfer.mContent.size(), 1u << 20);
}

TEST(HTTPTransferLoopback, NamesGoThroughTheResolver)
{
    HTTPTestRig rig;
    rig.mResolver.Add("reports.test", 0x7F000001);
    LoopbackServer server([&](LoopbackConnection& c) {
        c.Read(kRequest.size());
        c.Write("HTTP/1.1 200 OK\r\n\r\nthanks");
    });
    HTTPTransfer transfer;
    rig.Attach(transfer);
    transfer.SendRequestString("reports.test:" + std::to_string(server.Port()), kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_DONE);
    EXPECT_EQ(transfer.mContent, "thanks");

    // The same transfer is used again, which is in order once WaitFor has returned. The name is
    // not in the resolver's table, so the transfer ends before any connection.
    transfer.SendRequestString("unknown.test", kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_HOST_NOT_FOUND);
}

TEST(HTTPTransferLoopback, AClosedPortFailsToConnect)
{
    HTTPTestRig rig;
    HTTPTransfer transfer;
    rig.Attach(transfer);
    transfer.SendRequestString(Url(ClosedLoopbackPort()), kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_CONNECT_FAILED);
}

TEST(HTTPTransferLoopback, AbortStopsAWaitForASilentServer)
{
    HTTPTestRig rig;
    std::atomic<bool> requestRead { false };
    LoopbackServer server([&](LoopbackConnection& c) {
        c.Read(kRequest.size());
        requestRead = true;
        c.ReadToClose();
    });
    HTTPTransfer transfer;
    rig.Attach(transfer);
    transfer.SendRequestString(Url(server.Port()), kRequest);
    // Without this wait the abort could arrive while the transfer is still connecting or sending,
    // and the wait for an answer would not be tested.
    WaitUntil(requestRead);
    EXPECT_EQ(transfer.GetResultCode(), HTTP_PENDING);
    // Real time, because the rig's clock does not move: no deadline can end the transfer here, and
    // a missed abort would leave it waiting.
    const auto start = std::chrono::steady_clock::now();
    transfer.Abort();
    transfer.WaitFor();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(transfer.GetResultCode(), HTTP_ABORTED);
    EXPECT_FALSE(transfer.mActive);
}

TEST(HTTPTransferLoopback, AbortBeforeTheFirstStep)
{
    HTTPTestRig rig;
    std::atomic<bool> connected { false };
    LoopbackServer server([&](LoopbackConnection&) { connected = true; });
    HTTPTransfer transfer;
    rig.Attach(transfer);
    transfer.SetThreadStarter([&](Thread& thread, std::function<void()> body) {
        // The starter runs inside SendRequestString, after the request is set up and before the
        // thread exists. Aborting here makes sure that the body finds the abort at its very first
        // step.
        transfer.Abort();
        thread.Start("http", std::move(body));
        return true;
    });
    transfer.SendRequestString(Url(server.Port()), kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_ABORTED);
    EXPECT_EQ(transfer.mRequest, kRequest); // nothing was sent
    EXPECT_FALSE(connected);
}

TEST(HTTPTransferLoopback, ADeadlineEndsATransferThatNeverFinishes)
{
    HTTPTestRig rig;
    std::atomic<bool> requestRead { false };
    LoopbackServer server([&](LoopbackConnection& c) {
        c.Read(kRequest.size());
        // With no length in the headers only a close would end this body, and the server keeps the
        // connection open. That leaves the deadline.
        c.Write("HTTP/1.1 200 OK\r\n\r\npart");
        requestRead = true;
        c.ReadToClose();
    });
    HTTPTransfer transfer;
    rig.Attach(transfer);
    transfer.SendRequestString(Url(server.Port()), kRequest);
    WaitUntil(requestRead);
    // The request has been read by now, so the transfer began while the clock stood at 1000.
    // Advancing by exactly kDeadlineMs is enough to reach the limit.
    rig.mClock.Advance(HTTPTransfer::kDeadlineMs);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_SOCKET_ERROR);
}

TEST(HTTPTransferLoopback, AThreadThatCannotStartFails)
{
    HTTPTestRig rig;
    HTTPTransfer transfer;
    rig.Attach(transfer);
    // Reports failure without running the body, so no thread exists and the result is already
    // final when SendRequestString returns.
    transfer.SetThreadStarter([](Thread&, std::function<void()>) { return false; });
    transfer.SendRequestString("127.0.0.1:1", kRequest);
    EXPECT_EQ(transfer.GetResultCode(), HTTP_SOCKET_ERROR);
    EXPECT_FALSE(transfer.mActive);
    EXPECT_FALSE(transfer.mThreadRunning);
    transfer.WaitFor(); // returns at once
    transfer.Reset();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_IDLE);
}

TEST(HTTPTransferLoopback, ResetStopsARunningTransfer)
{
    HTTPTestRig rig;
    LoopbackServer server([&](LoopbackConnection& c) { c.ReadToClose(); });
    HTTPTransfer transfer;
    rig.Attach(transfer);
    transfer.SendRequestString(Url(server.Port()), kRequest);
    transfer.Reset();
    // Checked without WaitFor: Reset itself has to stop the thread before it clears the fields, as
    // the server never answers and the transfer would not end by itself.
    EXPECT_FALSE(transfer.mThreadRunning);
    EXPECT_EQ(transfer.GetResultCode(), HTTP_IDLE);
    EXPECT_EQ(transfer.mContent, "");
}
