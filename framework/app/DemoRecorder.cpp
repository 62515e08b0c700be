/*
 * Writes input and the results of outside calls as a packed bit stream of events, and reads them
 * back in the same order during playback. An event opens with a 4-bit count of updates since the
 * last one, a prefix bit and a 1-bit or 5-bit command, and its payload follows. Writers work
 * inside an EventScope, which gives the stream to one thread at a time, lets nested calls on that
 * thread through and marks where the event began, so a crash can cut off a half-written one.
 * Readers take the header first, then the payload that fits the command.
 */
#include "framework/app/DemoRecorder.h"

#include "framework/app/MouseMessages.h"
#include "platform/Message.h"
#include "platform/Settings.h"
#include "platform/Threads.h"
#include "platform/Win32Codes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace Kolvi {

namespace {
constexpr int kDeltaBits = 4;
constexpr int kMaxDelta = 15;
constexpr int kCommandBits = 5;
// A 6-bit signed field holds -32 to 31, so a move of 32 or more in either direction needs the
// absolute form.
constexpr int kMaxRelativeMove = 32;

// The calling thread's id, asked of the system once per thread: every event
// needs it.
uint32_t ThisThread()
{
    thread_local const uint32_t id = CurrentThreadId();
    return id;
}
} // namespace

DemoRecorder::EventScope::EventScope(DemoRecorder& recorder)
    : mRecorder(recorder)
{
    const uint32_t self = ThisThread();
    // Only this thread stores its own id in mWriter, so a match cannot change while it is being
    // tested.
    if (recorder.mWriter == self) {
        // Inside an event of this thread's (or a crash on it took the stream).
        mHeld = !recorder.mTaken;
        return;
    }
    // Only the scope that claimed the stream sets mOuter and gives it back; a nested scope leaves
    // it with the outer event.
    mHeld = mOuter = recorder.BeginEvent(self);
}

DemoRecorder::EventScope::~EventScope()
{
    if (mOuter)
        mRecorder.EndEvent();
}

DemoRecorder::DemoRecorder(const std::atomic<int>& updateCount)
    : mUpdateCount(updateCount)
{
}

// Claims the stream by swapping mWriter from 0, which means no writer, to this thread's id. It
// waits while another thread writes and returns false once a crash has taken the stream.
bool DemoRecorder::BeginEvent(uint32_t self)
{
    uint32_t expected = 0;
    while (!mWriter.compare_exchange_weak(expected, self)) {
        // Another thread's event takes microseconds; a crash that took the
        // stream keeps it.
        if (mTaken)
            return false;
        // A failed exchange stores the current owner's id in expected. Without the reset the next
        // try would match that id and take the stream from its owner.
        expected = 0;
        std::this_thread::yield();
    }
    // The crash may have set the flag between the last test and the successful exchange. The
    // stream is handed back so that EndForCrash can claim it.
    if (mTaken) {
        mWriter = 0;
        return false;
    }
    // These two values are what DropPartialEvent needs to undo the event.
    mEventStartUpdate = mLastEventUpdate;
    mEventStartBit = mBuffer.mWriteBit;
    return true;
}

void DemoRecorder::EndEvent()
{
    // Cleared while the stream is still held; after the release it could wipe the mark of the next
    // writer.
    mEventStartBit = -1;
    mWriter = 0;
}

void DemoRecorder::DropPartialEvent()
{
    const int start = mEventStartBit;
    // -1 means that no event is open, so there is nothing to drop.
    if (start < 0 || start > mBuffer.mWriteBit)
        return;
    mBuffer.mWriteBit = start;
    mBuffer.mBitLength = start;
    // Keeps just the bytes that hold bits before the start: for start 13 that is 2 bytes, and the
    // mask 0x1F below keeps the low 5 bits of the second.
    mBuffer.mBytes.resize(static_cast<size_t>(start + 7) / 8);
    // The next bit is ORed into the last byte: the dropped bits go.
    if (start % 8 != 0)
        mBuffer.mBytes.back() = static_cast<uint8_t>(mBuffer.mBytes.back() & ((1u << (start % 8)) - 1));
    // The dropped bits may have carried an update count, so the count goes back with them;
    // otherwise later events would play too early.
    mLastEventUpdate = mEventStartUpdate;
}

// Copies while holding the stream, so no other thread's half-written event gets into the copy.
// Returns false once a crash has taken the stream.
bool DemoRecorder::CopyStream(Buffer& stream)
{
    EventScope scope(*this);
    if (!scope)
        return false;
    stream = mBuffer;
    return true;
}

bool DemoRecorder::EndForCrash(int waitMs, Buffer& stream, int& lastUpdate)
{
    // Set before the stream is claimed, so that threads waiting in BeginEvent give up instead of
    // competing for it.
    mTaken = true;
    const uint32_t self = ThisThread();
    // The crash struck inside an event of this very thread. It already holds the stream, and
    // waiting for itself would never end.
    if (mWriter == self) {
        DropPartialEvent();
    } else {
        // Held for good once taken: every later event finds it taken.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        uint32_t expected = 0;
        while (!mWriter.compare_exchange_weak(expected, self)) {
            // The writer did not finish within waitMs. The caller's stream and lastUpdate are left
            // as they were.
            if (std::chrono::steady_clock::now() >= giveUp)
                return false;
            expected = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The closing filler brings the recorded time up to the current update, even if nothing
    // happened for a while before the crash. It is put directly because an EventScope would now be
    // refused.
    PutCommand(DemoFiller);
    lastUpdate = mLastEventUpdate;
    stream = mBuffer;
    return true;
}

void DemoRecorder::PutDelta()
{
    // Read once: the counter is atomic and may move on, and the gap written must agree with the
    // value kept in mLastEventUpdate.
    const int update = mUpdateCount;
    int delta = update - mLastEventUpdate;
    // A longer gap is bridged by filler events of 15 updates each.
    while (delta > kMaxDelta) {
        // A gap of 40 becomes two fillers of 15 and leaves 10 for the event itself.
        mBuffer.WriteBits(kMaxDelta, kDeltaBits);
        mBuffer.WriteBits(0, 1);
        mBuffer.WriteBits(DemoFiller, kCommandBits);
        delta -= kMaxDelta;
    }
    mBuffer.WriteBits(delta, kDeltaBits);
    mLastEventUpdate = update;
}

void DemoRecorder::PutCommand(int command)
{
    PutDelta();
    mBuffer.WriteBits(0, 1);
    mBuffer.WriteBits(command, kCommandBits);
}

// The short form makes a header of 6 bits instead of 10, for the two mouse events that use it.
void DemoRecorder::PutShortCommand(int command)
{
    PutDelta();
    mBuffer.WriteBits(1, 1);
    mBuffer.WriteBits(command, 1);
}

void DemoRecorder::WriteDelta()
{
    // The scope lives to the end of the if statement, so the stream is held during the write. This
    // puts out the 4-bit count alone; a prefix bit and a command have to follow to complete the
    // header.
    if (EventScope scope { *this })
        PutDelta();
}

void DemoRecorder::WriteCommand(int command)
{
    if (EventScope scope { *this })
        PutCommand(command);
}

void DemoRecorder::WriteShortCommand(int command)
{
    if (EventScope scope { *this })
        PutShortCommand(command);
}

// Writes the position as a change from the last one recorded, and nothing if it is the same. From
// (100, 100) to (110, 95) the short form stores 10 and -5 in 18 bits, header included, where the
// absolute form takes 34.
void DemoRecorder::PutMousePosition(int x, int y)
{
    const int dx = x - mMouseX;
    const int dy = y - mMouseY;
    if (dx == 0 && dy == 0)
        return;
    if (std::abs(dx) >= kMaxRelativeMove || std::abs(dy) >= kMaxRelativeMove) {
        PutCommand(DemoMouseAbs);
        mBuffer.WriteBits(x, 12);
        mBuffer.WriteBits(y, 12);
    } else {
        PutShortCommand(DemoMouseMove);
        mBuffer.WriteBits(dx, 6);
        mBuffer.WriteBits(dy, 6);
    }
    mMouseX = x;
    mMouseY = y;
}

void DemoRecorder::RecordMousePosition(int x, int y)
{
    if (EventScope scope { *this })
        PutMousePosition(x, y);
}

void DemoRecorder::RecordMessage(const Message& message, bool isMain, bool isHidden)
{
    // One scope spans the whole message, so a move and the button event after it stay together in
    // the stream.
    EventScope scope(*this);
    if (!scope)
        return;
    const uint32_t id = message.mMessage;
    switch (id) {
    case WM_ACTIVATEAPP:
        if (isMain) {
            PutCommand(DemoActivate);
            mBuffer.WriteBits(message.mWParam != 0 ? 1 : 0, 1);
        }
        return;
    case WM_SIZE:
        PutCommand(DemoMinimize);
        mBuffer.WriteBoolean(message.mWParam == SIZE_MINIMIZED);
        return;
    case WM_CLOSE:
        if (isMain || isHidden)
            PutCommand(DemoClose);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        PutCommand(DemoKeyDown);
        mBuffer.WriteBits(static_cast<int>(message.mWParam & 0xFF), 8);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        PutCommand(DemoKeyUp);
        mBuffer.WriteBits(static_cast<int>(message.mWParam & 0xFF), 8);
        return;
    case WM_CHAR:
        PutCommand(DemoChar);
        mBuffer.WriteBits(static_cast<int>(message.mWParam & 0xFF), 8);
        return;
    case WM_MOUSEWHEEL:
        PutCommand(DemoMouseWheel);
        // Stored in whole notches: a delta of 240 gives 2 and -120 gives -1, which ReadInput reads
        // back as a signed 8-bit value.
        mBuffer.WriteBits(WheelDelta(message.mWParam) / WHEEL_DELTA, 8);
        return;
    default:
        break;
    }
    if (IsMouseMessage(id)) {
        // The position goes first, so that on playback the button event finds the mouse already in
        // place.
        PutMousePosition(LParamX(message.mLParam), LParamY(message.mLParam));
        const int clicks = ClickCountOf(id);
        if (clicks != 0) {
            PutShortCommand(DemoMouseButton);
            mBuffer.WriteBits(IsButtonDown(id) ? 1 : 0, 1);
            // ReadInput takes this back as a signed 3-bit field, so counts from -4 to 3 survive.
            mBuffer.WriteBits(clicks, 3);
        }
    }
}

void DemoRecorder::RecordRegistryWrite(bool ok)
{
    EventScope scope(*this);
    if (!scope)
        return;
    PutCommand(DemoRegistryWrite);
    mBuffer.WriteBits(ok ? 1 : 0, 1);
}

void DemoRecorder::RecordRegistryRead(bool found, const SettingValue& value)
{
    EventScope scope(*this);
    if (!scope)
        return;
    PutCommand(DemoRegistryRead);
    mBuffer.WriteBits(found ? 1 : 0, 1);
    // A missing value costs a single bit; ReadRegistryPayload stops at the same point.
    if (found) {
        mBuffer.WriteInt32(static_cast<int>(value.mType));
        mBuffer.WriteInt32(static_cast<int>(value.mData.size()));
        mBuffer.WriteBytes(value.mData.data(), static_cast<int>(value.mData.size()));
    }
}

void DemoRecorder::RecordFileRead(bool found, const std::vector<uint8_t>& bytes)
{
    EventScope scope(*this);
    if (!scope)
        return;
    PutCommand(DemoFileRead);
    mBuffer.WriteBits(found ? 1 : 0, 1);
    if (found) {
        mBuffer.WriteInt32(static_cast<int>(bytes.size()));
        mBuffer.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    }
}

void DemoRecorder::RecordDisplayMode(bool windowed, int refreshRate)
{
    EventScope scope(*this);
    if (!scope)
        return;
    PutCommand(DemoDisplayMode);
    mBuffer.WriteBoolean(windowed);
    mBuffer.WriteBits(refreshRate, 8);
}

void DemoRecorder::RecordHttpResult(int transferId, int result, const std::string& content)
{
    EventScope scope(*this);
    if (!scope)
        return;
    PutCommand(DemoHttpResult);
    mBuffer.WriteInt32(transferId);
    // The result keeps its low 8 bits. The content follows with a 16-bit length, as ReadEventText
    // expects.
    mBuffer.WriteByte(result);
    mBuffer.WriteString(content);
}

// Makes data the same in playback as it was when recorded. Recording appends its bytes to the
// stream, playback replaces them with the recorded ones, and in neither mode they stay as they
// are.
void DemoRecorder::SyncBuffer(Buffer& data)
{
    if (mRecording) {
        if (EventScope scope { *this }) {
            PutCommand(DemoSyncData);
            mBuffer.WriteInt32(data.GetDataLength());
            mBuffer.WriteBytes(data.GetData(), data.GetDataLength());
        }
    } else if (mPlaying && !mCloseSeen) {
        ReadSyncData(data);
    }
    // Done in every mode, so callers such as SyncString can read from the first byte without
    // asking which one is active.
    data.RewindRead();
}

namespace {

// A string of the scratch buffer, no longer than what the buffer holds.
std::string ReadHeldString(Buffer& scratch)
{
    const int length = static_cast<uint16_t>(scratch.ReadInt16());
    // In playback the scratch buffer holds recorded bytes, and their length field may claim more
    // than is there: 500 with 10 bytes left gives 10.
    const int held = std::max(0, (scratch.mBitLength - scratch.mReadBit) / 8);
    std::string text;
    const int count = std::min(length, held);
    for (int i = 0; i < count; ++i)
        text.push_back(static_cast<char>(scratch.ReadByte()));
    return text;
}

} // namespace

// Passes the text through a scratch buffer and reads it back in all modes, so recording and
// playback share one path.
void DemoRecorder::SyncString(std::string& text)
{
    Buffer scratch;
    scratch.WriteString(text);
    SyncBuffer(scratch);
    text = ReadHeldString(scratch);
}

void DemoRecorder::SyncBool(bool& value)
{
    Buffer scratch;
    scratch.WriteBoolean(value);
    SyncBuffer(scratch);
    value = scratch.ReadBoolean();
}

// With a header already read its payload is still due, so that is never the end. Leftover bits too
// few for an event, such as the padding of the last byte, do count as the end.
bool DemoRecorder::AtStreamEnd() const
{
    return mNeedHeader && mBuffer.mBitLength - mBuffer.mReadBit < kShortestEventBits;
}

// Reads the next header once and tells whether its event is due at the current update. After an
// event at update 100, a count of 5 makes this return false until the counter reaches 105; the
// calls in between read nothing more.
bool DemoRecorder::ReadHeader()
{
    if (mNeedHeader && !AtStreamEnd()) {
        mLastEventUpdate += mBuffer.ReadBits(kDeltaBits, false);
        mEventPrefix = mBuffer.ReadBits(1, false) != 0;
        mCommand = mBuffer.ReadBits(mEventPrefix ? 1 : kCommandBits, false);
        mNeedHeader = false;
    }
    return mLastEventUpdate == mUpdateCount;
}

// Signed, so positions from -2048 to 2047 come back as they were written.
int DemoRecorder::ReadCoordinate()
{
    return mBuffer.ReadBits(12, true);
}

// Reads the payload of the event whose header is already in mCommand and mEventPrefix. False means
// a command that is not plain input; its payload is still unread and belongs to one of the other
// readers.
bool DemoRecorder::ReadInput(DemoInput& input)
{
    // Marks the header as used, so the next ReadHeader moves on to the following event.
    mNeedHeader = true;
    input = DemoInput();
    input.mShort = mEventPrefix;
    input.mCommand = mCommand;
    if (mEventPrefix) {
        if (mCommand == DemoMouseMove) {
            input.mA = mBuffer.ReadBits(6, true);
            input.mB = mBuffer.ReadBits(6, true);
        } else {
            input.mA = mBuffer.ReadBits(1, false);
            input.mB = mBuffer.ReadBits(3, true);
        }
        return true;
    }
    switch (mCommand) {
    case DemoMouseAbs:
        input.mA = ReadCoordinate();
        input.mB = ReadCoordinate();
        return true;
    case DemoActivate:
        input.mA = mBuffer.ReadBits(1, false);
        return true;
    case DemoMinimize:
        input.mA = mBuffer.ReadBoolean() ? 1 : 0;
        return true;
    case DemoKeyDown:
    case DemoKeyUp:
    case DemoChar:
        input.mA = mBuffer.ReadBits(8, false);
        return true;
    case DemoMouseWheel:
        input.mA = mBuffer.ReadBits(8, true);
        return true;
    case DemoDisplayMode:
        input.mA = mBuffer.ReadBoolean() ? 1 : 0;
        input.mB = mBuffer.ReadBits(8, false);
        return true;
    case DemoClose:
    case DemoMouseEnter:
    case DemoMouseLeave:
    case DemoLoadingDone:
    case DemoFiller:
        return true;
    default:
        return false;
    }
}

void DemoRecorder::ReadDisplayMode(bool& windowed, int& refreshRate)
{
    // At the end of the stream both arguments keep the caller's values.
    if (!TakeEvent())
        return;
    windowed = mBuffer.ReadBoolean();
    refreshRate = mBuffer.ReadBits(8, false);
}

// Takes the next event whatever its update, using a header that ReadHeader has already fetched if
// there is one. The command is not compared with what the caller wants, so playback has to ask in
// the order of recording.
bool DemoRecorder::TakeEvent()
{
    if (AtStreamEnd())
        return false;
    ReadHeader();
    mNeedHeader = true;
    return true;
}

bool DemoRecorder::ReadCounted(uint32_t count, std::vector<uint8_t>& bytes)
{
    const int64_t heldBits = std::min<int64_t>(mBuffer.mBitLength, static_cast<int64_t>(mBuffer.mBytes.size()) * 8);
    const int64_t held = std::max<int64_t>(0, (heldBits - mBuffer.mReadBit) / 8);
    bytes.clear();
    // The count is compared as an unsigned 32-bit number before anything is allocated, so a stored
    // -1 counts as 4294967295 and fails here. On failure bytes is left empty.
    if (count > held) {
        // A length past the end: the stream ends here.
        mBuffer.mReadBit = mBuffer.mBitLength;
        return false;
    }
    bytes.resize(count);
    mBuffer.ReadBytes(bytes.data(), static_cast<int>(count));
    return true;
}

// The result tells whether the payload was whole, and found whether there was a value; a recorded
// miss is whole and returns true.
bool DemoRecorder::ReadRegistryPayload(bool& found, uint32_t& type, std::vector<uint8_t>& bytes)
{
    found = mBuffer.ReadBits(1, false) != 0;
    if (!found)
        return true;
    type = static_cast<uint32_t>(mBuffer.ReadInt32());
    return ReadCounted(static_cast<uint32_t>(mBuffer.ReadInt32()), bytes);
}

bool DemoRecorder::ReadSyncPayload(std::vector<uint8_t>& bytes)
{
    return ReadCounted(static_cast<uint32_t>(mBuffer.ReadInt32()), bytes);
}

bool DemoRecorder::ReadFilePayload(bool& found, std::vector<uint8_t>& bytes)
{
    found = mBuffer.ReadBits(1, false) != 0;
    if (!found)
        return true;
    return ReadCounted(static_cast<uint32_t>(mBuffer.ReadInt32()), bytes);
}

bool DemoRecorder::ReadRegistryWrite()
{
    // The end of the stream reads as a failed write.
    return TakeEvent() && mBuffer.ReadBits(1, false) != 0;
}

// On entry length is the room in data; on success it becomes the full recorded size, even if less
// was copied. A 100-byte value with room for 16 copies 16 bytes and sets 100. A null data asks for
// type and size alone.
bool DemoRecorder::ReadRegistryRead(uint32_t& type, uint8_t* data, uint32_t& length)
{
    std::vector<uint8_t> bytes;
    uint32_t recordedType = 0;
    bool found = false;
    if (!TakeEvent() || !ReadRegistryPayload(found, recordedType, bytes) || !found)
        return false;
    type = recordedType;
    // No more than the caller's buffer holds.
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    if (data != nullptr && size > 0)
        std::copy_n(bytes.data(), std::min(size, length), data);
    length = size;
    return true;
}

// At the end of the stream data stays untouched. A payload that is cut short leaves it empty and
// returns false.
bool DemoRecorder::ReadSyncData(Buffer& data)
{
    std::vector<uint8_t> bytes;
    if (!TakeEvent())
        return false;
    const bool complete = ReadSyncPayload(bytes);
    data.Clear();
    data.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    return complete;
}

bool DemoRecorder::ReadFileData(std::vector<uint8_t>& bytes)
{
    bool found = false;
    // The order matters: header, then payload, and only then the found flag that the payload read
    // has set.
    return TakeEvent() && ReadFilePayload(found, bytes) && found;
}

namespace {

const char* CommandName(bool prefix, int command)
{
    // Short commands have a numbering of their own, so the prefix must be looked at before the
    // number means anything.
    if (prefix)
        return command == DemoMouseMove ? "MouseMove" : "MouseButton";
    switch (command) {
    case DemoMouseAbs:
        return "MouseAbs";
    case DemoActivate:
        return "Activate";
    case DemoMinimize:
        return "Minimize";
    case DemoKeyDown:
        return "KeyDown";
    case DemoKeyUp:
        return "KeyUp";
    case DemoChar:
        return "Char";
    case DemoClose:
        return "Close";
    case DemoMouseEnter:
        return "MouseEnter";
    case DemoMouseLeave:
        return "MouseLeave";
    case DemoLoadingDone:
        return "LoadingDone";
    case DemoRegistryRead:
        return "RegistryRead";
    case DemoRegistryWrite:
        return "RegistryWrite";
    case DemoFileRead:
        return "FileRead";
    case DemoHttpResult:
        return "HttpResult";
    case DemoSyncData:
        return "SyncData";
    case DemoMouseWheel:
        return "MouseWheel";
    case DemoDisplayMode:
        return "DisplayMode";
    case DemoFiller:
        return "Filler";
    default:
        return "Unused";
    }
}

} // namespace

// Reads one event without regard to the update counter and describes it: update, name, then the
// payload values, with sizes in place of raw bytes. The payload has to be consumed in full, or the
// next header would be read from the wrong bit.
bool DemoRecorder::ReadEventText(std::string& line)
{
    if (AtStreamEnd())
        return false;
    mNeedHeader = true;
    const int delta = mBuffer.ReadBits(kDeltaBits, false);
    mLastEventUpdate += delta;
    mEventPrefix = mBuffer.ReadBits(1, false) != 0;
    mCommand = mBuffer.ReadBits(mEventPrefix ? 1 : kCommandBits, false);
    mNeedHeader = false;

    char head[64];
    std::snprintf(head, sizeof(head), "%d: %s", mLastEventUpdate, CommandName(mEventPrefix, mCommand));
    line = head;
    auto add = [&line](int64_t value) {
        char text[32];
        std::snprintf(text, sizeof(text), " %lld", static_cast<long long>(value));
        line += text;
    };
    std::vector<uint8_t> bytes;
    uint32_t type = 0;
    bool complete = true;
    DemoInput input;
    if (ReadInput(input)) {
        // Short commands are 0 or 1, so they map to -1 and -2 and cannot collide with the full
        // commands in one switch.
        switch (mEventPrefix ? -1 - mCommand : mCommand) {
        case -1 - DemoMouseMove:
        case -1 - DemoMouseButton:
        case DemoMouseAbs:
        case DemoDisplayMode:
            add(input.mA);
            add(input.mB);
            break;
        case DemoActivate:
        case DemoMinimize:
        case DemoKeyDown:
        case DemoKeyUp:
        case DemoChar:
        case DemoMouseWheel:
            add(input.mA);
            break;
        default:
            break;
        }
        return true;
    }
    switch (mCommand) {
    case DemoRegistryRead: {
        bool found = false;
        complete = ReadRegistryPayload(found, type, bytes);
        add(found ? 1 : 0);
        if (found) {
            add(type);
            add(static_cast<int64_t>(bytes.size()));
        }
        break;
    }
    case DemoRegistryWrite:
        add(mBuffer.ReadBits(1, false));
        break;
    case DemoFileRead: {
        bool found = false;
        complete = ReadFilePayload(found, bytes);
        add(found ? 1 : 0);
        if (found)
            add(static_cast<int64_t>(bytes.size()));
        break;
    }
    case DemoHttpResult: {
        // Shown unsigned, so an id of -1 appears as 4294967295.
        add(static_cast<uint32_t>(mBuffer.ReadInt32()));
        add(mBuffer.ReadBits(8, false));
        complete = ReadCounted(static_cast<uint16_t>(mBuffer.ReadInt16()), bytes);
        add(static_cast<int64_t>(bytes.size()));
        break;
    }
    case DemoSyncData:
        complete = ReadSyncPayload(bytes);
        add(static_cast<int64_t>(bytes.size()));
        break;
    default:
        break;
    }
    // ListDemoStream looks for this exact text to stop the listing. The size printed before it is
    // 0, because ReadCounted left no bytes.
    if (!complete)
        line += " (cut short)";
    return true;
}

} // namespace Kolvi
