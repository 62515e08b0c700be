/*
 * Checks how the results of an HTTP transfer pass through a demo. While the application records,
 * polling GetResultCode writes an event when the result has changed; during playback the result
 * comes from those events and no socket is opened. Events carry the number of updates since the
 * one before, so the tests set mUpdateCount by hand before they poll.
 */
#include "HTTPTestSupport.h"
#include "framework/app/KolviAppBase.h"
#include "platform/fake/FakePlatform.h"
#include "support/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Sockets that must never be used: playback opens none.
class CountingSockets : public Sockets {
public:
    std::atomic<int> mOpened { 0 };

    int Open() override
    {
        ++mOpened;
        return kNoSocket;
    }
    void Close(int) override { }
    bool LookUp(const std::string&, uint32_t&) override { return false; }
    SocketConnectResult Connect(int, uint32_t, int) override { return SOCKET_CONNECT_REFUSED; }
    SocketWaitResult Wait(int, bool, bool, int) override { return SOCKET_WAIT_ERROR; }
    long Send(int, const char*, size_t) override { return -1; }
    long Receive(int, char*, size_t) override { return -1; }
};

struct RecordedResult {
    int mDelta;
    int mId;
    int mResult;
    std::string mBody;
};

void WriteEvent(Buffer& demo, const RecordedResult& e)
{
    // Four bits hold 0 to 15, so a larger delta would not survive. The widths and their order must
    // match what the recording test reads back.
    demo.WriteBits(e.mDelta, 4);
    demo.WriteBits(0, 1);
    demo.WriteBits(DemoHttpResult, 5);
    demo.WriteInt32(e.mId);
    demo.WriteByte(e.mResult);
    demo.WriteString(e.mBody);
}

} // namespace

TEST(HTTPTransferDemo, RecordingWritesEachChangeThePollerSees)
{
    ScopedFakePlatform platform;
    KolviAppBase app;
    app.mRecordingDemo = true;
    HTTPTestRig rig;
    // Holds the server's reply back until the pending result has been polled twice; otherwise the
    // first poll could already see the finished transfer.
    std::atomic<bool> answer { false };
    LoopbackServer server([&](LoopbackConnection& c) {
        c.Read(3);
        while (!answer)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        c.ReadToClose();
    });
    HTTPTransfer transfer;
    rig.Attach(transfer);
    app.mUpdateCount = 3;
    transfer.SendRequestString("127.0.0.1:" + std::to_string(server.Port()), "abc");
    const int id = transfer.mTransferId;
    EXPECT_EQ(transfer.GetResultCode(), HTTP_PENDING);
    EXPECT_EQ(transfer.GetResultCode(), HTTP_PENDING); // no change, no event
    answer = true;
    // Watches mActive instead of polling the result: a poll here would record the finished result
    // at update 3, with a delta of 0 instead of 4.
    while (transfer.mActive)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    app.mUpdateCount = 7;
    EXPECT_EQ(transfer.GetResultCode(), HTTP_DONE);
    EXPECT_EQ(transfer.GetResultCode(), HTTP_DONE);

    Buffer& demo = app.mDemoBuffer;
    demo.RewindRead();
    // The first delta counts from update 0, the second from the event before: 7 - 3 = 4.
    const RecordedResult expected[] = {
        { 3, id, HTTP_PENDING, "" },
        { 4, id, HTTP_DONE, "hello" },
    };
    for (const RecordedResult& e : expected) {
        EXPECT_EQ(demo.ReadBits(4, false), e.mDelta);
        EXPECT_EQ(demo.ReadBits(1, false), 0);
        EXPECT_EQ(demo.ReadBits(5, false), DemoHttpResult);
        EXPECT_EQ(demo.ReadInt32(), e.mId);
        EXPECT_EQ(demo.ReadByte(), e.mResult);
        EXPECT_EQ(demo.ReadString(), e.mBody);
    }
    // The reader has reached the writer's end, so the repeated polls added no third event.
    EXPECT_EQ(demo.mReadBit, demo.mWriteBit);
}

TEST(HTTPTransferDemo, PlaybackTakesResultsFromTheDemo)
{
    ScopedFakePlatform platform;
    KolviAppBase app;
    CountingSockets sockets;
    HTTPTransfer mine;
    HTTPTransfer theirs;
    mine.SetSockets(&sockets);
    theirs.SetSockets(&sockets);
    // Set before the requests are sent, so that sending starts no thread.
    app.mPlayingDemo = true;
    mine.SendRequestString("127.0.0.1:9", "GET / HTTP/1.1\r\n\r\n");
    theirs.SendRequestString("127.0.0.1:9", "GET / HTTP/1.1\r\n\r\n");

    // At update 2 the other transfer's result, then this one's.
    WriteEvent(app.mDemoBuffer, { 2, theirs.mTransferId, HTTP_NOT_FOUND, "" });
    WriteEvent(app.mDemoBuffer, { 0, mine.mTransferId, HTTP_DONE, "recorded" });
    app.mDemoBuffer.RewindRead();

    // The first event has a delta of 2, so at update 1 nothing is due yet.
    app.mUpdateCount = 1;
    EXPECT_EQ(mine.GetResultCode(), HTTP_PENDING);
    app.mUpdateCount = 2;
    EXPECT_EQ(mine.GetResultCode(), HTTP_PENDING); // the pending event is not its own
    EXPECT_EQ(mine.mContent, "");
    // Taking this event brings the next one to the front. Its delta of 0 makes it due in the same
    // update, so the following poll of mine finds it.
    EXPECT_EQ(theirs.GetResultCode(), HTTP_NOT_FOUND);
    EXPECT_EQ(mine.GetResultCode(), HTTP_DONE);
    EXPECT_EQ(mine.mContent, "recorded");
    EXPECT_EQ(mine.mLastRecordedResult, HTTP_DONE);

    EXPECT_EQ(sockets.mOpened.load(), 0);
    EXPECT_FALSE(mine.mThreadRunning);
    EXPECT_TRUE(mine.mActive); // no thread will clear it
}

TEST(HTTPTransferDemo, NothingHappensWithoutAnApplication)
{
    ASSERT_EQ(gAppBase, nullptr);
    HTTPTransfer transfer;
    // Preparing moves the result to pending, a change that would be recorded if an application
    // were there to record it.
    transfer.PrepareTransfer("host");
    transfer.UpdateStatus();
    EXPECT_EQ(transfer.mLastRecordedResult, HTTP_IDLE);
}
