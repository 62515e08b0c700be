#include "game/app/GameApp.h"

#include "framework/display/DDImage.h"
#include "framework/raster/RasterFillTable.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/LogoScreens.h"
#include "game/app/WindowIcon.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/FixedText.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/Particles.h"
#include "game/foundation/PlayerFilesTakeOver.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/FlyingVorns.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/screens/MapSparks.h"
#include "game/screens/OptionsMenu.h"
#include "platform/UserFilePaths.h"
#include "platform/Window.h"

#include <cstdio>

namespace Kolvi {

GameApp* gGameApp = nullptr;
std::atomic<bool> gLoadingCompleteLogo { false };

namespace {

constexpr const char* kDataFile = "data/vorns.ddm";
constexpr int kLargestWindowSide = 8192;
constexpr int kStages = 5; // a profile's stage number is 1 to 5

// The screens the destructor deletes, in its order.
constexpr ScreenId kExitOrder[] = { SCREEN_MAIN_MENU, SCREEN_OPTIONS, SCREEN_CREDITS, SCREEN_COMPANY_LOGO,
    SCREEN_GAME_LOGO, SCREEN_PLAYER, SCREEN_GAME_MENU, SCREEN_NEXT_LEVEL, SCREEN_MAP, SCREEN_SCORES,
    SCREEN_STAGE, SCREEN_HELP, SCREEN_DIFFICULTY, SCREEN_CONTINUE, SCREEN_GAME };

bool IsUsableHeader(const CEngineResource& resource)
{
    const DataFileHeader& header = resource.mHeader;
    return resource.HasHeader() && header.mWidth > 0 && header.mHeight > 0 && header.mWidth <= kLargestWindowSide
        && header.mHeight <= kLargestWindowSide;
}

std::string FieldText(const char* field, size_t size)
{
    return std::string(FixedTextView(field, size));
}

} // namespace

GameApp::GameApp()
    : mFlyers(std::make_unique<ProgramFlyers>(this))
{
    FillScreenRows();
    CreateMapSparks();
    // The data file is read from the working folder, which the entry point
    // has already set to the program's folder.
    mEngineResource = new CEngineResource(kDataFile);
    mSharedLayout = new CEngineImageBase(mEngineResource, this);
    mDebugKeysOn = false;
    mAutoEnable3D = true;
    if (IsUsableHeader(*mEngineResource)) {
        const DataFileHeader& header = mEngineResource->mHeader;
        mWidth = header.mWidth;
        mHeight = header.mHeight;
        mProductName = FieldText(header.mProductName, sizeof(header.mProductName));
        mProductVersion = FieldText(header.mSubtitle, sizeof(header.mSubtitle));
        mTitle = mProductName + " - " + mProductVersion;
        mRegistryKey = FieldText(header.mKeyPrefix, sizeof(header.mKeyPrefix)) + mProductName;
    }
    InitRasterFillTable();
    // The cursor files are read once the window system runs (Init).
    gCursorKind = 3;
}

GameApp::~GameApp()
{
    DestroyMapSparks();
    delete mEngineResource;
    mEngineResource = nullptr;
    delete mTrackLayer1;
    delete mTrackLayer2;
    mTrackLayer1 = nullptr;
    mTrackLayer2 = nullptr;
    HideDecor();
    // A cross-fade cut short leaves the stage it was going to.
    for (int stage = 0; stage < kStageSlots; ++stage)
        FreeStageArt(stage);
    for (ScreenId id : kExitOrder)
        HideScreen(id);
    while (!mPendingDrops.empty())
        DeleteScreen(mPendingDrops.front());
    // No screen is left to drive them.
    mFlyers.reset();
    ForgetImageUsers();

    // The close's steps (when no close came), then the profiles with the
    // window mode the run ends in, then the acceleration questions, whose No
    // the profile keeps.
    Shutdown();
    GetExitSequence().EndNormallyThrough(ExitSequence::EXIT_QUESTIONS);
    ClearProfiles();

    mSharedLayout->ReleaseImages();
    delete mSharedLayout;
    mSharedLayout = nullptr;
    // The handles pointed into the shared layout.
    ClearGameImages();
    if (mResourceManager != nullptr)
        mResourceManager->UnloadGroup("");
    ForgetGameFonts();
    for (Cursor*& cursor : gWindowsCursors)
        cursor = nullptr;
    for (auto& cursor : mCursorFiles)
        cursor.reset();
    mGameCursorOn = false;
    // Only a shortcut file naming an http or https address opens anything.
    if (mInitialized)
        OpenURL("play.url", false);
    if (gGameApp == this)
        gGameApp = nullptr;
}

void GameApp::WriteExitFiles()
{
    KolviAppBase::WriteExitFiles();
    const uint8_t realFullscreen = mIsWindowed ? 0 : 1;
    if (realFullscreen != gOptionFullscreen && !gProfiles.empty()) {
        gOptionFullscreen = realFullscreen;
        if (HasCurrentProfile())
            gCurrentProfile->mFullscreen = gOptionFullscreen;
    }
    SaveProfiles();
}

void GameApp::AccelerationDeclined()
{
    // The profile's option switches acceleration on at the next start.
    gOptionAcceleration = 0;
    if (HasCurrentProfile()) {
        gCurrentProfile->mAcceleration = 0;
        SaveProfiles();
    }
}

void GameApp::ForgetImageUsers()
{
    // Bursts and decorations hold images of the shared layout and the stage
    // art; the grey copy of a lost level is an image of this display.
    gParticleEffect.mEmitters.clear();
    for (DecorLayer* layer : { &gDecorBack, &gDecorFront, &gPrevDecorBack, &gPrevDecorFront })
        layer->Clear();
    gDecorState.store(DECOR_UNSET, std::memory_order_release);
    delete gGreyScreen;
    gGreyScreen = nullptr;
}

void GameApp::ChangeScreenMode(bool windowed, bool is3D, bool force)
{
    KolviAppBase::ChangeScreenMode(windowed, is3D, force);
    KeepFullscreenChoice(!mIsWindowed, CurrentProfile());
}

void GameApp::ReportStartupFailure(const std::string& text)
{
    mExitStatus = 1;
    // The box before the request: on the loading thread, the main loop
    // would otherwise shut down first, and no box shows once it has.
    ShowFatalError(text);
    mShutdownRequested = true;
}

void GameApp::Init()
{
    // Before any window: every window shows the icon from the start, a
    // fatal error's box included.
    SetGameWindowIcon();
    if (!IsUsableHeader(*mEngineResource)) {
        // Before any window: without its header the game has no size, title
        // or settings key.
        mExitStatus = 1;
        ShowFatalError(std::string("Cannot read the main data file ") + kDataFile);
        ExitWithCode(1);
    }
    KolviAppBase::Init();
    if (!mInitialized)
        return;
    gGameApp = this;
    LoadCursors();
    mGameCursorOn = true;

    // The player's files live in the user's data folder; the first start
    // there takes over those an earlier version kept beside the program,
    // where that folder may be written.
    const std::string playerFolder = WritableUserFileFolder(USER_FOLDER_DATA);
    if (!playerFolder.empty()) {
        const std::string notice
            = WaitingFilesNotice("", playerFolder, TakeOverPlayerFiles("", playerFolder));
        if (!notice.empty())
            std::fprintf(stderr, "%s\n", notice.c_str());
    }
    if (LoadProfiles()) {
        const PlayerProfile& profile = *gCurrentProfile;
        gOptionCustomCursor = profile.mCustomCursor;
        gOptionFullscreen = profile.mFullscreen;
        gOptionAcceleration = profile.mAcceleration;
        const int stage = profile.mStage[MODE_ADVENTURE];
        // A damaged stage number starts on the first stage; the profile keeps it.
        mStage = stage >= 1 && stage <= kStages ? stage - 1 : 0;
        SetMusicVolume(profile.mMusicVolume);
        SetSfxVolume(profile.mSoundVolume);
    } else {
        mStage = 0;
        gOptionCustomCursor = 1;
        gOptionFullscreen = 1;
        // A new player gets acceleration where the 3D test switched it on:
        // not on a machine whose renderer draws on the CPU. The options
        // still switch it on.
        gOptionAcceleration = IsHardware3DOn() ? 1 : 0;
        SetMusicVolume(0.5);
        SetSfxVolume(0.7);
        gGameMode = MODE_ADVENTURE;
    }
    LoadHighScores();
    ChangeScreenMode(gOptionFullscreen == 0, gOptionAcceleration != 0, false);
    ReadResourceManifest("data/data.xml");
    if (!mResourceManager->LoadGroup("Loading") || !TakeLoadingResourceIds(mResourceManager)) {
        mExitStatus = 1;
        mShutdownRequested = true;
        ReportResourceError(true);
    }
    // The stage art is read on the loading thread, first of all: the
    // landscape shows nothing of it before loading is complete, as the
    // company logo's black veil covers the window until then.
    if (OpenCompanyLogo())
        ShowDecor();
}

bool GameApp::OpenCompanyLogo()
{
    mMusicInterface->LoadMusic(0, "data/sound/menu_sample.ogg");
    PlaySoundEffect(SOUND_START_GAME);
    return ShowScreen(SCREEN_COMPANY_LOGO, SLIDE_NONE, -1);
}

void GameApp::LoadingFinished() { }

bool GameApp::SkipChangeDirectory(const std::string& folder)
{
    return mProgramFolderSet || KolviAppBase::SkipChangeDirectory(folder);
}

DDImage* GameApp::LoadImageFile(const std::string& path, bool commitBits)
{
    return KolviAppBase::LoadImageFile(path, commitBits);
}

bool GameApp::HasGameScreen() const
{
    return mGame != nullptr;
}

bool GameApp::HasCompanyLogoScreen() const
{
    return mCompanyLogoScreen != nullptr;
}

LandscapeFade GameApp::GetLandscapeFade() const
{
    return mDecor != nullptr ? mDecor->GetFade() : LandscapeFade();
}

int GameApp::GetWindowWidth() const
{
    return mWidth;
}

int GameApp::GetWindowHeight() const
{
    return mHeight;
}

void GameApp::PlaySoundEffect(int id)
{
    // The application's own call, which this form of the game's hides.
    Base().PlaySoundEffect(id, false);
}

void GameApp::StopMusic(int songId)
{
    mMusicInterface->StopMusic(songId);
}

void GameApp::FadeInMusic(int songId, int offset, double speed, bool loop)
{
    mMusicInterface->FadeIn(songId, offset, speed, !loop);
}

DDImage* GameApp::CopyScreenImage()
{
    return KolviAppBase::CopyScreenImage();
}

} // namespace Kolvi
