#include "framework/app/KolviAppBase.h"

#include <cstdlib>

// The writing side of the demo stream. Every input and every recorded
// outside value passes through here while a demo is recorded. Bits go least
// significant first (Buffer); each event is a 4-bit update delta, a prefix
// bit, a 5-bit command (prefix 0) or a 1-bit command (prefix 1), then its
// payload.

namespace Kolvi {

namespace {
constexpr int kDeltaBits = 4;
constexpr int kMaxDelta = 15;
constexpr int kCommandBits = 5;
constexpr int kMaxRelativeMove = 32;
} // namespace

void KolviAppBase::DemoWriteDelta()
{
    int delta = mUpdateCount - mDemoLastEventUpdate;
    // A longer gap is bridged by filler events of 15 updates each.
    while (delta > kMaxDelta) {
        mDemoBuffer.WriteBits(kMaxDelta, kDeltaBits);
        mDemoBuffer.WriteBits(0, 1);
        mDemoBuffer.WriteBits(DemoFiller, kCommandBits);
        delta -= kMaxDelta;
    }
    mDemoBuffer.WriteBits(delta, kDeltaBits);
    mDemoLastEventUpdate = mUpdateCount;
}

void KolviAppBase::DemoWriteCommand(int command)
{
    DemoWriteDelta();
    mDemoBuffer.WriteBits(0, 1);
    mDemoBuffer.WriteBits(command, kCommandBits);
}

void KolviAppBase::DemoWriteShortCommand(int command)
{
    DemoWriteDelta();
    mDemoBuffer.WriteBits(1, 1);
    mDemoBuffer.WriteBits(command, 1);
}

void KolviAppBase::DemoRecordMousePosition(int x, int y)
{
    const int dx = x - mDemoMouseX;
    const int dy = y - mDemoMouseY;
    if (dx == 0 && dy == 0)
        return;
    if (std::abs(dx) >= kMaxRelativeMove || std::abs(dy) >= kMaxRelativeMove) {
        DemoWriteCommand(DemoMouseAbs);
        mDemoBuffer.WriteBits(x, 12);
        mDemoBuffer.WriteBits(y, 12);
    } else {
        DemoWriteShortCommand(DemoMouseMove);
        mDemoBuffer.WriteBits(dx, 6);
        mDemoBuffer.WriteBits(dy, 6);
    }
    mDemoMouseX = x;
    mDemoMouseY = y;
}

void KolviAppBase::DemoSyncString(std::string& text)
{
    Buffer scratch;
    scratch.WriteString(text);
    if (mRecordingDemo) {
        DemoWriteCommand(DemoSyncData);
        mDemoBuffer.WriteInt32(scratch.GetDataLength());
        mDemoBuffer.WriteBytes(scratch.GetData(), scratch.GetDataLength());
    } else if (mPlayingDemo && !mDemoCloseSeen) {
        DemoReadSyncData(scratch);
    }
    scratch.RewindRead();
    text = scratch.ReadString();
}

void KolviAppBase::DemoSyncBool(bool& value)
{
    Buffer scratch;
    scratch.WriteBoolean(value);
    if (mRecordingDemo) {
        DemoWriteCommand(DemoSyncData);
        mDemoBuffer.WriteInt32(scratch.GetDataLength());
        mDemoBuffer.WriteBytes(scratch.GetData(), scratch.GetDataLength());
    } else if (mPlayingDemo && !mDemoCloseSeen) {
        DemoReadSyncData(scratch);
    }
    scratch.RewindRead();
    value = scratch.ReadBoolean();
}

// Playback and the demo file belong to the demo player. Until it exists a
// demo cannot be played back: reading a demo file fails (Init then reports it
// and exits), so none of the playback steps below is reached.

bool KolviAppBase::ReadDemoFile(std::string& error)
{
    error = "Demo playback is not available: " + mDemoFileName;
    return false;
}

void KolviAppBase::WriteDemoFile() { }
void KolviAppBase::DemoProcessEvents() { }

bool KolviAppBase::DemoReadHeader(bool)
{
    return false;
}

void KolviAppBase::DemoReadDisplayMode() { }

bool KolviAppBase::DemoReadRegistryWrite()
{
    return false;
}

bool KolviAppBase::DemoReadRegistryRead(uint32_t&, uint8_t*, uint32_t&)
{
    return false;
}

bool KolviAppBase::DemoReadSyncData(Buffer&)
{
    return false;
}

void KolviAppBase::ShowDemoJumpDialog() { }
void KolviAppBase::ShowDemoMarkerList() { }

// The developer keys come with the developer facilities; none is consumed
// until then.
bool KolviAppBase::DebugKeyDown(int)
{
    return false;
}

} // namespace Kolvi
