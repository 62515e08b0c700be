/*
 * Carries out what bonuses and special shots do. ActivateBonus starts or cancels the timers that
 * the field's motion reads, changes the kind of the piece loaded in the gun, or sends out a fenix;
 * PlaceBonus hides a bonus in a random chain piece. BombBlast and RemoveColor take pieces out and
 * refresh the colour lists if something was hit. Adventure and action work on mChains, arcade on
 * mGrid.
 */
#include "framework/util/Random.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Chain.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/PlayGlobals.h"

#include <cmath>

namespace Kolvi {

namespace {

    constexpr uint32_t kBonusLife = 1070;
    // A squared distance, about 84.7 px.
    constexpr float kBlastDistance = 7168.0f;
    // Negative because y runs down: an angle of 0 flies straight up.
    constexpr float kNinjaSpeed = -8.0f;

    bool IsChainMode() { return gGameMode == MODE_ADVENTURE || gGameMode == MODE_ACTION; }

    // Starts the timer; the sound only when it was not running yet.
    void Restart(CGame& game, TickTimer& timer, int32_t sound)
    {
        if (!timer.IsRunning())
            game.PlaySound(sound);
        timer.Start();
    }

} // namespace

void CGame::LoadDrunkBomb()
{
    if (mGun.mPieces.empty() || mGun.mPieces[0].mKind == KIND_DRUNK_BOMB)
        return;
    PlaySound(SOUND_DBOMB_TR);
    mGun.mPieces[0].mKind = KIND_DRUNK_BOMB;
}

void CGame::ActivateBonus(const Piece& piece)
{
    // Null when the gun is empty, so every use below has to test it.
    Piece* loaded = mGun.mPieces.empty() ? nullptr : &mGun.mPieces[0];
    // Loading a kind that is already in the gun changes nothing and stays silent.
    const auto load = [&](int32_t kind, int32_t sound) {
        if (loaded != nullptr && loaded->mKind != kind) {
            PlaySound(sound);
            loaded->mKind = kind;
        }
    };
    // Slow and pause are cut short so that they don't go on after the roll-back. A roll-back
    // already running is left alone, not extended.
    const auto rollBack = [&](int32_t sound) {
        if (mBackTimer.IsRunning())
            return;
        PlaySound(sound);
        mSlowTimer.mRemaining = 0;
        mStopTimer.mRemaining = 0;
        mBackTimer.Start();
    };
    switch (piece.mKind) {
    case KIND_BONUS_PAUSE:
        Restart(*this, mStopTimer, SOUND_PAUSE_TR);
        break;
    case KIND_BONUS_SLOW:
        Restart(*this, mSlowTimer, SOUND_SLOW_TR);
        break;
    case KIND_BONUS_BACK:
        rollBack(SOUND_BACK_TR);
        break;
    case KIND_BONUS_GUIDE:
        Restart(*this, mGuideTimer, SOUND_GUIDE_TR);
        // The ghost is a copy of the loaded piece with just its kind changed.
        if (loaded != nullptr) {
            gAimPiece = *loaded;
            gAimPiece.mKind = KIND_AIM_GHOST;
        }
        break;
    case KIND_BONUS_UP:
        rollBack(SOUND_UP_TR);
        break;
    case KIND_BONUS_RAINBOW:
        load(KIND_RAINBOW, SOUND_RAINBOW_TR);
        break;
    case KIND_BONUS_BOMB:
        load(KIND_BOMB, SOUND_BOMB_TR);
        break;
    case KIND_BONUS_ROCKET:
        load(KIND_ROCKET, SOUND_ROCKET_TR);
        break;
    case KIND_BONUS_FENIX:
    case KIND_BONUS_RECOLOR_FENIX:
        // One fenix at a time, whichever kind it is; a second bonus is spent without effect or
        // sound.
        if (mFenixRunners.empty()) {
            const bool recolor = piece.mKind == KIND_BONUS_RECOLOR_FENIX;
            PlaySound(recolor ? SOUND_RECOLOR_FENIX_TR : SOUND_FENIX_TR);
            LaunchFenix(recolor ? KIND_RECOLOR_FENIX : KIND_FENIX);
        }
        break;
    case KIND_BONUS_COLOR_BOMB:
        // The colour and place are noted in every mode, but only arcade loads the gun with the
        // bomb.
        gPendingColorBomb = static_cast<int32_t>(piece.mColor);
        gPendingColorBombX = TruncToInt(piece.mX);
        gPendingColorBombY = TruncToInt(piece.mY);
        if (gGameMode == MODE_ARCADE && loaded != nullptr)
            loaded->mKind = KIND_COLOR_BOMB;
        PlaySound(SOUND_CBOMB_TR);
        break;
    case KIND_BONUS_ROCKET_BOMB:
        load(KIND_ROCKET_BOMB, SOUND_ROCKETB_TR);
        break;
    case KIND_BONUS_NINJA:
        // Unlike the kinds that go through load, this one sounds even when the gun is empty or
        // already holds it.
        if (loaded != nullptr)
            loaded->mKind = KIND_NINJA;
        PlaySound(SOUND_NINJA_TR);
        break;
    case KIND_BONUS_TRIPLE_ROCKET:
        if (loaded != nullptr)
            loaded->mKind = KIND_TRIPLE_ROCKET;
        PlaySound(SOUND_TRIPLE_ROCK_TR);
        break;
    default:
        break;
    }
}

void CGame::PlaceBonus(int32_t kind)
{
    if (!IsChainMode() || kind == 0)
        return;
    std::vector<Chain*> candidates;
    // Chains of more than 4 pieces qualify and are drawn with equal chance, however long they are.
    for (Chain& chain : mChains)
        if (chain.mActive && chain.mPieceList.size() > 4)
            candidates.push_back(&chain);
    if (candidates.empty())
        return;
    Chain& chain = *candidates[static_cast<size_t>(Rand()) % candidates.size()];
    // A blank first entry: the placement fails once in (pieces + 1).
    std::vector<Piece*> pieces { nullptr };
    // Special pieces, gone pieces and those not yet past the track's start are left out, so an
    // existing bonus is never overwritten.
    for (Piece& piece : chain.mPieceList)
        if (piece.mKind == KIND_PLAIN && piece.mState != PIECE_GONE && piece.mTrackPos > 0.0f)
            pieces.push_back(&piece);
    Piece* chosen = pieces[static_cast<size_t>(Rand()) % pieces.size()];
    if (chosen == nullptr)
        return;
    chosen->mKind = kind;
    chosen->mBonusLife = kBonusLife;
}

// Returns the number of pieces hit. In the chain modes they are popped at once; in arcade they are
// only gathered in the hit list, which is emptied first.
int32_t CGame::BombBlast(const Piece& bomb)
{
    PlaySound(SOUND_BOMB);
    int32_t n = 0;
    if (IsChainMode()) {
        for (Chain& chain : mChains) {
            if (!chain.mActive)
                continue;
            for (PiecePos p = chain.mPieceList.begin(); p != chain.mPieceList.end(); ++p) {
                if (p->mState == PIECE_GONE || p->mColor == FINAL_COLOR || !(SquaredDistance(*p, bomb) < kBlastDistance))
                    continue;
                // Popped as a run of one. The loop steps on from p, so it relies on PopRun leaving
                // p in the list.
                PopRun(chain, p, p);
                ++n;
            }
        }
    } else if (gGameMode == MODE_ARCADE) {
        // The hit list grows past its 60 entries when a blast is larger.
        gGridHitCount = 0;
        for (size_t r = 0; r < mGrid.size(); ++r) {
            for (size_t c = 0; c < mGrid[r].size(); ++c) {
                Piece& cell = mGrid[r][c];
                if (GridCellState(static_cast<int32_t>(r), static_cast<int32_t>(c)) == 1
                    && SquaredDistance(cell, bomb) < kBlastDistance) {
                    // The hit list holds pointers into mGrid, so the rows must not be resized or
                    // erased before it has been used.
                    AddGridHit(&cell);
                    ++n;
                }
            }
        }
    }
    if (n != 0)
        RefreshColorLists();
    return n;
}

// Pops each match by itself, so three neighbours of the colour count as 3, and returns the total
// over the active chains. Asking for the final colour removes nothing and gives 0.
uint32_t CGame::RemoveColor(uint32_t colour)
{
    uint32_t count = 0;
    for (Chain& chain : mChains) {
        if (!chain.mActive)
            continue;
        for (PiecePos p = chain.mPieceList.begin(); p != chain.mPieceList.end(); ++p) {
            // The final piece drives its segment and is never removed.
            if (p->mState == PIECE_GONE || p->mColor != colour || colour == FINAL_COLOR)
                continue;
            PopRun(chain, p, p);
            ++count;
        }
    }
    if (count != 0)
        RefreshColorLists();
    return count;
}

// Aims at the leading segment, one with none ahead of it, whose head has covered the largest share
// of its track: 600 of 1000 points (0.6) beats 700 of 1400 (0.5). A head still at 0 is never
// chosen, and with no target no runner starts.
void CGame::LaunchFenix(int32_t kind)
{
    mFenixTarget = nullptr;
    float best = 0.0f;
    const TrackData* target = nullptr;
    const int32_t lastTrack = static_cast<int32_t>(CurrentVariant().mTrackCount) - 1;
    for (Chain& chain : mChains) {
        // The empty-list and track tests come first because mHead and the track index are used
        // right after.
        if (!chain.mActive || chain.mPrev != nullptr || chain.mPieceList.empty() || chain.mTrack < 0
            || static_cast<size_t>(chain.mTrack) >= gLevelData.mTracks.size())
            continue;
        const TrackData& track = gLevelData.mTracks[static_cast<size_t>(chain.mTrack)];
        const float r = chain.mHead->mTrackPos / static_cast<float>(track.PointCount());
        if (r > best) {
            best = r;
            target = &track;
            mFenixTarget = &chain;
            if (chain.mTrack == lastTrack)
                break;
        }
    }
    if (target == nullptr)
        return;
    Piece runner;
    runner.mKind = kind;
    PlaceRunner(runner, *target, mFenixTarget->mTrack, -2.4f);
    mFenixRunners.push_back(runner);
    mFenixCount = 0;
}

void CGame::SplitNinja(int32_t shot)
{
    if (shot < 0 || static_cast<size_t>(shot) >= mShots.size())
        return;
    // A copy, not a reference: the push_back calls below may move the vector's storage.
    Piece rocket = mShots[static_cast<size_t>(shot)];
    rocket.mColor = 0;
    rocket.mDirection = 4;
    rocket.mWidth = 36;
    rocket.mHeight = 36;
    rocket.mKind = KIND_ROCKET;
    PlaySound(SOUND_NINJA);
    const auto aim = [&rocket](float angle) {
        rocket.mAngle = angle;
        rocket.mVelY = std::cos(angle) * kNinjaSpeed;
        rocket.mVelX = std::sin(angle) * kNinjaSpeed;
    };
    // About 45 and 132 degrees to either side of up. At 0.785 both speeds are about -5.7, up and
    // left; at 2.3 it is -6 across and 5.3 down. The fourth rocket takes over the ninja's own
    // slot, so the list grows by three and earlier indices stay valid.
    for (const float angle : { 0.785f, -0.785f, 2.3f }) {
        aim(angle);
        mShots.push_back(rocket);
    }
    aim(-2.3f);
    mShots[static_cast<size_t>(shot)] = rocket;
}

} // namespace Kolvi
