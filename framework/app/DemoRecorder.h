#pragma once

#include "framework/util/Buffer.h"

#include <atomic>
#include <cstdint>
#include <string>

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

// The demo stream of a run. While recording, every input and every outside
// value the program takes in is written into it as an event: a 4-bit update
// delta (a longer gap is bridged by filler events), a prefix bit, then a
// 5-bit command (prefix 0) or a 1-bit command (prefix 1), then its payload;
// bits go least significant first. While playing, the same values are read
// back in the same order; playback is not built yet, so its reads find
// nothing.
class DemoRecorder {
public:
    bool mRecording = false;
    bool mPlaying = false;
    // Playback has reached the recorded close: nothing more is read.
    bool mCloseSeen = false;
    Buffer mBuffer;
    // The update count stamped on the latest event written.
    int mLastEventUpdate = 0;
    // The pointer position last recorded, or replayed.
    std::atomic<int> mMouseX { 0 };
    std::atomic<int> mMouseY { 0 };

    // updateCount is the owner's update counter, read for every event.
    explicit DemoRecorder(const int& updateCount);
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

    // An outside value: written while recording, replaced by the recorded
    // one while playing.
    void SyncString(std::string& text);
    void SyncBool(bool& value);

    // Playback of a settings write's result, of a settings read, and of a
    // value into the scratch buffer; false when none could be read.
    bool ReadRegistryWrite();
    bool ReadRegistryRead(uint32_t& type, uint8_t* data, uint32_t& length);
    bool ReadSyncData(Buffer& data);

private:
    const int& mUpdateCount;

    // A value's bytes as one DemoSyncData event, or read back into scratch.
    void SyncData(Buffer& scratch);
};

} // namespace Kolvi
