#pragma once

// The program's tool windows on the system platform.

#include "platform/ToolWindows.h"

#include <thread>

namespace Kolvi {

class WindowSystem;

// Tool windows painted by the program in a window of their own. Without a
// display (dummy or offscreen driver, no display server) none is shown and
// the window answers as closed; only the thread that made this object
// shows them.
class SdlToolWindows : public ToolWindows {
public:
    // windows: whose icon the tool windows carry, as the program's other
    // windows do; may be null (no icon).
    explicit SdlToolWindows(const WindowSystem* windows = nullptr)
        : mWindows(windows)
    {
    }

protected:
    bool RunWindow(const ToolWindowDesc& desc, Window* owner, ToolWindowAnswer& answer) override;

private:
    const WindowSystem* mWindows;
    std::thread::id mOwner = std::this_thread::get_id();
};

} // namespace Kolvi
