#pragma once

#include <cstdint>
#include <string>

namespace Kolvi {

struct Message;

// Idle blanking is in force: no updates, no drawing.
extern bool gScreenSaverBlanked;
// No line of the screensaver log has been written in this run yet: the next
// one starts the file afresh.
extern bool gScreensaverLogFresh;

// Screensaver mode (the program runs as the system's screen saver and closes
// on input) and idle blanking (in ordinary windowed use the program stops
// updating and drawing once the user has been idle about as long as the
// system's screen-saver timeout, so that the system's own saver can start).
// The application decides when each applies; this keeps their state.
class Screensaver {
public:
    // Screensaver mode sees every message first; true when it handled the
    // message, with the result to return. mainWindow is the main window's
    // id, 0 while there is none: only its messages can close the saver.
    bool Filter(const Message& message, uint32_t mainWindow, int64_t& result);
    // The system asked to power the monitor down at `now`: the messages it
    // causes within a second close no saver.
    void NoteMonitorPower(uint32_t now) { mMonitorPowerTick = now; }

    // The idle check of a draw step runs at most once a second: true when
    // one is due at `now` (which then counts as the latest).
    bool IdleCheckDue(uint32_t now);
    // One idle check, windowed outside screensaver mode: reads the system's
    // screen-saver settings (at most every 10 s) and, when haveLastInput,
    // its last input time into lastUserInputTick; then blanks or unblanks
    // (gScreenSaverBlanked). True when the blanking just ended: everything
    // is to be redrawn.
    bool CheckIdle(uint32_t now, bool haveLastInput, uint32_t& lastUserInputTick);

    // Tells the desktop whether its screen saver and the monitor power-down
    // may start; only a change is passed on.
    void SetDesktopSaverAllowed(bool allowed);

    // A line of "ScrError.txt" in the user's data folder, which takes the
    // place of message boxes in screensaver mode: the text, the local time
    // and the tick count.
    static void AppendLog(const std::string& text);

private:
    // The filter: set up on the first message, the close is on its way,
    // where the pointer last rested and how often it moved.
    bool mSetUp = false;
    bool mClosing = false;
    int mMouseX = 0;
    int mMouseY = 0;
    int mMoves = 0;
    // Tick of the last monitor power-down request; 0 for none.
    uint32_t mMonitorPowerTick = 0;
    // Time of the last idle check.
    uint32_t mLastIdleCheckTime = 0;
    // When the system's screen-saver settings were last read, whether its
    // saver is on, and the idle time that blanks.
    bool mIdleParamsRead = false;
    uint32_t mIdleParamsTick = 0;
    bool mSystemSaverActive = false;
    uint32_t mIdleLimitMs = 0;
    // What the desktop's screen saver was last told: -1 nothing yet, else
    // whether it may start.
    int mDesktopSaverAllowed = -1;
};

} // namespace Kolvi
