#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace KolviTest {

// The path of an executable found on PATH; empty when there is none.
std::string FindInPath(const char* name);

// True when Xvfb can be found (the Xvfb tests skip otherwise).
bool HasXvfb();

// A virtual X server of this test's own. The server picks a free display
// number itself, so runs started side by side never meet on one display.
// It stays as it is when its last client leaves (no reset), and goes when
// the object does.
class XvfbServer {
public:
    // screen as Xvfb takes it: "1024x768x24"; further arguments for the
    // server (a font path: "-fp", "<folders>").
    explicit XvfbServer(const std::string& screen, const std::vector<std::string>& arguments = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool IsRunning() const { return !mDisplay.empty(); }
    // The server's process; -1 once it has gone.
    int Pid() const { return mPid; }
    // ":N"; empty when the server did not start.
    const std::string& GetDisplay() const { return mDisplay; }
    // A signal to the server while it lives (SIGSTOP: every X call of its
    // clients waits; SIGCONT: they go on).
    bool Signal(int signal);
    // Ends the server now, as a session's end does: its clients find the
    // connection gone.
    void Stop();

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

// Font paths for a server that decide how a message box shows, whatever
// fonts the machine has installed. With one scalable font (in a folder made
// below folder) SDL's own X11 box finds the fonts it asks for and shows the
// box in a process it forks; with the server's built-in fonts alone it
// cannot, and the program draws the box in a window of its own.
std::vector<std::string> BoxFontArguments(const std::string& folder);
std::vector<std::string> BuiltInFontArguments();

// How a helper runs: SDL's render driver ("software"; empty lets SDL pick,
// as the program gets it), further "NAME=value" entries for its environment
// (in place of any it would inherit) and arguments.
struct HelperOptions {
    std::string mRenderDriver = "software";
    std::vector<std::string> mEnvironment;
    std::vector<std::string> mArguments;
};

// This test program run again, in a process group of its own, with the
// helper variable set, DISPLAY naming the server and SDL on its X11 driver.
// Whatever it leaves behind in its group goes with the object.
class HelperRun {
public:
    HelperRun(const char* helperVariable, const std::string& display, const HelperOptions& options = {});
    ~HelperRun();
    HelperRun(const HelperRun&) = delete;
    HelperRun& operator=(const HelperRun&) = delete;

    bool IsStarted() const { return mPid > 0; }
    // True once the helper has ended; code is its exit status, -1 when it
    // did not end normally.
    bool HasEnded(int& code);
    // Waits for the end; a helper that hangs is stopped after a long bound
    // (-1), so a broken run fails instead of hanging the test run.
    int Wait();

private:
    pid_t mPid = -1;
    bool mEnded = false;
    int mCode = -1;
};

// Starts a server with the given screen and runs the helper on it to its
// end; its exit status, or -1 when the server or the helper could not run.
int RunSelfUnderXvfb(const char* helperVariable, const std::string& screen, const HelperOptions& options = {});

// Made as a static object of a test program: when the helper variable is
// set, runs the helper's part before any test and ends the process with its
// result.
struct HelperMode {
    HelperMode(const char* helperVariable, int (*run)());
};

} // namespace KolviTest
