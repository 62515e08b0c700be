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
// The program that started the mode: the mode's parent until it goes.
pid_t gGame = 0;

// The crashed program started this mode and waits for it, and removes the
// folder once it ends. A program killed meanwhile cannot: the folder then
// goes with the windows, however they end.
void RemoveFolderWithoutTheGame()
{
    if (!gFolder.empty() && getppid() != gGame)
        RemoveCrashWindowInputs(gFolder);
}

// A lost display ends the process through the fatal exit, never back here.
void OnDisplayLost()
{
    RemoveFolderWithoutTheGame();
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
    CrashWindowInputs inputs;
    if (argc != 3 || !ReadCrashWindowInputs(argv[2], inputs)) {
        std::fprintf(stderr, "The crash window's inputs could not be read\n");
        return 1;
    }
    gFolder = argv[2];
    gShownMarked = false;
    gGame = getppid();
    // A termination request (SIGTERM, SIGHUP, SIGINT) closes the windows as
    // their close box does, so that the mode ends here, instead of ending
    // the process where it is; a lost display ends it through its handler.
    if (Platform* platform = GetInstalledPlatform())
        platform->GetWindows().MainLoopRuns();
    SetDisplayLostHandler(OnDisplayLost);
    const CrashWindowRunner runner = gRunner.load();
    const int code = runner != nullptr ? runner(inputs) : 0;
    SetDisplayLostHandler(nullptr);
    RemoveFolderWithoutTheGame();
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
