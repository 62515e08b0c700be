/*
 * Runs one game at a time in a folder of its own, with the globals it needs reset, so that the
 * same level, seed, profile and script can be played again and compared by digest. Starting clears
 * what an earlier game left, builds context and profile, puts the level file where the game looks
 * for it, then seeds the generator and starts the game. Each step delivers the events due, updates
 * the game and observes the outcome. The working folder and the globals belong to the whole
 * process, so sessions must not overlap within it.
 */
#include "game/play/testing/PlaySession.h"

#include "framework/util/Random.h"
#include "game/foundation/DataWriters.h"
#include "game/foundation/FlyerSet.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/KeyBuffer.h"
#include "game/foundation/Particles.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/DecorLayer.h"
#include "game/play/FlyingVorns.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/StateDigest.h"

#include <atomic>
#include <random>

namespace Kolvi {

namespace {

    // Part of the folder name, so that sessions of one process differ even if the random number
    // repeats.
    std::atomic<int> gSessionCount { 0 };

    constexpr int32_t kLeftPoleX = -30;
    constexpr int32_t kRightPoleX = 730;

} // namespace

PlaySession::PlaySession()
{
    mPreviousFolder = std::filesystem::current_path();
    // A folder made here and now, never one a session of another process
    // holds: a name already taken is passed over.
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::random_device random;
    // create_directory returns false for a folder that exists, which leads to another try; other
    // errors throw and so do not loop.
    do {
        mFolder = temp / ("vorns-play-" + std::to_string(random()) + "-" + std::to_string(gSessionCount++));
    } while (!std::filesystem::create_directory(mFolder));
    // From here on relative file names, such as those of LevelFileName, lead into the session
    // folder.
    std::filesystem::current_path(mFolder);
}

PlaySession::~PlaySession()
{
    // The game goes first because it was given the context, and the flyers before the context
    // because their mSounds points at it. The working folder is changed back before the removal,
    // since some systems do not delete a folder in use.
    mGame.reset();
    ResetGameGlobals();
    mGameFlyers.reset();
    gProfiles.clear();
    gCurrentProfile = gProfiles.end();
    mContext.reset();
    // The forms with an error code do not throw for file errors, as suits a destructor.
    std::error_code ignored;
    std::filesystem::current_path(mPreviousFolder, ignored);
    std::filesystem::remove_all(mFolder, ignored);
}

bool PlaySession::Start(
    const LevelData& level, int mode, uint32_t seed, const SessionProfile& profile, std::string& error)
{
    return Begin(&level, "", mode, seed, profile, error);
}

bool PlaySession::StartFromFile(
    const std::string& levelFile, int mode, uint32_t seed, const SessionProfile& profile, std::string& error)
{
    // Relative names are the caller's, not the session folder's.
    const std::filesystem::path source = std::filesystem::path(levelFile).is_absolute()
        ? std::filesystem::path(levelFile)
        : mPreviousFolder / levelFile;
    return Begin(nullptr, source.string(), mode, seed, profile, error);
}

bool PlaySession::Begin(const LevelData* level, const std::string& levelFile, int mode, uint32_t seed,
    const SessionProfile& profile, std::string& error)
{
    // A session may be started again: the old game must be gone before the context it uses is
    // replaced further down.
    mGame.reset();
    ResetGameGlobals();
    gParticleEffect.mEmitters.clear();
    gKeyBuffer.clear();
    gMenuFlyers = nullptr;
    gLeavingVorns = nullptr;
    gDecorState = DECOR_UNSET;
    for (DecorLayer* layer : { &gDecorBack, &gDecorFront, &gPrevDecorBack, &gPrevDecorFront })
        layer->Clear();
    gGameMode = mode;
    MarkLoadingComplete();
    NumberGameSounds();
    gProfiles.clear();
    // Clearing the list ended the old iterator; it must not be used again.
    gCurrentProfile = gProfiles.end();
    mContext = std::make_unique<PlayContext>();
    if (mDrawing)
        mContext->AddDrawingArt();
    // The game's flyers as the application makes them; the menu sets stay
    // out (their spawns would draw from the generator).
    mGameFlyers = std::make_unique<FlyingVorns>();
    mGameFlyers->mSounds = mContext.get();
    gGameFlyers = mGameFlyers.get();
    mUpdates = 0;
    mNextEvent = 0;
    mMode = mode;
    mStartLives = profile.mLives;
    mOutcome = OUTCOME_PLAYING;
    mOutcomeUpdate = 0;
    mEnded = false;

    // Checked before the mode indexes the profile's arrays. The old game is already gone by now,
    // so after this failure Step only counts updates and events, and Digest gives 0.
    if (mode < 0 || mode >= kModeCount) {
        error = "no such mode";
        return false;
    }
    PlayerProfile& p = mContext->Profile();
    p.mPass[mode] = profile.mPass;
    p.mStage[mode] = profile.mStage;
    p.mLevel[mode] = profile.mLevel;
    p.mDifficulty[mode] = profile.mDifficulty;
    p.mLives[mode] = profile.mLives;
    p.mGold[mode] = profile.mGold;
    p.mScore[mode] = profile.mScore;
    // The name comes from the same pass, stage and level as the profile above, so the file must be
    // in place before StartLevel. It is relative and thus lands in the session folder.
    const std::string file = LevelFileName(mode, profile.mPass, profile.mStage, profile.mLevel);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    if (level != nullptr) {
        if (!SaveLevel(file, *level, &error))
            return false;
    } else {
        std::error_code failed;
        std::filesystem::copy_file(levelFile, file, std::filesystem::copy_options::overwrite_existing, failed);
        if (failed) {
            error = "cannot read the level file: " + failed.message();
            return false;
        }
    }

    // Seeded as late as possible: draws made while the game is built and the level started then
    // depend on the seed alone, not on the setup before.
    SeedRandom(seed);
    mGame = std::make_unique<CGame>(mContext.get(), 0, "game_st");
    // The poles where the game's own layout puts them: the gun and the walls
    // of the play area stand between them.
    mGame->mPoleLeft.mX = kLeftPoleX;
    mGame->mPoleRight.mX = kRightPoleX;
    if (!mGame->StartLevel(mode, false)) {
        error = "the level does not start";
        return false;
    }
    mGame->mSlideMode = SLIDE_LEFT;
    mGame->mStopAtZero = true;
    return true;
}

void PlaySession::Step()
{
    // Raised first, so the first step is update 1 and a script line for update 1 reaches the game
    // before its first Update.
    ++mUpdates;
    // Needs the script sorted by update, as ParseScript leaves it. Events of updates already past
    // are stepped over without delivery: a script set after update 10 begins with its events for
    // 11.
    while (mNextEvent < mScript.size() && mScript[mNextEvent].mUpdate <= mUpdates) {
        if (mGame != nullptr && mScript[mNextEvent].mUpdate == mUpdates)
            DeliverEvent(*mGame, mScript[mNextEvent]);
        ++mNextEvent;
    }
    if (mGame != nullptr)
        mGame->Update();
    Observe();
}

void PlaySession::Observe()
{
    if (mGame == nullptr || mEnded)
        return;
    const CGame& game = *mGame;
    // The first outcome seen is kept with its update and not changed later; if loss and win show
    // in the same update, the loss counts.
    if (mOutcome == OUTCOME_PLAYING && (game.mLost || game.mWinTimer.IsRunning())) {
        mOutcome = game.mLost ? OUTCOME_LOST : OUTCOME_WON;
        mOutcomeUpdate = mUpdates;
    }
    const int32_t lives = mContext->Profile().mLives[mMode];
    // The outcome comes before the end: a win is over once input is off, a loss also once the
    // lives fall below the number at the start.
    if (mOutcome == OUTCOME_WON)
        mEnded = !game.mInputOn;
    else if (mOutcome == OUTCOME_LOST)
        mEnded = !game.mInputOn || lives < mStartLives;
}

void PlaySession::Run(int32_t updates)
{
    // Does not stop at the end of the game; a caller who wants that must look at mEnded between
    // steps.
    for (int32_t i = 0; i < updates; ++i)
        Step();
}

uint64_t PlaySession::Digest(std::string* dump) const
{
    if (mGame == nullptr || mContext == nullptr)
        return 0;
    // The readable dump is asked for only when the caller passes a string; the digest is taken
    // from the bytes, so equal bytes give equal digests.
    StateStream out(dump != nullptr);
    WriteGameState(out, *mGame, *mContext);
    if (dump != nullptr)
        *dump = out.Dump();
    return Fnv1a64(out.Bytes());
}

} // namespace Kolvi
