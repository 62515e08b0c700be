#include "framework/diagnostics/CrashStartup.h"

#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/CrashWindowMode.h"
#include "framework/diagnostics/CrashWindows.h"

namespace Kolvi {

namespace {

// Installed before main runs, so that a fault anywhere, and "-crash" on the
// command line, finds it.
struct CrashHandlerInstaller {
    CrashHandlerInstaller() { InstallCrashHandler(); }
    ~CrashHandlerInstaller() { RemoveCrashHandler(); }
};

CrashHandlerInstaller gCrashHandlerInstaller;

} // namespace

int StartCrashHandling(int argc, char** argv)
{
    SetCrashWindowRunner(RunCrashWindows);
    return RunCrashWindowMode(argc, argv);
}

} // namespace Kolvi
