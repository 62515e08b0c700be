/*
 * Checks, bit by bit, what the application writes to its demo buffer for input, synced values and
 * display settings. Most tests send window messages through a recording application, rewind the
 * buffer and read the events back in the order written; others call the writing methods directly.
 * Each event starts with a 4-bit count of updates since the previous event, then a prefix bit and
 * a command of one or five bits. Reads have to match the written widths exactly, since one wrong
 * width shifts everything after it.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Whole bytes only: a stream of 18 bits comes back as three bytes, the last one padded.
std::vector<uint8_t> Bytes(const Buffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetDataLength());
}

// An application already recording, with the mouse known to be at 100,100. Tests choose message
// positions relative to that point to decide whether a move event is written.
struct Recorder : AppFixture {
    Recorder()
    {
        mApp->mRecordingDemo = true;
        mApp->mMouseIn = true; // no mouse-enter event in the way
        mApp->mDemoMouseX = 100;
        mApp->mDemoMouseY = 100;
    }
    Buffer& Demo() { return mApp->mDemoBuffer; }
    // Queues one message and handles it at once, so its events are in the buffer when this
    // returns.
    void Process(uint32_t message, uint64_t wParam, int64_t lParam)
    {
        Send(message, wParam, lParam);
        mApp->ProcessQueuedMessages(false);
    }
    // Reads an event header; returns the command, or 32 + command for a
    // prefix-1 event.
    int ReadHeader(int& delta)
    {
        delta = Demo().ReadBits(4, false);
        // Prefix 1 is followed by a one-bit command, prefix 0 by a five-bit one. Adding 32 keeps
        // the short commands apart from the long ones, which end at 31.
        if (Demo().ReadBits(1, false) == 1)
            return 32 + Demo().ReadBits(1, false);
        return Demo().ReadBits(5, false);
    }
};

} // namespace

TEST(DemoEncoding, ARelativeMouseMoveIsThreeBytes)
{
    Recorder r;
    r.mApp->mUpdateCount = 3;
    r.Process(WM_MOUSEMOVE, 0, MakeLParam(103, 98));
    // Fields fill each byte from its lowest bit. 0xD3 holds delta 3, prefix 1, command 0 and the
    // low two bits of dx 3; 0xE0 holds the other four bits of dx and the low four of dy -2
    // (111110); 0x03 holds the last two. That is 18 bits in three bytes.
    EXPECT_EQ(Bytes(r.Demo()), (std::vector<uint8_t> { 0xD3, 0xE0, 0x03 }));
    EXPECT_EQ(r.mApp->mDemoMouseX, 103);
    EXPECT_EQ(r.mApp->mDemoMouseY, 98);
}

TEST(DemoEncoding, AMoveOfThirtyTwoIsAbsolute)
{
    // Six signed bits could hold -32, but the relative form stops at 31 in both directions, so
    // both signs switch to absolute coordinates. The y change of 1 does not prevent it.
    for (int dx : { 32, -32 }) {
        Recorder r;
        r.Process(WM_MOUSEMOVE, 0, MakeLParam(100 + dx, 101));
        Buffer& demo = r.Demo();
        demo.RewindRead();
        int delta = -1;
        EXPECT_EQ(r.ReadHeader(delta), DemoMouseAbs);
        EXPECT_EQ(delta, 0);
        EXPECT_EQ(demo.ReadBits(12, false), 100 + dx);
        EXPECT_EQ(demo.ReadBits(12, false), 101);
        EXPECT_EQ(demo.mWriteBit, 4 + 1 + 5 + 24);
    }
}

TEST(DemoEncoding, AMoveWithinRangeIsRelative)
{
    Recorder r;
    r.Process(WM_MOUSEMOVE, 0, MakeLParam(100 + 31, 100 - 31));
    Buffer& demo = r.Demo();
    demo.RewindRead();
    int delta = -1;
    EXPECT_EQ(r.ReadHeader(delta), 32 + DemoMouseMove);
    EXPECT_EQ(demo.ReadBits(6, true), 31);
    EXPECT_EQ(demo.ReadBits(6, true), -31);
}

TEST(DemoEncoding, AnUnmovedMouseWritesNoMove)
{
    Recorder r;
    // The press is at the position already recorded, so the button event comes first and nothing
    // follows it.
    r.Process(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(100, 100));
    Buffer& demo = r.Demo();
    demo.RewindRead();
    int delta = -1;
    EXPECT_EQ(r.ReadHeader(delta), 32 + DemoMouseButton);
    EXPECT_EQ(demo.ReadBits(1, false), 1);
    EXPECT_EQ(demo.ReadBits(3, true), 1);
    EXPECT_TRUE(demo.AtEnd());
}

TEST(DemoEncoding, ButtonCodes)
{
    // The code is signed: positive for left and middle, negative for right, with 2 or -2 for a
    // double click. Three signed bits cover -4 to 3, which is enough for the middle button's 3.
    struct Case {
        uint32_t mMessage;
        int mDown;
        int mCode;
    };
    const Case cases[] = {
        { WM_LBUTTONDOWN, 1, 1 },
        { WM_LBUTTONDBLCLK, 1, 2 },
        { WM_LBUTTONUP, 0, 1 },
        { WM_RBUTTONDOWN, 1, -1 },
        { WM_RBUTTONDBLCLK, 1, -2 },
        { WM_RBUTTONUP, 0, -1 },
        { WM_MBUTTONDOWN, 1, 3 },
        { WM_MBUTTONUP, 0, 3 },
    };
    for (const Case& c : cases) {
        Recorder r;
        r.Process(c.mMessage, 0, MakeLParam(100, 100));
        Buffer& demo = r.Demo();
        demo.RewindRead();
        int delta = -1;
        EXPECT_EQ(r.ReadHeader(delta), 32 + DemoMouseButton) << c.mMessage;
        EXPECT_EQ(demo.ReadBits(1, false), c.mDown) << c.mMessage;
        EXPECT_EQ(demo.ReadBits(3, true), c.mCode) << c.mMessage;
    }
}

TEST(DemoEncoding, AWheelTurnIsEventTwentyOneWithNotches)
{
    Recorder r;
    // The wheel delta sits in the high word of wParam. Narrowing to 16 bits first keeps the sign
    // of -240 from filling the bits above that word. At 120 per notch it becomes -2.
    r.Process(WM_MOUSEWHEEL, static_cast<uint64_t>(static_cast<uint16_t>(-240)) << 16, MakeLParam(5, 5));
    Buffer& demo = r.Demo();
    demo.RewindRead();
    int delta = -1;
    EXPECT_EQ(r.ReadHeader(delta), DemoMouseWheel);
    EXPECT_EQ(DemoMouseWheel, 21);
    EXPECT_EQ(demo.ReadBits(8, true), -2);
    // The message position 5,5 differs from 100,100, yet no move is written with a wheel turn.
    EXPECT_TRUE(demo.AtEnd());
    EXPECT_EQ(r.mWidget->mInput, (std::vector<std::string> { "MouseWheel -2" }));
}

TEST(DemoEncoding, KeysCharactersFocusSizeAndClose)
{
    Recorder r;
    r.Process(WM_KEYDOWN, 'A', 0);
    r.Process(WM_KEYUP, 'A', 0);
    r.Process(WM_CHAR, 'a', 0);
    r.Process(WM_ACTIVATEAPP, 0, 0);
    r.Process(WM_SIZE, SIZE_MINIMIZED, 0);
    // Close goes last because it also sets mShutdown.
    r.Process(WM_CLOSE, 0, 0);
    Buffer& demo = r.Demo();
    demo.RewindRead();
    int delta = -1;
    EXPECT_EQ(r.ReadHeader(delta), DemoKeyDown);
    EXPECT_EQ(demo.ReadBits(8, false), 'A');
    EXPECT_EQ(r.ReadHeader(delta), DemoKeyUp);
    EXPECT_EQ(demo.ReadBits(8, false), 'A');
    EXPECT_EQ(r.ReadHeader(delta), DemoChar);
    EXPECT_EQ(demo.ReadBits(8, false), 'a');
    EXPECT_EQ(r.ReadHeader(delta), DemoActivate);
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    EXPECT_EQ(r.ReadHeader(delta), DemoMinimize);
    EXPECT_TRUE(demo.ReadBoolean());
    EXPECT_EQ(r.ReadHeader(delta), DemoClose);
    EXPECT_TRUE(demo.AtEnd());
    EXPECT_TRUE(r.mApp->mDemoCloseSeen);
    EXPECT_TRUE(r.mApp->mShutdown);
}

TEST(DemoEncoding, TheMouseEnteringIsRecordedWhereItIsSeen)
{
    Recorder r;
    r.mApp->mMouseIn = false;
    // The position equals the recorded one, so the enter event is not followed by a move and the
    // next header read below is the leave.
    r.Process(WM_MOUSEMOVE, 0, MakeLParam(100, 100));
    Buffer& demo = r.Demo();
    demo.RewindRead();
    int delta = -1;
    EXPECT_EQ(r.ReadHeader(delta), DemoMouseEnter);
    EXPECT_TRUE(r.mApp->mMouseIn);
    // The timer's mouse check sees it leave.
    r.mApp->mRunning = true;
    r.Process(WM_TIMER, 100, 0);
    EXPECT_EQ(r.ReadHeader(delta), DemoMouseLeave);
    EXPECT_FALSE(r.mApp->mMouseIn);
}

TEST(DemoEncoding, AGapAboveFifteenUpdatesIsBridgedByFillers)
{
    ScopedFakePlatform platform;
    TestApp app;
    // The last event update starts at 0 and a delta has four bits, so 40 is split as 15 + 15 + 10:
    // two fillers, then the real event.
    app.mUpdateCount = 40;
    app.DemoWriteCommand(DemoChar);
    Buffer& demo = app.mDemoBuffer;
    demo.RewindRead();
    for (int filler = 0; filler < 2; ++filler) {
        EXPECT_EQ(demo.ReadBits(4, false), 15);
        EXPECT_EQ(demo.ReadBits(1, false), 0);
        EXPECT_EQ(demo.ReadBits(5, false), DemoFiller);
    }
    EXPECT_EQ(demo.ReadBits(4, false), 10);
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    EXPECT_EQ(demo.ReadBits(5, false), DemoChar);
    EXPECT_EQ(app.mDemoEventUpdate, 40);
    // The next event in the same update has delta 0; exactly 15 needs no filler.
    app.DemoWriteDelta();
    EXPECT_EQ(demo.ReadBits(4, false), 0);
    // 55 - 40 = 15, the largest gap that fits in one delta.
    app.mUpdateCount = 55;
    app.DemoWriteDelta();
    EXPECT_EQ(demo.ReadBits(4, false), 15);
    EXPECT_TRUE(demo.AtEnd());
}

TEST(DemoEncoding, SyncedValuesAreRecordedAndComeBackUnchanged)
{
    ScopedFakePlatform platform;
    TestApp app;
    std::string text = "clip";
    bool flag = true;
    // Without recording, the sync calls leave the values alone and write nothing.
    app.DemoSyncString(text);
    app.DemoSyncBool(flag);
    EXPECT_EQ(text, "clip");
    EXPECT_TRUE(flag);
    EXPECT_EQ(app.mDemoBuffer.GetDataLength(), 0);
    app.mRecordingDemo = true;
    app.DemoSyncString(text);
    app.DemoSyncBool(flag);
    EXPECT_EQ(text, "clip");
    Buffer& demo = app.mDemoBuffer;
    demo.RewindRead();
    EXPECT_EQ(demo.ReadBits(4, false), 0);
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    EXPECT_EQ(demo.ReadBits(5, false), DemoSyncData);
    // The length counts payload bytes: two for the string's own length and four for "clip".
    EXPECT_EQ(demo.ReadInt32(), 6);
    EXPECT_EQ(demo.ReadString(), "clip");
    EXPECT_EQ(demo.ReadBits(4, false), 0);
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    EXPECT_EQ(demo.ReadBits(5, false), DemoSyncData);
    EXPECT_EQ(demo.ReadInt32(), 1);
    EXPECT_TRUE(demo.ReadBoolean());
}

TEST(DemoEncoding, TheDisplayModeIsRecordedAtEachInitialisation)
{
    ScopedFakePlatform platform;
    TestApp app;
    app.mRecordingDemo = true;
    // Set before Init, which reads the rate from the display and records it.
    app.mFakeDisplay->mRefreshRate = 75;
    app.Init();
    EXPECT_EQ(app.mSyncRefreshRate, 75);
    Buffer& demo = app.mDemoBuffer;
    demo.RewindRead();
    EXPECT_EQ(demo.ReadBits(4, false), 0);
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    EXPECT_EQ(demo.ReadBits(5, false), DemoDisplayMode);
    EXPECT_TRUE(demo.ReadBoolean());
    EXPECT_EQ(demo.ReadBits(8, false), 75);
}

TEST(DemoEncoding, MovesUpToThirtyOneAreEighteenBitsAndLongerOnesThirtyFour)
{
    // A relative move takes 4 + 1 + 1 + 6 + 6 = 18 bits, an absolute one 4 + 1 + 5 + 12 + 12 = 34.
    // One axis beyond 31 is enough to make the whole move absolute.
    const std::pair<int, int> cases[] = { { 31, 18 }, { -31, 18 }, { 32, 34 }, { -32, 34 } };
    for (const auto& [move, bits] : cases) {
        for (bool alongX : { true, false }) {
            Recorder r;
            r.Process(WM_MOUSEMOVE, 0, alongX ? MakeLParam(100 + move, 100) : MakeLParam(100, 100 + move));
            EXPECT_EQ(r.Demo().mWriteBit, bits) << move << (alongX ? " x" : " y");
        }
    }
}

TEST(DemoEncoding, WheelDeltasBecomeWholeNotches)
{
    // Division by 120 drops the remainder towards zero, so -119 gives 0 rather than -1. A turn of
    // less than a notch is still recorded, as an event with 0 notches.
    const std::pair<int, int> cases[] = { { -120, -1 }, { 60, 0 }, { 240, 2 }, { -119, 0 } };
    for (const auto& [delta, notches] : cases) {
        Recorder r;
        r.Process(WM_MOUSEWHEEL, static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16, MakeLParam(5, 5));
        Buffer& demo = r.Demo();
        demo.RewindRead();
        int gap = -1;
        EXPECT_EQ(r.ReadHeader(gap), DemoMouseWheel);
        EXPECT_EQ(demo.ReadBits(8, true), notches) << delta;
    }
}

TEST(DemoEncoding, APressAtANewPositionWritesTheMoveFirst)
{
    Recorder r;
    // The move of +2,-1 has to precede the press, so that a reader of the stream has the cursor in
    // place when the button goes down.
    r.Process(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(102, 99));
    Buffer& demo = r.Demo();
    demo.RewindRead();
    int delta = -1;
    EXPECT_EQ(r.ReadHeader(delta), 32 + DemoMouseMove);
    EXPECT_EQ(demo.ReadBits(6, true), 2);
    EXPECT_EQ(demo.ReadBits(6, true), -1);
    EXPECT_EQ(r.ReadHeader(delta), 32 + DemoMouseButton);
    EXPECT_EQ(demo.ReadBits(1, false), 1);
    EXPECT_EQ(demo.ReadBits(3, true), -1);
    // The move takes 18 bits; the button takes 10: a 6-bit header, the down bit and the 3-bit
    // code.
    EXPECT_EQ(demo.mWriteBit, 18 + 10);
}

TEST(DemoEncoding, AnEmptyClipboardAndAMissingValueAreShortEvents)
{
    Recorder r;
    r.mApp->mRegistryKey = "Vorns";
    EXPECT_EQ(r.mApp->GetClipboard(), "");
    int value = 0;
    EXPECT_FALSE(r.mApp->ReadRegistryInt("Missing", value));
    Buffer& demo = r.Demo();
    demo.RewindRead();
    int delta = -1;
    EXPECT_EQ(r.ReadHeader(delta), DemoSyncData);
    // An empty string still carries its 16-bit length, hence two payload bytes, both zero.
    EXPECT_EQ(demo.ReadInt32(), 2);
    EXPECT_EQ(demo.ReadBits(16, false), 0);
    EXPECT_EQ(r.ReadHeader(delta), DemoRegistryRead);
    // A failed read is a single 0 bit with no value after it.
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    EXPECT_TRUE(demo.AtEnd());
    // Clipboard: 10 header bits, 32 for the payload length, 16 for the string length. Registry: 10
    // header bits and the result bit.
    EXPECT_EQ(demo.mWriteBit, 10 + 32 + 16 + 10 + 1);
}
