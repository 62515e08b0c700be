#pragma once

#include "support/WaitFor.h"

#include <string>
#include <vector>

namespace KolviTest {

// A bound on one start and end of the program that only tells a hang from a
// slow machine (a sanitizer's build runs several times slower).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kProgramRunSeconds = 120;
#else
constexpr int kProgramRunSeconds = 60;
#endif

// The program started as a child with its own environment; stderr goes to a
// file that Stderr reads.
class ProgramRun {
public:
    // environment: "NAME=value" entries added to (or replacing) this
    // process's; "NAME" alone removes the variable. workingFolder: where it
    // starts (empty: this process's folder).
    ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment, const std::string& stderrFile,
        const std::string& workingFolder = "");
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return mPid > 0; }
    bool Signal(int signal);
    // Waits for the end, at most the given seconds (then kills it). The exit
    // status, or -1 when it did not exit by itself (killed, or no end).
    int Wait(int seconds);
    bool Running();
    // The signal that ended it (SIGKILL where Wait's bound ended it); 0
    // while it runs or when it exited.
    int EndSignal() const;
    // Its process id, which is also its process group's.
    int Pid() const { return mPid > 0 ? mPid : -mPid; }
    std::string Stderr() const;

private:
    int mPid = -1; // negative once it has ended and been waited for
    int mStatus = 0;
    std::string mStderrFile;
};

// Kills what is left of a process group (a program run and what it forked)
// when it goes.
struct GroupEnd {
    int mGroup = 0;
    ~GroupEnd();
};

// The folders of the game's own below a user folder whose environment
// UserFolderEnvironment (support/TestUserFolders.h) gave: its settings, the
// player's files and its cache, each named from the settings key.
std::string GameConfigFolder(const std::string& userFolder);
std::string GameDataFolder(const std::string& userFolder);
std::string GameCacheFolder(const std::string& userFolder);

// Waits at most seconds until the run's main loop runs: the start has
// marked the run as in progress in the settings file, and a termination
// request no longer ends the process on the spot but closes the program.
// False when it ended first, or at the bound.
bool WaitForMainLoop(ProgramRun& run, const std::string& settingsFile, int seconds);

// Waits for the run's main loop (WaitForMainLoop), then asks it to end as
// a termination request does and waits for its end, at most seconds each:
// its exit status, or -1 when it never ran its main loop or did not end.
int EndAtMainLoop(ProgramRun& run, const std::string& settingsFile, int seconds);

// The program's environment without a display: a home and XDG folders of
// the run's own below userFolder, userFolder as the runtime folder where it
// is private (else the test program's private one), SDL's headless
// drivers, no debug output.
std::vector<std::string> HeadlessEnvironment(const std::string& userFolder);

// The program's environment on an X display, as a player has it: DISPLAY,
// a home, XDG and runtime folders as HeadlessEnvironment gives them, SDL
// free to choose its video driver (X11 here), the dummy sound card, no
// debug output. SDL's X11 driver opens a bus connection through libdbus,
// whose allocations kept to the end a sanitizer's leak checker cannot tell
// apart (their stacks stop in the library): leak checks are off there, and
// every other sanitizer check stays on.
std::vector<std::string> DisplayEnvironment(const std::string& display, const std::string& userFolder);

} // namespace KolviTest
