#pragma once

#include "framework/util/Buffer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

struct Message;
struct SettingValue;

// Commands of the demo stream. Every event starts with a 4-bit update delta
// and one prefix bit; prefix 0 is followed by one of these in 5 bits.
enum DemoCommand {
    DemoMouseAbs = 0,
    DemoActivate = 1,
    DemoMinimize = 2,
    DemoKeyDown = 3,
    DemoKeyUp = 4,
    DemoChar = 5,
    DemoClose = 6,
    DemoMouseEnter = 7,
    DemoMouseLeave = 8,
    DemoLoadingDone = 9,
    DemoRegistryRead = 11,
    DemoRegistryWrite = 12,
    DemoFileRead = 15,
    DemoHttpResult = 17,
    DemoSyncData = 18,
    DemoMouseWheel = 21,
    DemoDisplayMode = 23,
    DemoFiller = 31,
};

// Prefix 1 is followed by one of these in 1 bit.
enum DemoShortCommand {
    DemoMouseMove = 0,
    DemoMouseButton = 1,
};

// A named update of a demo.
struct DemoMarker {
    std::string mName;
    int mUpdate = 0;

    bool operator==(const DemoMarker&) const = default;
};

// The payload of an input event as playback applies it. mA and mB are the
// position or the move (mouse), the pressed flag and the click count
// (button), the key, character, notch count or flag of the others.
struct DemoInput {
    bool mShort = false;
    int mCommand = 0;
    int mA = 0;
    int mB = 0;
};

// The demo stream of a run. While recording, every input and every outside
// value the program takes in is written into it as an event: a 4-bit update
// delta (a longer gap is bridged by filler events), a prefix bit, then a
// 5-bit command (prefix 0) or a 1-bit command (prefix 1), then its payload;
// bits go least significant first. While playing, the same values are read
// back in the same order. Every event's writer and reader is here.
//
// The stream comes from a file while playing: every recorded length is
// checked against what is left, and a length that runs past the end ends the
// stream there.
//
// Any thread may record: each event goes into the stream whole, under the
// stream's own lock, and nothing reads the recorded stream in the middle of
// one. A crash, on whichever thread, takes the stream for good (EndForCrash):
// it waits a bounded time for an event another thread is writing, drops the
// one it interrupted on its own thread, and from then on every recording
// call writes nothing.
class DemoRecorder {
public:
    // The shortest event: a delta, the prefix and a 5-bit command. Fewer
    // bits left are the zero bits that fill the last byte.
    static constexpr int kShortestEventBits = 10;

    // Read by every thread; a crash clears them from whichever thread it
    // happens on.
    std::atomic<bool> mRecording { false };
    std::atomic<bool> mPlaying { false };
    // A real close has been taken: the mirrors take nothing more.
    bool mCloseSeen = false;
    Buffer mBuffer;
    // Recording: the update count stamped on the latest event written.
    // Playing: the stamp of the pending event.
    int mLastEventUpdate = 0;
    // Playing: the pending event has been used; the next header is due.
    bool mNeedHeader = true;
    // Playing: the pending event's prefix bit and its command.
    bool mEventPrefix = false;
    int mCommand = 0;
    // The pointer position last recorded, or replayed.
    std::atomic<int> mMouseX { 0 };
    std::atomic<int> mMouseY { 0 };

    // Holds the stream for one event, for a caller that writes an event in
    // parts (the recorder's writers, and mBuffer itself) while it lives;
    // the recorder's own writers hold it for each of theirs. Another thread
    // waits for it (microseconds as a rule); a scope inside one this thread
    // holds adds nothing. False once a crash has taken the stream: nothing
    // is written then.
    class EventScope {
    public:
        explicit EventScope(DemoRecorder& recorder);
        ~EventScope();
        EventScope(const EventScope&) = delete;
        EventScope& operator=(const EventScope&) = delete;
        explicit operator bool() const { return mHeld; }

    private:
        DemoRecorder& mRecorder;
        bool mHeld = false;
        bool mOuter = false; // this scope took the stream
    };

    // updateCount is the owner's update counter, read for every event; the
    // owner's main thread counts it, a crash on another thread reads it.
    explicit DemoRecorder(const std::atomic<int>& updateCount);
    // Anything else (a plain int) would bind to a temporary counter that is
    // gone once the constructor returns.
    template <typename T> DemoRecorder(const T&) = delete;
    DemoRecorder(const DemoRecorder&) = delete;
    DemoRecorder& operator=(const DemoRecorder&) = delete;

    // The delta since the latest event, with the filler events it needs.
    void WriteDelta();
    // Starts an event: the delta, prefix 0 and the 5-bit command.
    void WriteCommand(int command);
    // Starts an event: the delta, prefix 1 and the 1-bit command.
    void WriteShortCommand(int command);
    // The pointer position of a mouse message, as a relative or absolute
    // move; nothing when it did not move.
    void RecordMousePosition(int x, int y);
    // The event of one queued window message (main or hidden window).
    void RecordMessage(const Message& message, bool isMain, bool isHidden);
    // A settings write's result; a settings read's outcome and value.
    void RecordRegistryWrite(bool ok);
    void RecordRegistryRead(bool found, const SettingValue& value);
    // A whole file's bytes, or that it could not be opened.
    void RecordFileRead(bool found, const std::vector<uint8_t>& bytes);
    // The display mode after a display initialisation.
    void RecordDisplayMode(bool windowed, int refreshRate);
    // An HTTP transfer's result as the program took it: the transfer's id,
    // the result code and the content (empty while pending).
    void RecordHttpResult(int transferId, int result, const std::string& content);

    // A copy of the recorded stream between events, for the demo file; false
    // (and stream left alone) once a crash has taken it.
    bool CopyStream(Buffer& stream);
    // A crash's end of the recording, on the crashing thread: from now on no
    // event is recorded. Waits at most waitMs for an event that another
    // thread is writing; an event the calling thread had begun (the crash
    // came in its middle) is dropped. The stream then ends with a filler
    // event at the current update, whose stamp becomes lastUpdate, and is
    // copied into stream. False, with nothing written, when the other
    // thread's event did not end in time.
    bool EndForCrash(int waitMs, Buffer& stream, int& lastUpdate);

    // An outside value: written while recording, replaced by the recorded
    // one while playing (until a real close), kept otherwise.
    void SyncBuffer(Buffer& data);
    void SyncString(std::string& text);
    void SyncBool(bool& value);

    // Playback. True when no further event can be read: the pending one has
    // been used and fewer bits than the shortest event are left.
    bool AtStreamEnd() const;
    // Reads the next header when one is due; true when the pending event is
    // stamped with the current update.
    bool ReadHeader();
    // The payload of the pending input event (its header just read), which
    // is marked used. False for a data event or a command without meaning:
    // their payload is left unread.
    bool ReadInput(DemoInput& input);
    // The display mode event that the first window creation takes.
    void ReadDisplayMode(bool& windowed, int& refreshRate);
    // Mirrors: each takes the pending event, whatever its command. False
    // when the stream has ended or the recorded value was "not found".
    bool ReadRegistryWrite();
    bool ReadRegistryRead(uint32_t& type, uint8_t* data, uint32_t& length);
    bool ReadSyncData(Buffer& data);
    bool ReadFileData(std::vector<uint8_t>& bytes);

    // One event in full, payload included, as text ("40: KeyDown 65"), for
    // listing a stream. False at the end of the stream.
    bool ReadEventText(std::string& line);

private:
    const std::atomic<int>& mUpdateCount;
    // The thread writing an event (0: none), which holds the stream; where
    // the stream stood when the event began (-1: before anything of it was
    // written), kept for a crash that comes in its middle.
    std::atomic<uint32_t> mWriter { 0 };
    std::atomic<int> mEventStartBit { -1 };
    int mEventStartUpdate = 0;
    // A crash has taken the stream: nothing more is recorded.
    std::atomic<bool> mTaken { false };

    // The stream's lock for an event of the thread self, waiting while
    // another thread writes one; false once a crash has taken the stream.
    bool BeginEvent(uint32_t self);
    void EndEvent();
    // The part of an event written before the crash that interrupted it.
    void DropPartialEvent();
    void PutDelta();
    void PutCommand(int command);
    void PutShortCommand(int command);
    void PutMousePosition(int x, int y);

    // Takes the pending event for a mirror; false at the end of the stream.
    bool TakeEvent();
    // n recorded bytes; false (and the stream ended) when fewer are left.
    bool ReadCounted(uint32_t count, std::vector<uint8_t>& bytes);
    // The payload of a data event, as the mirrors read it; false when a
    // length ran past the end of the stream.
    bool ReadRegistryPayload(bool& found, uint32_t& type, std::vector<uint8_t>& bytes);
    bool ReadSyncPayload(std::vector<uint8_t>& bytes);
    bool ReadFilePayload(bool& found, std::vector<uint8_t>& bytes);
    // Sign-extended 12-bit coordinate.
    int ReadCoordinate();
};

} // namespace Kolvi
