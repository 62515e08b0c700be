#include "framework/diagnostics/CrashStartup.h"
#include "framework/diagnostics/DeveloperToolsInstall.h"
#include "game/app/RunGame.h"
#include "game/app/WindowIcon.h"
#include "platform/Platform.h"
#include "platform/system/SystemPlatform.h"

// The program's entry point: a crash hand-over runs the crash windows and
// nothing else; otherwise the game runs from its own folder on the system's
// back end, with the developer tools hooked into the application.

int main(int argc, char** argv)
{
    // The crash windows and the game both run on the system's back end.
    Kolvi::InstallSystemPlatform();
    // Every window either shows carries the game's icon from its first
    // appearance; the crash windows' mode paints its own, taking nothing
    // of the crashed program's memory.
    Kolvi::SetGameWindowIcon();
    if (const int code = Kolvi::StartCrashHandling(argc, argv); code >= 0)
        return code;
    Kolvi::InstallDeveloperTools();
    Kolvi::RunGameOptions options;
    const int status = Kolvi::RunGame(options);
    // The same way out as a fatal error's: the back end stops its devices
    // before the static objects go.
    Kolvi::GetPlatform().GetProcess().Exit(status);
}
