#pragma once

// The message boxes the program shows on the system platform.

#include "platform/MessageBoxes.h"

#include <thread>

namespace Kolvi {

class SdlWindowSystem;

// Message boxes through SDL. Without a display (SDL's dummy or offscreen
// driver, or no display server at all) a box never blocks: its text goes to
// stderr and its default answer comes back. Neither does a box once the
// program is asked to end (a termination signal): one that is up goes, and
// none is shown after it; each is withdrawn, with its Escape key's answer.
class SdlMessageBoxes : public MessageBoxes {
public:
    // windows: whose main window a box without an owner belongs to, so that
    // it is kept above a full-screen game, and whose icon a box window of
    // the program's own carries; may be null.
    explicit SdlMessageBoxes(SdlWindowSystem* windows = nullptr);

    // True when no box could be clicked.
    static bool IsHeadless();

protected:
    // SDL's box; where SDL cannot show one, on the thread that made this
    // object, a box window of the program's own.
    BoxOutcome ShowBox(const std::string& text, const std::string& caption, uint32_t flags, Window* owner,
        int& chosen) override;
    void WriteErrorLine(const std::string& line) override;

private:
    SdlWindowSystem* mWindows;
    std::thread::id mOwner = std::this_thread::get_id();
};

} // namespace Kolvi
