/*
 * Runs the game application inside a test, with recorders in place of its music and sounds.
 * GameAppFixture gives each test default globals and a data tree of its own as the working folder,
 * then takes the application through Make, Init, Load and single ticks on the test's thread.
 * TestGameApp notes image loads, effects and screen modes on the way to, or in place of, the real
 * work. The free functions build player files and click widgets, and InstallTestRow puts a
 * counting screen into the application's screen table.
 */
#include "support/game/GameAppTestSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/LogoScreens.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ScreenFade.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/MainMenu.h"
#include "platform/gfx/DDAdapter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace KolviTest {

using namespace Kolvi;

namespace {

// Stream formatting keeps the recorded texts short: 0.5 gives "0.5" and 1.0 gives "1", where
// std::to_string would write "0.500000" and "1.000000".
std::string Number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

// Reports success without opening the file, so a missing song does not show here.
bool RecordingMusic::LoadMusic(int songId, const std::string& fileName)
{
    Add("Load " + std::to_string(songId) + " " + fileName);
    return true;
}

// FadeIn(2, 0, 0.5, true) is recorded as "FadeIn 2 0 0.5 1".
void RecordingMusic::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    Add("FadeIn " + std::to_string(songId) + " " + std::to_string(offset) + " " + Number(speed) + " "
        + std::to_string(noLoop ? 1 : 0));
}

void RecordingMusic::FadeOut(int songId, bool stopWhenFaded, double speed)
{
    Add("FadeOut " + std::to_string(songId) + " " + std::to_string(stopWhenFaded ? 1 : 0) + " " + Number(speed));
}

void RecordingMusic::StopMusic(int songId)
{
    Add("Stop " + std::to_string(songId));
}

// Answers from mPlaying alone, which LoadMusic, FadeIn, FadeOut and StopMusic leave as it is: a
// song faded in does not count as playing by that.
bool RecordingMusic::IsPlaying(int songId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPlaying.count(songId) != 0;
}

// Hands out a copy made under the lock, so a test can read it while another thread adds calls.
std::vector<std::string> RecordingMusic::Calls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

void RecordingMusic::ClearCalls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

void RecordingMusic::Add(const std::string& call)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back(call);
}

bool RecordingSounds::LoadSound(int, const std::string& name)
{
    mLoaded.push_back(name);
    // The hook gets the number of loads so far, 1 for the first, and finds the name already in
    // mLoaded.
    if (mOnLoad)
        mOnLoad(static_cast<int>(mLoaded.size()));
    return true;
}

bool RecordingSounds::IsSoundPlaying(int)
{
    return false;
}

TestGameApp::TestGameApp()
    : mMusic(new RecordingMusic())
    , mSounds(new RecordingSounds())
{
    mSoundManager = mSounds;
}

TestGameApp::~TestGameApp()
{
    // MakeMusicInterface gives the object away. Until it has been called, as when the application
    // is made but not initialised, nobody else holds it and it is deleted here.
    if (!mMusicHandedOver)
        delete mMusic;
    // A test's run leaves no demo behind.
    mRecordingDemo = false;
}

DDImage* TestGameApp::LoadImageFile(const std::string& path, bool commitBits)
{
    {
        // The lock covers the note alone. Held over the load, it would make ImageLoads wait for
        // the whole load, and an image load made from within another would lock the same mutex
        // twice.
        std::lock_guard<std::mutex> lock(mMutex);
        mImageLoads.push_back(path);
    }
    return GameApp::LoadImageFile(path, commitBits);
}

void TestGameApp::PlaySoundEffect(int id, bool)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mEffects.push_back(id);
}

bool TestGameApp::IsSoundPlaying(int id)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mEffectsPlaying.count(id) != 0;
}

MusicInterface* TestGameApp::MakeMusicInterface(Window*)
{
    mMusicHandedOver = true;
    return mMusic;
}

void TestGameApp::ChangeScreenMode(bool windowed, bool is3D, bool force)
{
    // Three digits in the order windowed, 3D, force: true, false, true gives "101".
    mScreenModes.push_back(std::to_string(windowed) + std::to_string(is3D) + std::to_string(force));
    GameApp::ChangeScreenMode(windowed, is3D, force);
}

std::vector<std::string> TestGameApp::ImageLoads()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mImageLoads;
}

void TestGameApp::ClearImageLoads()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mImageLoads.clear();
}

// Clicks the middle of the widget: mX 100 and mWidth 51 give x 125. mX and mY are passed on as
// they are, with no parent's offset added. Press and release follow each other without a tick,
// unlike DialogFixture::Click.
void ClickWidget(KolviAppBase& app, const Widget& widget)
{
    WidgetManager& manager = *app.mWidgetManager;
    const int x = widget.mX + widget.mWidth / 2;
    const int y = widget.mY + widget.mHeight / 2;
    manager.MouseMove(x, y);
    manager.MouseDown(x, y, 1);
    manager.MouseUp(x, y, 1);
}

const std::string& BaseDataTree()
{
    static const std::string tree = KOLVI_GAME_DATA_DIR;
    return tree;
}

DataTree::DataTree()
{
    // The data folder without its sounds and music, which the test sounds
    // and music never read.
    namespace fs = std::filesystem;
    const fs::path from = fs::path(BaseDataTree()) / "data";
    fs::create_directories(fs::path(mDir.Path()) / "data");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        const fs::path relative = entry.path().lexically_relative(from);
        // Compares the first part of the path, so everything below "sound" is passed over while a
        // file such as "sounds.txt" would be copied.
        if (*relative.begin() == "sound")
            continue;
        const fs::path to = fs::path(mDir.Path()) / "data" / relative;
        // The iterator names a folder before what is in it, so the target folder exists by the
        // time its files are copied.
        if (entry.is_directory())
            fs::create_directories(to);
        else
            fs::copy_file(entry.path(), to);
    }
}

std::string SystemPlayerFolder()
{
    // SetUpTestUserFolders must have run before, as it points XDG_DATA_HOME into the folder of the
    // test run.
    const char* data = std::getenv("XDG_DATA_HOME");
    // The settings key is the data file's prefix and the product name.
    return std::string(data != nullptr ? data : "") + "/Vorns Project-Vorns";
}

std::string WritePlayerFile(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = std::filesystem::path(SystemPlayerFolder()) / name;
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

void DataTree::Remove(const std::string& relative) const
{
    std::filesystem::remove(mDir.File(relative));
}

void DataTree::Write(const std::string& relative, const std::string& bytes) const
{
    mDir.Write(relative, bytes);
}

PlayerProfile MakeProfile(const char* name, int adventureStage)
{
    PlayerProfile profile;
    // Copies one byte less than the field holds, so a longer name is cut and the last byte stays
    // as PlayerProfile set it.
    std::strncpy(profile.mName, name, sizeof(profile.mName) - 1);
    profile.mFullscreen = 1;
    profile.mCustomCursor = 1;
    profile.mAcceleration = 1;
    profile.mMusicVolume = 0.5f;
    profile.mSoundVolume = 0.5f;
    for (int mode = 0; mode < kModeCount; ++mode) {
        profile.mStage[mode] = 1;
        profile.mLevel[mode] = 1;
    }
    // Has to follow the loop, which puts every mode, this one included, at stage 1.
    profile.mStage[MODE_ADVENTURE] = adventureStage;
    return profile;
}

// Writes the header first, then the profiles in the order given. The count comes from the vector,
// so it fits the records that follow; current is not checked against their names.
std::string ProfileFileBytes(const std::vector<PlayerProfile>& profiles, const char* current)
{
    ProfileFileHeader header;
    header.mCount = static_cast<int32_t>(profiles.size());
    std::strncpy(header.mCurrentName, current, sizeof(header.mCurrentName) - 1);
    std::string bytes;
    EncodeProfileFileHeader(header, bytes);
    for (const PlayerProfile& profile : profiles)
        EncodePlayerProfile(profile, bytes);
    return bytes;
}

// The game keeps this state in globals, which outlive an application. The fixture calls this
// before and after each test, so a global that tests change belongs here too, or its value reaches
// the next test in the process.
void ResetGameGlobals()
{
    gLoadingComplete = false;
    gLoadingCompleteLogo = false;
    gGameMode = 0;
    gCursorKind = 3;
    gCursorOutside = 0;
    gOptionFullscreen = 1;
    gOptionCustomCursor = 1;
    gOptionAcceleration = 1;
    gDigitSeparator[0] = ',';
    gDigitSeparator[1] = '\0';
    gDecorBack.Clear();
    gDecorFront.Clear();
    gPrevDecorBack.Clear();
    gPrevDecorFront.Clear();
    gDecorState = DECOR_UNSET;
    gFrontLayerShift = 0;
    gMiddleLayerShift = 0;
    gFadeState = FADE_NONE;
    gFadeAlpha = 0;
    gLogoHoldTicks = 100;
    gMenuMusicStarted = 0;
    gProfiles.clear();
    // Set after the clear, which invalidates iterators to the profiles; end() stands for no
    // current profile.
    gCurrentProfile = gProfiles.end();
    gProfileHeader = ProfileFileHeader();
    gHighScores.clear();
    ClearGameImages();
}

GameAppFixture::GameAppFixture()
{
    BaseDataTree();
    ResetGameGlobals();
    mOldFolder = std::filesystem::current_path().string();
    // The working folder belongs to the whole process: relative paths opened from here on lead
    // into this test's tree, and fixtures that overlap must end in reverse order.
    std::filesystem::current_path(mTree.Path());
}

GameAppFixture::~GameAppFixture()
{
    // The application goes first, while its working folder and globals are still in place. The old
    // folder is restored before the members are destroyed, so the tree is no longer the working
    // folder when it goes.
    Finish();
    std::filesystem::current_path(mOldFolder);
    ResetGameGlobals();
}

TestGameApp& GameAppFixture::Make()
{
    if (!mApp)
        mApp = std::make_unique<TestGameApp>();
    return *mApp;
}

TestGameApp& GameAppFixture::Start()
{
    Make();
    mApp->Init();
    return *mApp;
}

TestGameApp& GameAppFixture::StartLoaded()
{
    Start();
    Load();
    // What follows brings the application past its opening: the company logo is hidden and the
    // fade ended at once, without ticks spent on either.
    mApp->HideCompanyLogo();
    gFadeState = FADE_NONE;
    gFadeAlpha = 0;
    return *mApp;
}

void GameAppFixture::Load()
{
    // Called directly on the test's thread, so loading is over when this returns and no test has
    // to wait for it.
    mApp->LoadingThreadProc();
}

void GameAppFixture::Tick(int n)
{
    for (int i = 0; i < n; ++i)
        mApp->UpdateTick();
}

void GameAppFixture::Finish()
{
    if (mApp)
        mApp->mLoadingThreadCompleted = true;
    mApp.reset();
}

// Shows the screen and ticks until its slide has ended at 0. Gives nullptr when the screen is
// refused or is not found standing within 200 looks, one before each tick. The application must
// have been made before.
CBaseMenu* GameAppFixture::ShowStanding(int screenId)
{
    if (!mApp->ShowScreen(screenId, SLIDE_LEFT, -1))
        return nullptr;
    for (int tick = 0; tick < 200; ++tick) {
        // Asked for again on each round, as a tick may have deleted or replaced the screen.
        CBaseMenu* screen = mApp->GetScreen(screenId);
        if (screen != nullptr && screen->mSlideX == 0 && screen->mSlideMode == SLIDE_NONE)
            return screen;
        Tick();
    }
    return nullptr;
}

// Goes the way a player would: button 3 of the main menu has to bring up a CDialogExit under
// DIALOG_CONFIRM, whose button 0 is then released directly. False when a step is missing or
// mShutdown is not set at the end. A null screen passes through dynamic_cast as null.
bool GameAppFixture::ExitThroughTheMenu()
{
    auto* menu = dynamic_cast<CMainMenu*>(ShowStanding(SCREEN_MAIN_MENU));
    if (menu == nullptr || menu->mButtons[3] == nullptr)
        return false;
    ClickWidget(*mApp, *menu->mButtons[3]);
    auto* exit = dynamic_cast<CDialogExit*>(mApp->GetDialog(DIALOG_CONFIRM));
    if (exit == nullptr)
        return false;
    exit->ButtonReleased(0);
    return mApp->mShutdown;
}

std::vector<std::string> GameAppFixture::FatalBoxes()
{
    std::vector<std::string> texts;
    for (const auto& box : Platform().GetFakeMessageBoxes().mShown) {
        if (box.mCaption == "FATAL ERROR")
            texts.push_back(box.mText);
    }
    return texts;
}

// Prepares a machine whose graphics adapter names itself as Mesa's llvmpipe, which draws on the
// CPU, with 64 << 20 = 67108864 bytes of video memory. The current player's file has full screen
// and acceleration off. The application is not started here, so all this is in place before it
// first looks.
CpuRendererGame::CpuRendererGame()
{
    mD3D.GetConfig().mRasterize = true;
    DDAdapterConfig& config = f.Platform().GetGraphics().GetConfig();
    config.mIdentifier.mDescription = "llvmpipe (LLVM 15.0.6, 256 bits)";
    config.mVideoMemory = 64u << 20;
    PlayerProfile profile = MakeProfile("Ann", 1);
    profile.mFullscreen = 0;
    profile.mAcceleration = 0;
    f.mTree.Write("profile.dat", ProfileFileBytes({ profile }, "Ann"));
}

// A bare screen that slides in and counts its making and deletion in a TestRow. It starts two
// screen widths out: at a width of 640, SLIDE_LEFT begins at 1280 and SLIDE_RIGHT at -1280; other
// slides leave mSlideX as CBaseMenu set it.
class TestScreen : public CBaseMenu {
public:
    TestScreen(GameApp* app, int slide, TestRow& counts)
        : mCounts(counts)
        , mRowAlive(counts.mAlive)
    {
        mApp = app;
        mSlideWidth = app->mWidth;
        mSlideMode = static_cast<SlideMode>(slide);
        mStopAtZero = true;
        if (slide == SLIDE_LEFT)
            mSlideX = 2 * mSlideWidth;
        else if (slide == SLIDE_RIGHT)
            mSlideX = -2 * mSlideWidth;
        ++mCounts.mCreated;
    }
    ~TestScreen() override
    {
        // A screen may outlive the row it counts in. The flag is shared and stays readable after
        // the row has gone, and while it is false mCounts must not be touched.
        if (*mRowAlive)
            ++mCounts.mDeleted;
    }

private:
    TestRow& mCounts;
    std::shared_ptr<bool> mRowAlive;
};

void InstallTestRow(GameApp& app, int screenId, TestRow& counts)
{
    // The function keeps a reference to counts, so counts must live for as long as the application
    // can create this screen. Each creation notes its extra value first.
    app.mScreenRows[screenId].mCreate = [&counts](GameApp& owner, int slide, int extra) -> CBaseMenu* {
        counts.mExtras.push_back(extra);
        return new TestScreen(&owner, slide, counts);
    };
}

} // namespace KolviTest
