#include "framework/diagnostics/DeveloperToolsInstall.h"
#include "game/app/RunGame.h"

// The program's entry point: the game runs from its own folder on the
// system's back end, with the developer tools hooked into the application.

int main()
{
    Kolvi::InstallDeveloperTools();
    Kolvi::RunGameOptions options;
    return Kolvi::RunGame(options);
}
