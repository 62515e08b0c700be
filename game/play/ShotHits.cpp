/*
 * Decides what happens when a shot meets a chain. HitChains finds the first piece in reach and
 * acts by the shot's kind: bombs blast, rockets carry pieces off, and other shots are inserted
 * beside the piece they hit. CheckMatch measures the run of one colour around a piece and hands it
 * to PopRun, which marks the run PIECE_GONE but leaves it in the list and queues the chain in
 * mRemoveChains. A chain's list runs from back to front, and the links between its pieces must
 * keep that order.
 */
#include "framework/util/Random.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Chain.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/PlayGlobals.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Kolvi {

namespace {

    // Compared with a squared distance, so the reach is about 22.6 units, not 512.
    constexpr float kHitDistance = 512.0f;
    constexpr float kSteepLow = 0.785f;
    constexpr float kSteepHigh = 2.355f;

    bool Hittable(const Piece& piece, const Piece& shot)
    {
        return piece.mState != PIECE_GONE && piece.mStretch == -1 && SquaredDistance(piece, shot) < kHitDistance;
    }

    // Squeezes a neighbour of a freshly inserted piece to make room; shift
    // +1 moves it towards the track start, -1 towards the end.
    void Squeeze(Piece& piece, int32_t track, int8_t shift)
    {
        if (piece.mTrackPos < 0.0f || track < 0 || static_cast<size_t>(track) >= gTrackPointAngles.size())
            return;
        const std::vector<TrackPointAngle>& angles = gTrackPointAngles[static_cast<size_t>(track)];
        const size_t at = static_cast<size_t>(piece.mTrackPos);
        if (at >= angles.size() || piece.mStretch != -1)
            return;
        // On steep track the two factors change places: an angle of 1.5 or -1.5 gets 1.2 and 0.5,
        // while 0.3 gets 0.5 and 1.2.
        const float a = std::fabs(angles[at].mAngle);
        if (a > kSteepLow && a < kSteepHigh)
            piece.StartResize(1.2f, 0.5f, 1.0f, shift);
        else
            piece.StartResize(0.5f, 1.2f, 1.0f, shift);
    }

} // namespace

bool Chain::IsHitBy(const Piece& shot) const
{
    return std::any_of(
        mPieceList.begin(), mPieceList.end(), [&](const Piece& piece) { return Hittable(piece, shot); });
}

// The shot is an index into mShots, or kShotGhost to test with gAimPiece. Erasing a shot moves
// later indexes down by one, so a caller looping over the shots must allow for that.
bool CGame::HitChains(Chain& segment, int32_t shot)
{
    const bool ghost = shot == kShotGhost;
    if (!ghost && (shot < 0 || static_cast<size_t>(shot) >= mShots.size()))
        return false;
    Piece& s = ghost ? gAimPiece : mShots[static_cast<size_t>(shot)];
    PiecePos h = segment.mPieceList.begin();
    while (h != segment.mPieceList.end() && !Hittable(*h, s))
        ++h;
    if (h == segment.mPieceList.end())
        return false;
    const auto erase = [&] { mShots.erase(mShots.begin() + shot); };

    if (s.mKind == KIND_PLAIN)
        BurstAtPiece(s.mX, s.mY, static_cast<int>(s.mColor));
    // The ghost only asks whether there is contact. It must leave before anything that calls
    // erase, which needs a real index.
    if (ghost)
        return true;

    if (s.mKind == KIND_BOMB || s.mKind == KIND_DRUNK_BOMB) {
        const int32_t n = BombBlast(s);
        // A blast of 5 with mColor 2 scores 700. The popup reads s, so it comes before erase.
        const int32_t points = (n + static_cast<int32_t>(s.mColor)) * 100;
        AddScore(points);
        mPopups.SpawnAtPiece(points, 0, POPUP_COMBO, &s);
        erase();
        return true;
    }

    if (s.mKind == KIND_ROCKET || s.mKind == KIND_ROCKET_BOMB) {
        if (h->mColor == FINAL_COLOR || h->mTrackPos <= 0.0f) {
            // A rocket bounces off a chain once.
            if (s.mHasFront)
                return false;
            PlaySound(SOUND_STOLB_0);
            // For a rocket, mHasFront records the bounce and not a link; a second contact of this
            // sort returns false above.
            s.mHasFront = true;
            s.mVelX = -s.mVelX;
            s.mAngle = -s.mAngle;
            return true;
        }
        // Keeps a copy, as PopRun below marks the original gone. The copy carried before is
        // dropped, so a rocket holds only its latest piece.
        mCarriedPieces.push_back(*h);
        if (s.mCarrying)
            mCarriedPieces.erase(s.mCarried);
        s.mCarried = std::prev(mCarriedPieces.end());
        s.mCarrying = true;
        ++s.mColor;
        // mColor counts the pieces taken. At 3 the shot turns into a KIND_BOMB, and as mColor
        // stays 3, that adds 300 points to its later blast.
        if (s.mKind == KIND_ROCKET_BOMB && s.mColor == 3) {
            s.mKind = KIND_BOMB;
            mCarriedPieces.erase(s.mCarried);
            s.mCarrying = false;
        }
        if (s.mColor == 1)
            PlaySound(SOUND_FENIX);
        PopRun(segment, h, h);
        RefreshColorLists();
        return true;
    }

    const int32_t inter[] = { SOUND_INTER_0, SOUND_INTER_1, SOUND_INTER_2 };
    PlaySound(inter[Rand() % 3]);
    s.mMood = h->mMood;
    s.mFrame = h->mFrame;
    s.mFlyFrame = h->mFlyFrame;
    s.mMoodFrame = h->mMoodFrame;
    s.mDirection = h->mDirection;

    const TrackData* track = &gLevelData.mTracks[static_cast<size_t>(segment.mTrack)];
    const float k = static_cast<float>(TrackData::PixelsToPoints(16));
    // Copies of h are stepped k points each way, and the shot goes to the side whose probe is
    // nearer, or ahead on a tie. With no piece behind h it also goes ahead, so the first branch
    // below can rely on h->mBack and mTail needs no change.
    Piece probeAhead = *h;
    probeAhead.mSpeed = k;
    track->StepPiece(probeAhead);
    Piece probeBehind = *h;
    probeBehind.mSpeed = -k;
    track->StepPiece(probeBehind);
    const float a = SquaredDistance(s, probeAhead);
    const float b = SquaredDistance(probeBehind, s);
    const bool ahead = a <= b || !h->mHasBack;

    s.mTrackData = track;
    h->mSpeed = 0.0f;

    Piece made = s;
    made.mTrack = segment.mTrack;
    made.mCarrying = false;
    PiecePos n;
    if (!ahead) {
        made.mFront = h;
        made.mHasFront = true;
        made.mBack = h->mBack;
        made.mHasBack = true;
        made.mTrackPos = h->mTrackPos;
        n = segment.mPieceList.insert(h, made);
        n->mBack->mFront = n;
        h->mBack = n;
    } else if (h->mHasFront) {
        const PiecePos front = h->mFront;
        made.mBack = h;
        made.mHasBack = true;
        made.mFront = front;
        made.mHasFront = true;
        made.mTrackPos = h->mTrackPos + k;
        n = segment.mPieceList.insert(front, made);
        front->mBack = n;
        h->mFront = n;
    } else {
        made.mBack = h;
        made.mHasBack = true;
        made.mHasFront = false;
        made.mTrackPos = h->mTrackPos + k;
        segment.mPieceList.push_back(made);
        n = std::prev(segment.mPieceList.end());
        segment.mHead = n;
        h->mFront = n;
        h->mHasFront = true;
    }

    // The flight speed is set aside for this step, so that it doesn't carry the piece away from
    // the track position it was just given.
    const float flightSpeed = n->mSpeed;
    n->mSpeed = 0.0f;
    track->StepPiece(*n);
    n->mSpeed = flightSpeed;
    n->mState = PIECE_INSERTING;
    if (n->mResizeDir != 0 && n->ResizeDone())
        n->StartResize(2.1f, 0.5f, 1.0f, 0);
    n->mAngle = 0.0f;
    n->mArmed = false;
    n->mSpeed = 0.0f;
    segment.PropagatePush(n);

    // mMatchedBack on a piece and mPushed on the one behind it describe the same contact, so they
    // are set and cleared together. A neighbour that is resizing at a spacing of 1 leaves both as
    // they were.
    if (n->mHasBack) {
        Piece& p = *n->mBack;
        const int32_t spacing = n->BackSpacing();
        if (p.mResizeDir == 0 && spacing > 0) {
            if (p.mColor != FINAL_COLOR)
                Squeeze(p, segment.mTrack, 1);
            n->mMatchedBack = true;
            p.mPushed = true;
        } else if (spacing == 0) {
            p.mPushed = false;
            n->mMatchedBack = false;
        } else if (p.mResizeDir != 0 && spacing == 2) {
            p.mPushed = true;
            n->mMatchedBack = true;
        }
    }
    if (n->mHasFront) {
        Piece& q = *n->mFront;
        const int32_t spacing = n->FrontSpacing();
        if (q.mResizeDir == 0 && spacing > 0) {
            Squeeze(q, segment.mTrack, -1);
            n->mPushed = true;
            q.mMatchedBack = true;
        } else if (spacing == 0) {
            n->mPushed = false;
            q.mMatchedBack = false;
        } else if (q.mResizeDir != 0 && spacing == 2) {
            n->mPushed = true;
            q.mMatchedBack = true;
        }
    }
    // Comes last because s refers to an element of mShots.
    erase();
    return true;
}

int32_t CGame::CheckMatch(Chain& segment, PiecePos piece)
{
    if (piece->mState != PIECE_PLACED && piece->mState != PIECE_INSERTING)
        return 0;
    int32_t count = 0;
    const PiecePos front = segment.CountSameColorFront(piece, count);
    const PiecePos back = segment.CountSameColorBack(piece, count);
    // Both walks add to one count. It is returned even below 2, when nothing pops.
    if (count >= 2) {
        PopRun(segment, back, front);
        RefreshColorLists();
    }
    return count;
}

void CGame::PopRun(Chain& segment, PiecePos first, PiecePos last)
{
    // The run goes from first at the back to last at the front. Its neighbours are linked across
    // the gap, but their contact flags are cleared because they don't touch yet.
    if (first->mHasBack) {
        const PiecePos b = first->mBack;
        if (last->mHasFront) {
            const PiecePos f = last->mFront;
            b->mFront = f;
            f->mBack = b;
            b->mPushed = false;
            f->mMatchedBack = false;
        } else {
            segment.mHead = b;
            b->mHasFront = false;
            b->mPushed = false;
        }
    }
    for (PiecePos p = first;; p = p->mFront) {
        if (p->mKind != KIND_PLAIN)
            ActivateBonus(*p);
        p->mState = PIECE_GONE;
        if (p->mStretch == -1) {
            BigBurstAtPiece(p->mX, p->mY, static_cast<int>(p->mColor));
            BurstAtPiece(p->mX, p->mY, static_cast<int>(p->mColor));
        }
        p->mSpeed = 0.0f;
        if (p == last || !p->mHasFront)
            break;
    }
    // The search keeps a chain from being queued twice when several of its runs pop.
    if (std::find(mRemoveChains.begin(), mRemoveChains.end(), &segment) == mRemoveChains.end())
        mRemoveChains.push_back(&segment);
    // Cut only after the loop, which needs these links to walk the run.
    first->mHasFront = first->mHasBack = false;
    last->mHasFront = last->mHasBack = false;
}

} // namespace Kolvi
