#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Kolvi {

// Facts about and actions on the running process.
class Process {
public:
    virtual ~Process() = default;

    // Full path of the program file.
    virtual std::string ProgramPath() = 0;
    // The command line as one text: the program name, then the arguments,
    // separated by blanks; an item holding a blank (or empty) is put in
    // double quotes.
    virtual std::string CommandLine() = 0;
    virtual bool ChangeWorkingFolder(const std::string& folder) = 0;
    // Ends the process through the normal exit (static objects are
    // destroyed); once a crash is claimed, leaves it to the crash instead
    // (LeaveProcessToCrash).
    [[noreturn]] virtual void Exit(int code) = 0;
    // The debugger-output sink: stderr when VORNS_DEBUG is set, else dropped.
    virtual void DebugOutput(const std::string& text) = 0;
    // Plays a system sound file; nothing on this system.
    virtual void PlaySoundFile(const std::string& path) = 0;
    // The product version of a program file: the build's for this program,
    // "" for any other file.
    virtual std::string ReadFileVersion(const std::string& path) = 0;
    // Whether the sound library could be loaded. Sound devices are a separate
    // matter: a machine without one still runs with sound off.
    virtual bool HasSoundLibrary() = 0;
};

// The items joined into one command-line text as CommandLine gives it.
std::string JoinCommandLine(const std::vector<std::string>& items);

// "\" and "/" are both separators in the game's paths; the system wants "/".
std::string NativePath(const std::string& path);
// fopen on the native form of the path.
FILE* OpenFile(const std::string& path, const char* mode);
// The folder part of a path: cut at the later of its last "/" and last "\".
std::string FolderOf(const std::string& path);

// Called, in order of registration, by FatalExit before the process ends
// (for example to give the desktop its display mode back). At most 8.
using FatalExitHook = void (*)();
bool AddFatalExitHook(FatalExitHook hook);

// Ends the process at once, safely even while other threads run: runs the
// fatal-exit hooks once, flushes stdio and leaves through _exit, so no static
// destructor runs under a thread that still uses it. Once a crash is
// claimed it leaves the process to the crash (LeaveProcessToCrash) instead.
[[noreturn]] void FatalExit(int code);

// Stops the calling thread for good, without using the processor: for a
// thread whose process is being ended by another thread (or by a signal).
[[noreturn]] void WaitForProcessEnd();

// Ends the process by signal: its default action restored, the signal
// unblocked on this thread and raised; _exit(128 + signal) should that
// return. Async-signal-safe.
[[noreturn]] void EndProcessBySignal(int signal);

// A crash being reported. The crash handler claims it on the faulting
// thread before anything else; from then on the crash handler alone ends
// the process, by the crash's signal, and every other way out (the normal
// end, the end after a lost display, the fatal exit) leaves the process to
// it: it writes nothing more and ends with no status of its own. The calls
// below are async-signal-safe (lock-free atomics).
enum CrashClaim {
    CRASH_CLAIMED, // the calling thread reports the crash
    CRASH_CLAIMED_ALREADY, // it reports one already: a fault inside its crash path
    CRASH_CLAIMED_ELSEWHERE, // another thread reports one
};
CrashClaim ClaimCrash(int signal);
// Whether a crash is claimed (by any thread); once true, for good.
bool IsCrashClaimed();
// Returns at once while no crash is claimed. Once one is, another thread
// waits here for the crash handler to end the process; the thread that
// reports the crash (a way out met inside its crash path) ends the process
// at once by the crash's signal, as the crash path would end it.
void LeaveProcessToCrash();

// The display server went away under the program (the connection to it was
// lost): from then on nothing may call the window system, which would wait
// for ever or fault. The window system's back end says so from inside its
// display library; the application has its exit writes done and ends
// through FatalExit without a display call.
using DisplayLostHandler = void (*)();
// At most one handler; null takes it away. Any thread.
void SetDisplayLostHandler(DisplayLostHandler handler);
// True once the display is lost, for the rest of the process.
bool IsDisplayLost();
// Called on the thread that found the connection lost, inside the display
// library, which must not be entered again on it: writes one line on
// stderr, runs the handler, and ends the process with status 1 through
// FatalExit should the handler return. Never returns, and runs the handler
// once: the same thread entering again (its end met the display) ends the
// process at once with status 1; another thread waits for the end.
[[noreturn]] void EndForLostDisplay();
// The same end with another line on stderr (ending in a newline): for a
// display server that refused a request the program cannot do without.
[[noreturn]] void EndForLostDisplay(const char* line);

} // namespace Kolvi
