#pragma once

// The program's tool windows on the system platform.

#include "platform/ToolWindows.h"

#include <thread>

namespace Kolvi {

// Tool windows painted by the program in a window of their own. Without a
// display (dummy or offscreen driver, no display server) none is shown and
// the window answers as closed; only the thread that made this object
// shows them.
class SdlToolWindows : public ToolWindows {
protected:
    bool RunWindow(const ToolWindowDesc& desc, Window* owner, ToolWindowAnswer& answer) override;

private:
    std::thread::id mOwner = std::this_thread::get_id();
};

} // namespace Kolvi
