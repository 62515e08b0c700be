/*
 * Steps the two kinds of piece that run a track from its end towards its start: the fenix, which
 * eats a chain from the head or recolours its front, and the run-out runner, which earns a bonus
 * for the distance it covers. PlaceRunner puts a runner near the end of its track, and the step
 * methods move it by at most one step a call. StepFenixRunner returns true on the call that
 * removes its runner; StepRunOutRunner counts its tracks down to 0 and then does nothing.
 */
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Chain.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/PlayGlobals.h"

#include <cmath>

namespace Kolvi {

namespace {

    constexpr int32_t kFenixMeal = 10;
    constexpr int32_t kRecolorReach = 9;

    void BurstTwice(const Piece& piece, int colour)
    {
        for (int i = 0; i < 2; ++i) {
            BigBurstAtPiece(piece.mX, piece.mY, colour);
            BurstAtPiece(piece.mX, piece.mY, colour);
        }
    }

} // namespace

// The runner keeps the address of the track, so the track must outlive it. On a track of 1000
// points it starts at 996.
void PlaceRunner(Piece& runner, const TrackData& track, int32_t index, float speed)
{
    runner.mTrackData = &track;
    runner.mTrack = index;
    runner.mTrackPos = static_cast<float>(track.PointCount()) - 4.0f;
    runner.mSpeed = speed;
    runner.mState = PIECE_PLACED;
    runner.mWidth = 36;
    runner.mHeight = 36;
    runner.mHasFront = false;
    runner.mHasBack = false;
}

void CGame::PayCarried(Piece& carrier, int32_t count)
{
    const int32_t points = count * 100;
    if (carrier.mCarrying) {
        // The pop-up goes first because it reads the position and colour of the carried copy,
        // which the erase destroys.
        mPopups.SpawnAtListPiece(points, 0, POPUP_COMBO, mCarriedPieces, carrier.mCarried);
        mCarriedPieces.erase(carrier.mCarried);
        carrier.mCarrying = false;
    } else {
        // A continued game keeps no carried copies: the pop-up stands at the carrier.
        mPopups.SpawnAtPiece(points, 0, POPUP_COMBO, &carrier);
    }
    AddScore(points);
}

bool CGame::StepFenixRunner()
{
    if (mFenixRunners.empty())
        return false;
    Piece& runner = mFenixRunners.front();
    // Without an active chain the target is dropped before it is read, so the code below does not
    // touch its pieces.
    if (!mChainActive)
        mFenixTarget = nullptr;
    Chain* target = mFenixTarget;
    const int32_t eaten = mFenixCount;
    const auto finish = [&] {
        if (eaten > 0)
            PayCarried(runner, eaten);
        RefreshColorLists();
        mFenixRunners.clear();
        return true;
    };
    // A tenth bite that left more to eat is paid on the next call, 10 x 100 = 1000 points, even if
    // the target is gone by then.
    if (eaten >= kFenixMeal)
        return finish();
    if (target != nullptr && (runner.mTrackPos < 0.0f || target->mPieceList.empty()))
        return finish();
    if (target == nullptr) {
        mFenixRunners.clear();
        RefreshColorLists();
        return true;
    }
    const PiecePos head = target->mHead;
    const TrackData* track = runner.mTrackData;
    if (!(head->mTrackPos > runner.mTrackPos - 9.0f)) {
        if (track != nullptr)
            track->StepPiece(runner);
        return false;
    }
    if (runner.mKind == KIND_RECOLOR_FENIX) {
        // Clearing the list destroys the runner, so nothing below may use it. Up to nine pieces
        // behind the head take its colour; the loop stops short of the tail.
        mFenixRunners.clear();
        const uint32_t colour = head->mColor;
        PiecePos current = head;
        for (int32_t i = 0; i < kRecolorReach; ++i) {
            if (!current->mHasBack || current->BackSpacing() == 0 || current->mBack == target->mTail)
                break;
            current->mBack->mColor = colour;
            current = current->mBack;
        }
        RefreshColorLists();
        PlaySound(SOUND_RECOLOR_FENIX);
        return true;
    }
    if (!head->mHasBack)
        return finish();
    if (head->mStretch == -1) {
        BigBurstAtPiece(head->mX, head->mY, static_cast<int>(head->mColor));
        BurstAtPiece(head->mX, head->mY, static_cast<int>(head->mColor));
    }
    // The copy is made before the head is erased; the runner then carries only the newest copy.
    mCarriedPieces.push_back(*head);
    if (eaten > 0 && runner.mCarrying)
        mCarriedPieces.erase(runner.mCarried);
    runner.mCarried = std::prev(mCarriedPieces.end());
    runner.mCarrying = true;
    // The chain gets its new head before the old one is erased, so mHead does not point at a
    // removed piece.
    const PiecePos behind = head->mBack;
    behind->mHasFront = false;
    target->mHead = behind;
    target->mPieceList.erase(head);
    mFenixCount = eaten + 1;
    if (mFenixCount == 1)
        PlaySound(SOUND_FENIX);
    const bool lastPiece = gGameMode == MODE_ADVENTURE ? target->mHead == target->mTail : !target->mHead->mHasBack;
    if (lastPiece) {
        // Pays the count with this bite included; finish() would pay the count from before it.
        PayCarried(runner, mFenixCount);
        mFenixRunners.clear();
        RefreshColorLists();
        return true;
    }
    if (track != nullptr)
        track->StepPiece(runner);
    return false;
}

void CGame::StepRunOutRunner()
{
    if (!mComplete || mWinTimer.IsRunning() || mLost || mChainActive || mRunOutTracksLeft == 0)
        return;
    Piece& runner = mRunOutRunner;
    const TrackData* track = runner.mTrackData;
    if (track == nullptr || gLevelData.mTracks.empty() || runner.mTrack < 0 || runner.mTrack >= 20) {
        // Never placed (no segment was destroyed) or not restored: nothing to run.
        mRunOutTracksLeft = 0;
        return;
    }
    const float p = runner.mTrackPos;
    const bool passed = mRunOutTarget[runner.mTrack] > p;
    if (passed && (mRunOutTracksLeft == 1 || mRunOutTracksLeft == 2)) {
        const int colour = mRunOutTracksLeft == 1 ? 3 : 7;
        // The colour is set before the pop-up is spawned, because the pop-up takes it from the
        // runner.
        runner.mColor = static_cast<uint32_t>(colour);
        BurstTwice(runner, colour);
        const float stretch = static_cast<float>(gLevelData.mTracks[0].PointCount()) - 4.0f;
        // The bonus is the share of the stretch already run: with 1000 points on track 0 the
        // stretch is 996, and passing the target at 249 gives 10000 x 747 / 996 = 7500.
        const int32_t bonus = TruncToInt(10000.0f * (stretch - p) / stretch);
        AddScore(bonus);
        mPopups.SpawnAtPiece(bonus, 0, POPUP_BONUS, &runner);
        if (mRunOutTracksLeft == 1) {
            mRunOutTracksLeft = 0;
            return;
        }
        mRunOutTracksLeft = 1;
        const size_t other = runner.mTrack == 1 ? 0 : 1;
        if (other >= gLevelData.mTracks.size()) {
            mRunOutTracksLeft = 0;
            return;
        }
        runner.mTrack = static_cast<int32_t>(other);
        runner.mTrackData = &gLevelData.mTracks[other];
        runner.mTrackPos = static_cast<float>(runner.mTrackData->PointCount()) - 4.0f;
        return;
    }
    if (passed)
        return;
    for (RunOutTrail& trail : mRunOutTrails) {
        trail.mTrackPos = p + 6.0f;
        track->StepPiece(trail);
    }
    track->StepPiece(runner);
    runner.Update();
}

} // namespace Kolvi
