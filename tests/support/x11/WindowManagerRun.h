#pragma once

#include <string>
#include <sys/types.h>

namespace KolviTest {

// True when openbox can be found (a test's window manager row skips
// otherwise).
bool HasOpenbox();

// openbox, a reparenting window manager as most desktops have one, on a
// display of the test's own, with configuration folders of its own below a
// folder the test gives (none of the user's). It goes when the object does.
class WindowManagerRun {
public:
    // Returns once the window manager manages the screen (it holds the
    // screen's WM_S0 selection, has named itself on the root window and has
    // framed a window of ours), so that every window made afterwards gets
    // its frame; IsRunning() is false when it did not get that far.
    WindowManagerRun(const std::string& display, const std::string& folder);
    ~WindowManagerRun();
    WindowManagerRun(const WindowManagerRun&) = delete;
    WindowManagerRun& operator=(const WindowManagerRun&) = delete;

    bool IsRunning() const { return mRunning; }

private:
    pid_t mPid = -1;
    bool mRunning = false;
};

} // namespace KolviTest
