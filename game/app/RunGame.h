#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Kolvi {

class GameApp;
class Platform;

struct RunGameOptions {
    // The folder the data lies in; empty: the one FindDataFolder finds for
    // the program file (its own folder, or an installed copy's data folder).
    std::string mProgramFolder;
    // The back end for the run, installed for its length; null: the one
    // installed already (the system's by default).
    Platform* mPlatform = nullptr;
    // Makes the application object; empty: a plain GameApp.
    std::function<std::unique_ptr<GameApp>()> mMakeApp;
};

// The whole program: changes to the data folder (the application object
// reads its data file when it is made), then makes, initialises, runs and
// deletes the application. The exit status: 0, or 1 after a fatal start-up
// error.
int RunGame(const RunGameOptions& options);

} // namespace Kolvi
