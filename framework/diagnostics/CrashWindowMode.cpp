#include "framework/diagnostics/CrashWindowMode.h"

#include "framework/diagnostics/CrashHandOver.h"
#include "platform/Platform.h"
#include "platform/Process.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Kolvi {

namespace {

std::atomic<CrashWindowRunner> gRunner { nullptr };
// The folder of the mode's inputs, where it marks its window shown.
std::string gFolder;
bool gShownMarked = false;
// The lost display and the mode's own end may both come to the removal.
std::atomic<bool> gFolderRemoved { false };

// Once the mode has read its inputs the folder is the mode's: the crashed
// program that started it waits for its end and needs nothing of the folder
// after it. So the mode removes it however it ends, even when the program
// lives on just then: a logout ends the program and the display (or sends
// the mode its termination request) at the same moment, and the program,
// killed while the mode ends, gets no step further. The program removes it
// itself only when the mode did not get to it.
void RemoveFolder()
{
    if (!gFolder.empty() && !gFolderRemoved.exchange(true))
        RemoveCrashWindowInputs(gFolder);
}

// A lost display ends the process through the fatal exit, never back here.
void OnDisplayLost()
{
    RemoveFolder();
}

} // namespace

void SetCrashWindowRunner(CrashWindowRunner runner)
{
    gRunner = runner;
}

int RunCrashWindowMode(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], kCrashWindowOption) != 0)
        return -1;
    // A termination request (SIGTERM, SIGHUP, SIGINT) closes the windows as
    // their close box does, so that the mode ends here, instead of ending
    // the process where it is: taken from the start, before the inputs are
    // read, so that no request meets the mode without it.
    if (Platform* platform = GetInstalledPlatform())
        platform->GetWindows().MainLoopRuns();
    CrashWindowInputs inputs;
    if (argc != 3 || !ReadCrashWindowInputs(argv[2], inputs)) {
        std::fprintf(stderr, "The crash window's inputs could not be read\n");
        return 1;
    }
    gFolder = argv[2];
    gShownMarked = false;
    gFolderRemoved = false;
    // A lost display ends the mode through its handler.
    SetDisplayLostHandler(OnDisplayLost);
    const CrashWindowRunner runner = gRunner.load();
    const int code = runner != nullptr ? runner(inputs) : 0;
    SetDisplayLostHandler(nullptr);
    RemoveFolder();
    gFolder.clear();
    return code;
}

void MarkCrashWindowShown()
{
    if (gFolder.empty() || gShownMarked)
        return;
    gShownMarked = true;
    const std::string path = gFolder + "/" + kCrashWindowShownFile;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
}

} // namespace Kolvi
