#pragma once

#include "../foundation/ScreenTestSupport.h"
#include "../foundation/TestProfiles.h"
#include "support/FakeGameContext.h"
#include "support/ScriptedRandom.h"

#include "framework/graphics/MemoryImage.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/play/testing/LayoutBuilder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace KolviTest {

// The application as the play code sees it: every sound, music stop, screen
// change and landscape pan is written down.
class FakePlayContext : public FakeGameContext {
public:
    std::vector<int> mSounds;
    std::vector<std::string> mCalls;
    bool mGameMenu = false;
    bool mLandscapeBusy = false;

    void PlaySoundEffect(int id) override { mSounds.push_back(id); }
    void StopMusic(int songId) override { mCalls.push_back("stop music " + std::to_string(songId)); }
    void ChangeScreen(int slide, Kolvi::ScreenId screen, Kolvi::ScreenId next, int extra) override
    {
        mCalls.push_back("change " + std::to_string(slide) + " " + std::to_string(screen) + " "
            + std::to_string(next) + " " + std::to_string(extra));
    }
    bool HasGameMenuScreen() const override { return mGameMenu; }
    Kolvi::Image* GetTrackPieceImage(int kind) override
    {
        return kind >= 0 && kind < 18 ? mTrackPieces[kind] : nullptr;
    }
    Kolvi::Image* mTrackPieces[18] = {};
    bool IsLandscapeBusy() const override { return mLandscapeBusy; }
    Kolvi::Image* mDeadline = nullptr;
    Kolvi::Image* GetDeadlineImage() override { return mDeadline; }
    // The next copy of the screen, handed over once; null without one.
    Kolvi::Image* mScreenCopy = nullptr;
    Kolvi::Image* CopyScreenImage() override
    {
        Kolvi::Image* copy = mScreenCopy;
        mScreenCopy = nullptr;
        return copy;
    }
    void StartLandscapePan(int pages, int slide) override
    {
        mCalls.push_back("pan " + std::to_string(pages) + " " + std::to_string(slide));
    }
};

// The shared layout built in memory (see LayoutBuilder).
using PlayLayout = Kolvi::LayoutBuilder;

// Distinct ids for the sounds the play code plays.
inline void NumberPlaySounds()
{
    using namespace Kolvi;
    int32_t* sounds[] = { &SOUND_BUTTON, &SOUND_GUN_MOVE, &SOUND_SHOT, &SOUND_DBOMB, &SOUND_SWAP, &SOUND_STOLB_0,
        &SOUND_STOLB_1, &SOUND_STOLB_2, &SOUND_OUT_SCREEN, &SOUND_DEFEAT };
    int id = 101;
    for (int32_t* sound : sounds)
        *sound = id++;
}
inline void ClearPlaySounds()
{
    using namespace Kolvi;
    SOUND_BUTTON = SOUND_GUN_MOVE = SOUND_SHOT = SOUND_DBOMB = SOUND_SWAP = 0;
    SOUND_STOLB_0 = SOUND_STOLB_1 = SOUND_STOLB_2 = SOUND_OUT_SCREEN = SOUND_DEFEAT = 0;
}

// A game screen on the fake application, loading complete, the play globals
// fresh. Rack geometry of Playing(): play bounds 75 and 674, slots at x 300,
// 358, 416, 474 (y 565) for five pieces.
class PlayTest : public ScreenStateTest {
protected:
    void SetUp() override
    {
        ScreenStateTest::SetUp();
        Kolvi::ResetGameGlobals();
        NumberPlaySounds();
        Kolvi::MarkLoadingComplete();
        ScriptedRandom swings { 0, 0, 0, 0, 0, 0 };
        mGame = std::make_unique<Kolvi::CGame>(&mApp, 0, "game_st");
    }
    void TearDown() override
    {
        mGame.reset();
        Kolvi::ResetGameGlobals();
        ClearPlaySounds();
        ScreenStateTest::TearDown();
    }

    // The running game, intro over, input on, colour list set.
    Kolvi::CGame& Running()
    {
        using namespace Kolvi;
        CGame& game = *mGame;
        gCurrentGame = &game;
        game.mInputOn = true;
        game.mSlideX = 0;
        game.mIntroTimer.mDuration = 500;
        game.mIntroTimer.mRemaining = 0;
        game.mPoleLeft = LayoutRect { 0, 101, 0, 600 };
        game.mPoleRight = LayoutRect { 699, 101, 0, 600 };
        if (game.mLevelColors.empty())
            game.mLevelColors = { 0, 1, 2, 3 };
        return game;
    }
    // Running() with a gun of rackSize pieces; every draw scripted as 0
    // except the colours, which are 1.
    Kolvi::CGame& Playing(int rackSize = 5)
    {
        Kolvi::CGame& game = Running();
        ScriptedRandom script;
        for (int i = 0; i < std::max(rackSize, 1); ++i)
            script.Add({ 1, 0 });
        game.mGun.Init(rackSize);
        return game;
    }

    FakePlayContext mApp;
    // The current profile, the only one.
    TestProfiles mProfiles;
    Kolvi::PlayerProfile& mProfile = mProfiles.MakeCurrent();
    PlayLayout mShared { &mApp };
    std::unique_ptr<Kolvi::CGame> mGame;
};

} // namespace KolviTest
