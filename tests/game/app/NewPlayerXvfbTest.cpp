#include "framework/display/D3DTester.h"
#include "framework/display/DDInterface.h"
#include "game/app/GameApp.h"
#include "game/app/RunGame.h"
#include "game/foundation/GameOptions.h"
#include "platform/Platform.h"
#include "platform/gfx/DDScreen.h"
#include "platform/system/SystemPlatform.h"
#include "support/TempDir.h"
#include "support/TestUserFolders.h"
#include "support/XvfbRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// A new player on a machine without a GPU: under a virtual X server SDL's
// renderer is OpenGL over Mesa's llvmpipe (or SDL's own software renderer
// where Mesa is missing), which draws on the CPU. The game's application
// object starts on the system's back end as the program does; the 3D test
// must find no acceleration and the player must get the software path. The
// test runs this program again on a virtual X server of its own in a helper
// mode; it is skipped where Xvfb is missing.

namespace {

namespace fs = std::filesystem;
using namespace Kolvi;

const char kHelperVariable[] = "KOLVI_NEW_PLAYER_XVFB_HELPER";
const char kFolderVariable[] = "KOLVI_NEW_PLAYER_FOLDER";

// What the start-up left: the new player's acceleration option, the
// display's 3D flag and the 3D test's warning.
struct Findings {
    int mAcceleration = -1;
    bool mHardware3D = true;
    std::string mWarning;
};

// Takes its findings and ends instead of running the main loop.
class StartOnlyApp : public GameApp {
public:
    explicit StartOnlyApp(Findings& findings)
        : mFindings(findings)
    {
    }

    void Start() override
    {
        mFindings.mAcceleration = gOptionAcceleration;
        mFindings.mHardware3D = IsHardware3DOn();
        auto* display = dynamic_cast<DDInterface*>(mDDInterface);
        if (display != nullptr && display->mD3DTester != nullptr) {
            mFindings.mWarning = display->mD3DTester->mWarning;
            std::fprintf(stderr, "3D test: failure \"%s\", warning \"%s\"\n",
                display->mD3DTester->mFailureReason.c_str(), display->mD3DTester->mWarning.c_str());
        }
        mShutdown = true;
    }

private:
    Findings& mFindings;
};

int RunHelper()
{
    const char* folder = std::getenv(kFolderVariable);
    if (folder == nullptr)
        return 1;
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    Findings findings;
    RunGameOptions options;
    options.mPlatform = platform.get();
    options.mProgramFolder = folder;
    options.mMakeApp = [&findings]() { return std::make_unique<StartOnlyApp>(findings); };
    const int status = RunGame(options);
    std::fprintf(stderr, "status %d, acceleration option %d, 3D %s\n", status, findings.mAcceleration,
        findings.mHardware3D ? "on" : "off");
    // The test names the renderer as an unsupported card (a drawn test may
    // fail as well).
    const bool named = findings.mWarning.rfind("Unsupported video card: ", 0) == 0
        && IsSoftwareRasteriser(findings.mWarning);
    return status == 0 && findings.mAcceleration == 0 && !findings.mHardware3D && named ? 0 : 1;
}

} // namespace

// The child's part: it runs only in the helper mode (after the program's
// static objects are made, which the application relies on).
TEST(NewPlayerXvfbHelper, Run)
{
    if (std::getenv(kHelperVariable) == nullptr)
        GTEST_SKIP() << "runs only under Xvfb, started by the new player test";
    std::fflush(stdout);
    std::_Exit(RunHelper());
}

TEST(NewPlayerXvfb, AMachineWhoseRendererDrawsOnTheCpuGivesANewPlayerTheSoftwarePath)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    KolviTest::TempDir dir;
    // The program's data in a folder of its own.
    const fs::path folder = fs::path(dir.Path()) / "vorns";
    fs::create_directories(folder);
    fs::create_directory_symlink(fs::path(KOLVI_GAME_DATA_DIR) / "data", folder / "data");
    // Mesa's GL on the CPU, as a machine without a GPU has it, and SDL's own
    // software renderer; each a first start with settings and player files
    // of its own.
    for (const char* renderer : { "opengl", "software" }) {
        KolviTest::HelperOptions options;
        options.mRenderDriver = renderer;
        options.mArguments = { "--gtest_filter=NewPlayerXvfbHelper.Run" };
        const char* asan = std::getenv("ASAN_OPTIONS");
        options.mEnvironment = KolviTest::UserFolderEnvironment(dir.File(std::string("user-") + renderer));
        options.mEnvironment.insert(options.mEnvironment.end(),
            { std::string(kFolderVariable) + "=" + folder.string(), "XDG_RUNTIME_DIR=" + dir.Path(),
                "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1",
                "ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : std::string()) + "detect_leaks=0" });
        EXPECT_EQ(KolviTest::RunSelfUnderXvfb(kHelperVariable, "1024x768x24", options), 0) << renderer;
    }
}
