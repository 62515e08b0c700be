#include "framework/display/DDImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicInterface.h"
#include "game/app/GameApp.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"

#include <cstdio>

// The body of the loading thread: everything slow is loaded here, item by
// item, while the company logo shows. The main thread reads none of what it
// writes before gLoadingComplete.

namespace Kolvi {

namespace {

constexpr int kTrackLayerWidth = 800;
constexpr int kTrackLayerHeight = 600;

} // namespace

void GameApp::LoadingThreadProc()
{
    // A missing stage image has had its box and asked for the shutdown.
    if (!LoadStageArt(mStage))
        return;
    const bool imagesLoaded = mSharedLayout->LoadLayout("game");
    if (!mSharedLayout->TableLoaded() || mSharedLayout->mCount == 0) {
        ReportStartupFailure(std::string("Cannot read the layout table ") + mEngineResource->mDataDir + "game.ddi");
        return;
    }
    if (!imagesLoaded) {
        // Each missing image has had its own box.
        mExitStatus = 1;
        mShutdownRequested = true;
        return;
    }

    const auto take = [this](const char* key, Image*& handle) { handle = mSharedLayout->GetImage(key); };
    ClearGameImages();
    ForEachLandscapeImage(take);
    if (!gProfiles.empty())
        BuildAdventureDecor();
    ForEachGameImage(take);

    // One character (or none) fits beside the terminator; a missing key
    // keeps ",".
    if (const char* separator = mEngineResource->GetText("razdel")) {
        gDigitSeparator[0] = separator[0];
        gDigitSeparator[1] = '\0';
    }

    mResourceManager->BeginGroupLoad("Game");
    while (mResourceManager->LoadNextItem()) {
        ++mCompletedLoadingThreadTasks;
        if (mShutdown)
            return;
        mLogoDirtyRequest.store(true, std::memory_order_release);
    }
    if (mResourceManager->HasFailed() || !TakeGameResourceIds(mResourceManager)) {
        mExitStatus = 1;
        ReportResourceError(false);
        mShutdownRequested = true;
        return;
    }

    CreateTrackLayers();
    PlaySoundEffect(SOUND_START);
    LoadMusicTracks();
    gLoadingCompleteLogo.store(true, std::memory_order_release);
    MarkLoadingComplete();
}

void GameApp::CreateTrackLayers()
{
    for (MemoryImage** layer : { &mTrackLayer1, &mTrackLayer2 }) {
        DDImage* image = NewDisplayImage();
        image->Create(kTrackLayerWidth, kTrackLayerHeight);
        image->Palettize();
        *layer = image;
    }
}

void GameApp::LoadMusicTracks()
{
    mMusicInterface->LoadMusic(1, "data/sound/game_sample.ogg");
    for (int track = 2; track <= 5; ++track) {
        char name[40];
        std::snprintf(name, sizeof(name), "data/sound/game_sample%d.ogg", track);
        mMusicInterface->LoadMusic(track, name);
    }
}

} // namespace Kolvi
