#include "framework/app/DemoRecorder.h"

#include "framework/app/MouseMessages.h"
#include "platform/Message.h"
#include "platform/Settings.h"
#include "platform/Win32Codes.h"

#include <cstdlib>

namespace Kolvi {

namespace {
constexpr int kDeltaBits = 4;
constexpr int kMaxDelta = 15;
constexpr int kCommandBits = 5;
constexpr int kMaxRelativeMove = 32;
} // namespace

DemoRecorder::DemoRecorder(const int& updateCount)
    : mUpdateCount(updateCount)
{
}

void DemoRecorder::WriteDelta()
{
    int delta = mUpdateCount - mLastEventUpdate;
    // A longer gap is bridged by filler events of 15 updates each.
    while (delta > kMaxDelta) {
        mBuffer.WriteBits(kMaxDelta, kDeltaBits);
        mBuffer.WriteBits(0, 1);
        mBuffer.WriteBits(DemoFiller, kCommandBits);
        delta -= kMaxDelta;
    }
    mBuffer.WriteBits(delta, kDeltaBits);
    mLastEventUpdate = mUpdateCount;
}

void DemoRecorder::WriteCommand(int command)
{
    WriteDelta();
    mBuffer.WriteBits(0, 1);
    mBuffer.WriteBits(command, kCommandBits);
}

void DemoRecorder::WriteShortCommand(int command)
{
    WriteDelta();
    mBuffer.WriteBits(1, 1);
    mBuffer.WriteBits(command, 1);
}

void DemoRecorder::RecordMousePosition(int x, int y)
{
    const int dx = x - mMouseX;
    const int dy = y - mMouseY;
    if (dx == 0 && dy == 0)
        return;
    if (std::abs(dx) >= kMaxRelativeMove || std::abs(dy) >= kMaxRelativeMove) {
        WriteCommand(DemoMouseAbs);
        mBuffer.WriteBits(x, 12);
        mBuffer.WriteBits(y, 12);
    } else {
        WriteShortCommand(DemoMouseMove);
        mBuffer.WriteBits(dx, 6);
        mBuffer.WriteBits(dy, 6);
    }
    mMouseX = x;
    mMouseY = y;
}

void DemoRecorder::RecordMessage(const Message& message, bool isMain, bool isHidden)
{
    const uint32_t id = message.mMessage;
    switch (id) {
    case WM_ACTIVATEAPP:
        if (isMain) {
            WriteCommand(DemoActivate);
            mBuffer.WriteBits(message.mWParam != 0 ? 1 : 0, 1);
        }
        return;
    case WM_SIZE:
        WriteCommand(DemoMinimize);
        mBuffer.WriteBoolean(message.mWParam == SIZE_MINIMIZED);
        return;
    case WM_CLOSE:
        if (isMain || isHidden)
            WriteCommand(DemoClose);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        WriteCommand(DemoKeyDown);
        mBuffer.WriteBits(static_cast<int>(message.mWParam & 0xFF), 8);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        WriteCommand(DemoKeyUp);
        mBuffer.WriteBits(static_cast<int>(message.mWParam & 0xFF), 8);
        return;
    case WM_CHAR:
        WriteCommand(DemoChar);
        mBuffer.WriteBits(static_cast<int>(message.mWParam & 0xFF), 8);
        return;
    case WM_MOUSEWHEEL:
        WriteCommand(DemoMouseWheel);
        mBuffer.WriteBits(WheelDelta(message.mWParam) / WHEEL_DELTA, 8);
        return;
    default:
        break;
    }
    if (IsMouseMessage(id)) {
        RecordMousePosition(LParamX(message.mLParam), LParamY(message.mLParam));
        const int clicks = ClickCountOf(id);
        if (clicks != 0) {
            WriteShortCommand(DemoMouseButton);
            mBuffer.WriteBits(IsButtonDown(id) ? 1 : 0, 1);
            mBuffer.WriteBits(clicks, 3);
        }
    }
}

void DemoRecorder::RecordRegistryWrite(bool ok)
{
    WriteCommand(DemoRegistryWrite);
    mBuffer.WriteBits(ok ? 1 : 0, 1);
}

void DemoRecorder::RecordRegistryRead(bool found, const SettingValue& value)
{
    WriteCommand(DemoRegistryRead);
    mBuffer.WriteBits(found ? 1 : 0, 1);
    if (found) {
        mBuffer.WriteInt32(static_cast<int>(value.mType));
        mBuffer.WriteInt32(static_cast<int>(value.mData.size()));
        mBuffer.WriteBytes(value.mData.data(), static_cast<int>(value.mData.size()));
    }
}

void DemoRecorder::SyncData(Buffer& scratch)
{
    if (mRecording) {
        WriteCommand(DemoSyncData);
        mBuffer.WriteInt32(scratch.GetDataLength());
        mBuffer.WriteBytes(scratch.GetData(), scratch.GetDataLength());
    } else if (mPlaying && !mCloseSeen) {
        ReadSyncData(scratch);
    }
    scratch.RewindRead();
}

void DemoRecorder::SyncString(std::string& text)
{
    Buffer scratch;
    scratch.WriteString(text);
    SyncData(scratch);
    text = scratch.ReadString();
}

void DemoRecorder::SyncBool(bool& value)
{
    Buffer scratch;
    scratch.WriteBoolean(value);
    SyncData(scratch);
    value = scratch.ReadBoolean();
}

bool DemoRecorder::ReadRegistryWrite()
{
    return false;
}

bool DemoRecorder::ReadRegistryRead(uint32_t&, uint8_t*, uint32_t&)
{
    return false;
}

bool DemoRecorder::ReadSyncData(Buffer&)
{
    return false;
}

} // namespace Kolvi
