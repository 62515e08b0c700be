/*
 * Moves one chain through a tick and works out what its pieces do to one another. Chain::Update
 * runs StepPieces for contacts and gaps, DriveTail for the new speed and MoveAll for the motion,
 * in that order, then looks for a lost level, a due reinforcement and a merge. Speed is set at the
 * tail, or at the head when rolling back, and handed from neighbour to neighbour until a gap.
 * Spacing is read as 0 for a gap, 1 for contact and 2 for overlap. Update checks the track first;
 * DriveTail and MoveAll use it unchecked.
 */
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/ResourceHandles.h"
#include "framework/util/Random.h"
#include "game/play/Chain.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/PlayGlobals.h"

#include <algorithm>
#include <cmath>

namespace Kolvi {

namespace {

    constexpr float kOverlapPush = 0.2f;
    // The least driving speed of a chain whose head has left the track: far
    // below the speeds a chain on a track of ordinary length reaches before
    // the level is lost, yet never standing still.
    constexpr float kLeastCrawl = 0.001f;

    const TrackData* TrackOf(int32_t track)
    {
        return track >= 0 && static_cast<size_t>(track) < gLevelData.mTracks.size()
            ? &gLevelData.mTracks[static_cast<size_t>(track)]
            : nullptr;
    }

    bool SizeSettled(const Piece& piece) { return piece.mResizeDir != 0 && piece.ResizeDone(); }

    // Drawn back towards a piece of its colour behind a gap, up to 1 point per tick.
    void DrawBack(float& speed)
    {
        // From rest this reaches about -1 in 20 ticks; a piece already going at 1 or faster either
        // way is left alone.
        if (std::fabs(speed) < 1.0f)
            speed -= 0.05f;
    }

} // namespace

// The walk stops at the first gap, so pieces beyond it keep their own speed.
void Chain::PropagatePush(PiecePos piece)
{
    for (PiecePos p = piece; p->mHasFront && p->FrontSpacing() >= 1; p = p->mFront) {
        p->mPushed = true;
        p->mFront->mSpeed = p->mSpeed;
    }
}

void Chain::PropagatePull(PiecePos piece)
{
    for (PiecePos p = piece; p->mHasBack && p->BackSpacing() >= 1; p = p->mBack) {
        p->mBack->mPushed = true;
        p->mBack->mSpeed = p->mSpeed;
    }
}

// Adds to count the pieces of the run beyond the starting one and returns its last piece. Reaching
// the front end of the chain also sets mHead.
PiecePos Chain::CountSameColorFront(PiecePos piece, int32_t& count)
{
    PiecePos p = piece;
    for (;;) {
        if (!p->mHasFront) {
            mHead = p;
            return p;
        }
        if (p->mFront->mColor != p->mColor || p->FrontMatchSpacing() <= 0)
            return p;
        ++count;
        p = p->mFront;
    }
}

// A walk that starts ahead of the tail ends before it, which keeps the final piece out of the run.
PiecePos Chain::CountSameColorBack(PiecePos piece, int32_t& count)
{
    PiecePos p = piece;
    while (p->mHasBack && p->mBack->mColor == p->mColor && p->BackMatchSpacing() > 0 && p->mBack != mTail) {
        ++count;
        p = p->mBack;
    }
    return p;
}

void Chain::Destroy(CGame& game, bool leaveSequence)
{
    const TrackData* track = TrackOf(mTrack);
    if (!mPieceList.empty() && track != nullptr && mTrack < 20) {
        // The tail is read before the list is cleared, since mTail points into it.
        const Piece& tail = *mTail;
        game.mRunOutTarget[mTrack] = tail.mTrackPos;
        PlaceRunner(game.mRunOutRunner, *track, mTrack, -1.6f);
        game.mRunOutRunner.mColor = FINAL_COLOR;
        game.SpawnFallingGem(TruncToInt(tail.mX), TruncToInt(tail.mY));
    }
    game.PlaySound(SOUND_BLACK_KAPUT);
    if (leaveSequence)
        game.RefreshColorLists();
    mPieceList.clear();
    mActive = false;
    mStarted = false;
}

void Chain::LeaveSequence(CGame& game)
{
    // A reference, so that a LaunchChain on the same track further down shows up here as the new
    // last segment.
    Chain*& last = game.mLastSegment[std::clamp(mTrack, 0, 19)];
    if (last == this)
        last = nullptr;
    if (mNext != nullptr && mPrev != nullptr) {
        mNext->mPrev = mPrev;
        mPrev->mNext = mNext;
    } else if (mPrev != nullptr) {
        mPrev->mNext = nullptr;
        last = mPrev;
    } else if (mNext != nullptr) {
        mNext->mPrev = nullptr;
    }
    if (game.mFenixTarget == this)
        game.mFenixTarget = mNext;
    EyeMarker* eye = static_cast<size_t>(mTrack) < game.mEyeMarkers.size()
        ? &game.mEyeMarkers[static_cast<size_t>(mTrack)]
        : nullptr;
    if (eye != nullptr && eye->mChain == this)
        eye->mChain = mNext;
    mPrev = nullptr;
    mNext = nullptr;
    // The reinforcement that Update sends behind a chain has not been launched yet, so it is
    // launched now: with three or more tracks on the next in turn, otherwise on the same track.
    if (mReinforcementPending) {
        const bool many = CGame::CurrentVariant().mTrackCount >= 3;
        game.LaunchChain(many ? gNextChainTrack : mTrack, false);
        if (game.mFenixTarget == this && !game.mFenixRunners.empty())
            game.mFenixTarget = last;
        if (eye != nullptr && eye->mChain == this)
            eye->mChain = last;
    }
    mReinforcementPending = false;
}

// Called when a piece rolling back touches one behind it that is not. The pull hands its speed to
// the pieces behind as far as the next gap; if that takes in the tail, DriveTail brakes it from
// there.
void Chain::Collide(CGame& game, PiecePos piece)
{
    PropagatePull(piece);
    const PiecePos behind = piece->mBack;
    if (piece->mMatchedBack || piece->mColor != behind->mColor)
        return;
    const int32_t r = game.CheckMatch(*this, piece);
    piece->mMatchedBack = true;
    behind->mPushed = true;
    if (r < 2) {
        game.PlaySound(SOUND_NON_SL);
        return;
    }
    ++mReactions;
    const int32_t sounds[] = { SOUND_SL1, SOUND_SL2, SOUND_SL3, SOUND_SL4 };
    game.PlaySound(sounds[std::min(mReactions, 4) - 1]);
    if (mReactions >= 3)
        game.LoadDrunkBomb();
    // The first reaction with r = 2, a run of three, pays 2 * 3 * 100 = 600; the popup gets 300
    // and a factor of 2.
    game.AddScore((mReactions + 1) * (r + 1) * 100);
    game.mPopups.SpawnAtListPiece((r + 1) * 100, mReactions + 1, POPUP_CHAIN, mPieceList, piece);
    gStatChainRecord = std::max(gStatChainRecord, mReactions);
    game.RefreshColorLists();
}

void Chain::FinishInsert(CGame& game, PiecePos piece)
{
    piece->ResetSize(1.0f);
    piece->mState = PIECE_PLACED;
    if (piece->mKind == KIND_RAINBOW) {
        int32_t n = 0;
        const bool back = piece->mHasBack && piece->mBack != mTail;
        const bool front = piece->mHasFront;
        // With neighbours on both sides the rainbow takes both runs, whatever their colours. Two
        // reds behind and one blue ahead give n = 1 + 0 + 2 = 3, so four pieces count and 400
        // points are paid. The tail does not count as a neighbour to pop.
        if (back && front) {
            const PiecePos first = CountSameColorBack(piece->mBack, n);
            const PiecePos last = CountSameColorFront(piece->mFront, n);
            game.PopRun(*this, first, last);
            n += 2;
        } else if (back) {
            const PiecePos first = CountSameColorBack(piece->mBack, n);
            game.PopRun(*this, first, piece);
            n += 1;
        } else if (piece->mHasBack && front) {
            const PiecePos last = CountSameColorFront(piece->mFront, n);
            game.PopRun(*this, piece, last);
            n += 1;
        }
        game.PlaySound(SOUND_RAINBOW);
        game.AddScore((n + 1) * 100);
        game.mPopups.SpawnAtListPiece((n + 1) * 100, 0, POPUP_COMBO, mPieceList, piece);
        game.RefreshColorLists();
        return;
    }
    const int32_t r = game.CheckMatch(*this, piece);
    if (r < 2) {
        game.mCombo = 0;
        return;
    }
    const int32_t sounds[] = { SOUND_SL0_0, SOUND_SL0_1, SOUND_SL0_2 };
    game.PlaySound(sounds[Rand() % 3]);
    // With mCombo at 2 and r = 2 this is 500. The popup gets the combo before it is raised.
    const int32_t points = (game.mCombo + r + 1) * 100;
    game.AddScore(points);
    game.mPopups.SpawnAtListPiece(points, game.mCombo, POPUP_COMBO, mPieceList, piece);
    ++game.mCombo;
    gStatLongestRun = std::max(gStatLongestRun, r + 1);
    game.RefreshColorLists();
}

// Popped pieces stay in the list as PIECE_GONE until CGame::UpdateSegments removes them, so the
// loop's iterator survives a match made on the way.
void Chain::StepPieces(CGame& game, bool& openGap)
{
    for (PiecePos p = mPieceList.begin(); p != mPieceList.end(); ++p) {
        const int32_t b = p->BackSpacing();
        const int32_t f = p->FrontSpacing();
        // In both overlap cases the front piece of the pair is moved on by 0.2 and the rear one
        // stays where it is.
        if (b == 2) {
            p->mTrackPos += kOverlapPush;
            p->mBack->mPushed = true;
        }
        if (f == 2) {
            p->mFront->mTrackPos += kOverlapPush;
            p->mPushed = true;
        }
        if (p->mState == PIECE_PLACED || p->mState == PIECE_INSERTING) {
            if (p->mState == PIECE_PLACED && SizeSettled(*p))
                p->ResetSize(1.0f);
            if (game.mBackTimer.IsRunning() && p->mSpeed < 0.0f && f == 0) {
                p->mSpeed = p->mSpeed >= -0.01f ? 0.0f : p->mSpeed + 0.01f;
                PropagatePull(p);
            }
            const float s = p->mSpeed;
            // With a gap behind, a piece is drawn back if the one behind has its colour or is the
            // final piece, and otherwise brakes by 0.02 a tick to a halt. A piece still going
            // forward is drawn back only by its own colour, and only once the chain has started.
            if (b == 0) {
                const Piece& behind = *p->mBack;
                const bool sameColour = behind.mColor == p->mColor;
                const bool final = behind.mColor == FINAL_COLOR;
                if (s < 0.0f && !sameColour && !final) {
                    p->mSpeed = s >= -0.02f ? 0.0f : s + 0.02f;
                    PropagatePush(p);
                } else if (s <= 0.0f && (sameColour || final)) {
                    DrawBack(p->mSpeed);
                    PropagatePush(p);
                } else if (s > 0.0f && sameColour && mStarted) {
                    DrawBack(p->mSpeed);
                    PropagatePush(p);
                } else if (s > 0.0f) {
                    p->mSpeed = s <= 0.02f ? 0.0f : s - 0.02f;
                    PropagatePush(p);
                }
            } else if (b == 1 && s < 0.0f && p->mBack->mSpeed >= 0.0f) {
                Collide(game, p);
            }
            if (p->mState == PIECE_INSERTING && SizeSettled(*p))
                FinishInsert(game, p);
        }
        if (!p->mPushed && p->mState != PIECE_GONE && mTail->mSpeed > 0.0f && p != mHead && p != mTail
            && p->mHasFront && p->mFront->mColor != p->mColor)
            openGap = true;
        p->Update();
    }
}

// The first case that holds wins: rolling back, recoil of the tail, the opening run or a lost
// level, the stop, then the track's speed profile.
void Chain::DriveTail(CGame& game, bool openGap)
{
    const TrackData* track = TrackOf(mTrack);
    Piece& tail = *mTail;
    Piece& head = *mHead;
    if (game.mBackTimer.IsRunning()) {
        head.mSpeed = -0.8f;
        PropagatePull(mHead);
        return;
    }
    if (tail.mSpeed < 0.0f) {
        tail.mSpeed += 0.05f;
        if (tail.mSpeed > 0.0f)
            tail.mSpeed = 0.0f;
        PropagatePush(mTail);
        return;
    }
    if (game.mLost || (!mStarted && !track->IsPastSecondMark(head))) {
        // After a loss the speed keeps growing past 1 and the chain rushes to the end; the opening
        // run is held at 1.
        if (tail.mSpeed < 1.0f || game.mLost)
            tail.mSpeed += 0.01f;
        else
            tail.mSpeed = 1.0f;
        if (head.mTrackPos >= 0.0f && !mArrivalSounded) {
            game.PlaySound(SOUND_CICI);
            mArrivalSounded = true;
        }
    } else if (game.mStopTimer.IsRunning()) {
        tail.mSpeed = tail.mSpeed <= 0.01f ? 0.0f : tail.mSpeed - 0.01f;
    } else {
        // The head's position picks the speed, which is given to the tail and pushed forward as
        // far as the first gap.
        tail.mSpeed = track->SpeedAt(head);
        // Past the last point the profile falls on to 0 a few points later; on
        // a short track the chain would stop for good with the piece behind
        // the head short of the end, and the level could never be lost.
        if (head.mTrackPos > static_cast<float>(track->PointCount()) && tail.mSpeed < kLeastCrawl)
            tail.mSpeed = kLeastCrawl;
        if (gGameMode == MODE_ADVENTURE && openGap && !track->IsBeyondFraction(head))
            tail.mSpeed += 0.13f;
        // Applied last, so it also divides the least crawl and the 0.13 added for an open gap.
        if (game.mSlowTimer.IsRunning())
            tail.mSpeed /= 3.0f;
        mStarted = true;
    }
    PropagatePush(mTail);
}

void Chain::MoveAll(CGame&, bool& rolledBack)
{
    const TrackData* track = TrackOf(mTrack);
    const float count = static_cast<float>(track->PointCount());
    for (Piece& piece : mPieceList) {
        if (piece.mSpeed < 0.0f)
            rolledBack = true;
        track->StepPiece(piece);
        if (piece.mTrackPos + 4.0f > count - 1.0f) {
            // A saved game may put a piece any distance past the end, beyond
            // what an int holds: worked in 64 bits, the point held at 2^40
            // (far past any track) so that it and the product fit them.
            const float ahead = std::min(piece.mTrackPos + 4.0f, 0x1p40f);
            // On a track of 1000 points a piece at 995.5 gets 255, at 996 it gets 192, at 998 it
            // gets 66 and from 1000 on 0.
            const int64_t alpha = 63 * (static_cast<int64_t>(count) - static_cast<int64_t>(ahead)) + 192;
            piece.mAlpha = static_cast<int32_t>(std::clamp<int64_t>(alpha, 0, 255));
        }
    }
}

void Chain::Update(CGame& game)
{
    const TrackData* track = TrackOf(mTrack);
    if (track == nullptr) {
        mActive = false;
        return;
    }
    const bool adventure = gGameMode == MODE_ADVENTURE;
    const bool emptied = mPieceList.size() < 2 || mTail == mHead;
    if (adventure && !game.mLost && emptied) {
        // Destroy has to come first: it frees this slot, so the launch inside LeaveSequence finds
        // one even if all the others are alive.
        Destroy(game, true);
        LeaveSequence(game);
        return;
    }
    if (gGameMode == MODE_ACTION) {
        // One piece is fed per tick, and the chain stands still meanwhile. A tail at 5 goes to -4,
        // -13 and -22 in three ticks before the chain moves again.
        if (!mPieceList.empty() && mTail->mTrackPos >= -20.0f && !game.mComplete && !game.mLost) {
            game.FeedChain(mTrack);
            return;
        }
        if (game.mComplete && !game.mLost && emptied) {
            Destroy(game, false);
            return;
        }
    }
    if (mPieceList.empty()) {
        mActive = false;
        return;
    }

    bool openGap = false;
    StepPieces(game, openGap);
    DriveTail(game, openGap);
    bool rolledBack = false;
    MoveAll(game, rolledBack);
    // A streak of reactions lasts while some piece still rolls back; the first tick without one
    // records and ends it.
    if (!rolledBack && mReactions != 0) {
        gStatBestCombo = std::max(gStatBestCombo, mReactions);
        mReactions = 0;
    }

    // The piece behind the head decides, not the head itself. mLost belongs to the game, so the
    // first chain to arrive makes the others speed up as well.
    if (!game.mLost && mHead->mHasBack && track->IsAtEnd(*mHead->mBack)) {
        game.mLost = true;
        game.PlaySound(SOUND_DEFEAT);
        if (game.mApp != nullptr)
            game.mApp->StopMusic(game.mApp->mStage + 1);
        std::vector<Piece>& gun = game.mGun.mPieces;
        for (size_t i = 0; i < gun.size(); ++i) {
            if (i == 0)
                gun[i].StartResize(-0.1f, -0.1f, 10.0f, 4);
            else
                gun[i].StartResize(-1.0f, -1.0f, 10.0f, 4);
            gun[i].mKind = KIND_PLAIN;
        }
    }
    // Once the tail is at the end the slot counts as dead, which after a loss lets
    // CGame::UpdateChains see that no chain is left and show the banner.
    if (track->IsAtEnd(*mTail)) {
        mActive = false;
        return;
    }
    if (!adventure)
        return;
    if (mReinforcementPending && track->IsPastFirstMark(*mTail) && !game.mLost) {
        // With every slot alive the reinforcement waits for the next tick.
        mReinforcementPending = !game.LaunchChain(mTrack, true);
        return;
    }
    // The rear chain survives a merge, since it holds the tail that drives them both.
    if (mPrev != nullptr && mPrev->mActive && !mPrev->mPieceList.empty()
        && TrackDistance(*mHead, *mPrev->mTail) <= 33.0f)
        game.MergeSegments(this);
}

} // namespace Kolvi
