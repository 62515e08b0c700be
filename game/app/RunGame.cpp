/*
 * Runs the game once, from choosing the back end and working folder to the exit status. The folder
 * is changed before the application is made, because the GameApp constructor already opens its
 * data file by a relative path.
 */
#include "game/app/RunGame.h"

#include "game/app/DataFolder.h"
#include "game/app/GameApp.h"
#include "platform/Platform.h"

namespace Kolvi {

namespace {

// Installs a back end for the length of a run.
class RunPlatform {
public:
    explicit RunPlatform(Platform* platform)
        : mPrevious(GetInstalledPlatform())
        , mInstalled(platform != nullptr)
    {
        // With no platform given, the installed one is left alone at both ends.
        if (mInstalled)
            InstallPlatform(platform);
    }
    ~RunPlatform()
    {
        if (mInstalled)
            InstallPlatform(mPrevious);
    }
    RunPlatform(const RunPlatform&) = delete;
    RunPlatform& operator=(const RunPlatform&) = delete;

private:
    Platform* mPrevious;
    bool mInstalled;
};

} // namespace

int RunGame(const RunGameOptions& options)
{
    RunPlatform installed(options.mPlatform);
    Process& process = GetPlatform().GetProcess();
    const std::string folder = options.mProgramFolder.empty()
        ? FindDataFolder(process.ProgramPath(), kInstalledDataFromProgram)
        : options.mProgramFolder;
    process.ChangeWorkingFolder(folder);

    std::unique_ptr<GameApp> app = options.mMakeApp ? options.mMakeApp() : std::make_unique<GameApp>();
    app->mProgramFolderSet = true;
    app->Init();
    app->Start();
    // Copied before the reset destroys the member; the reset also runs the application's shutdown
    // while the back end is still installed.
    const int status = app->mExitStatus;
    app.reset();
    return status;
}

} // namespace Kolvi
