/*
 * Builds the chains of pieces that roll along a track, lengthens them and joins them. LaunchChain
 * fills a free slot of mChains and hangs it behind the track's newest segment, while MergeSegments
 * lets a chain absorb the segment ahead of it. The order along the track lies in the front and
 * back links with mHead and mTail; the list merely stores the pieces, and the builders fill it in
 * opposite directions. Segments hold plain pointers into mChains, so its elements must stay where
 * they are.
 */
#include "game/foundation/GameContext.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/ColourSupply.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"

#include <iterator>

namespace Kolvi {

namespace {

    constexpr float kPieceStep = 9.0f; // 36 pixels
    constexpr int32_t kActionChainPieces = 41;

    Piece NewChainPiece(int32_t track, float trackPos, bool final)
    {
        Piece piece;
        piece.mTrackPos = trackPos;
        piece.mColor = static_cast<uint32_t>(RandomLevelColor());
        piece.mWidth = 36;
        piece.mHeight = 36;
        piece.mState = PIECE_PLACED;
        piece.mTrackData = &gLevelData.mTracks[static_cast<size_t>(track)];
        piece.mHasFront = false;
        piece.mHasBack = false;
        if (final) {
            piece.mColor = FINAL_COLOR;
            piece.mArmed = true;
        }
        return piece;
    }

    // back becomes the piece right behind front.
    void LinkBehind(PiecePos front, PiecePos back)
    {
        front->mBack = back;
        front->mHasBack = true;
        // Marked as already matched, so that Chain::Collide does not test a pair that was built
        // side by side.
        front->mMatchedBack = true;
        back->mFront = front;
        back->mHasFront = true;
        back->mPushed = true;
    }

    bool TrackOk(int32_t track) { return track >= 0 && static_cast<size_t>(track) < gLevelData.mTracks.size(); }

} // namespace

void CGame::PlaySound(int32_t id)
{
    if (mApp != nullptr)
        mApp->PlaySoundEffect(id);
}

// False means only that every slot is alive, and the caller may try again on a later tick. A
// finished level, a bad track or an empty mChains gives true as well, which ends the caller's
// wait.
bool CGame::LaunchChain(int32_t track, bool reinforcement)
{
    if (mComplete || !TrackOk(track) || track >= 20 || mChains.empty())
        return true;
    // The first free slot from the next one on: a slot still holding a live
    // segment is never emptied under it.
    const int32_t slots = static_cast<int32_t>(mChains.size());
    if (gNextChainSlot < 0 || gNextChainSlot >= slots)
        gNextChainSlot = 0;
    int32_t s = -1;
    for (int32_t k = 0; k < slots; ++k) {
        const int32_t candidate = (gNextChainSlot + k) % slots;
        if (!mChains[static_cast<size_t>(candidate)].mActive) {
            s = candidate;
            break;
        }
    }
    if (s < 0)
        return false;

    Chain& chain = mChains[static_cast<size_t>(s)];
    chain.mPieceList.clear();
    const int32_t length = CurrentVariant().mChainLength;
    // Runs length + 1 times, the last round making the final piece as the tail. A length of 3 puts
    // the pieces at -9, -18, -27 and -36, all before the start of the track. push_front leaves the
    // tail first in the list, so std::next(made) is the piece ahead.
    for (int32_t c = 0; c <= length; ++c) {
        chain.mPieceList.push_front(NewChainPiece(track, -kPieceStep * static_cast<float>(c + 1), c == length));
        const PiecePos made = chain.mPieceList.begin();
        if (c == 0) {
            chain.mHead = made;
            made->mMatchedBack = true;
        } else {
            LinkBehind(std::next(made), made);
        }
        chain.mTail = made;
    }
    chain.mTrack = track;
    chain.mReinforcementPending = true;
    chain.mStarted = false;
    chain.mArrivalSounded = false;
    chain.mReactions = 0;
    chain.mNext = nullptr;
    chain.mPrev = nullptr;
    // mPrev points to the segment ahead and mNext to the one behind. Only with nothing ahead does
    // the eye marker switch to the new chain.
    if (Chain* last = mLastSegment[track]; last != nullptr) {
        chain.mPrev = last;
        last->mNext = &chain;
    } else if (static_cast<size_t>(track) < mEyeMarkers.size()) {
        mEyeMarkers[static_cast<size_t>(track)].mChain = &chain;
    }
    mLastSegment[track] = &chain;
    chain.mActive = true;
    gNextChainSlot = s + 1 >= slots ? 0 : s + 1;
    const int32_t tracks = static_cast<int32_t>(CurrentVariant().mTrackCount);
    // With 3 tracks the index goes 0, 1, 2 and back to 0. A reinforcement leaves it alone, except
    // that 2 still wraps to 0.
    if (gNextChainTrack > tracks - 2)
        gNextChainTrack = 0;
    else if (!reinforcement)
        ++gNextChainTrack;
    RefreshColorLists();
    return true;
}

// Here the track index is also the slot index, and mLastSegment is left untouched. push_back puts
// the head first in the list, the reverse of LaunchChain; the 41 pieces run from -9 to -369.
void CGame::BuildStartChain(int32_t track)
{
    if (!TrackOk(track) || static_cast<size_t>(track) >= mChains.size())
        return;
    Chain& chain = mChains[static_cast<size_t>(track)];
    chain.mPieceList.clear();
    for (int32_t k = 0; k < kActionChainPieces; ++k) {
        chain.mPieceList.push_back(
            NewChainPiece(track, -kPieceStep * static_cast<float>(k + 1), k == kActionChainPieces - 1));
        const PiecePos made = std::prev(chain.mPieceList.end());
        if (k == 0) {
            chain.mHead = made;
            made->mMatchedBack = true;
        } else {
            LinkBehind(std::prev(made), made);
        }
        chain.mTail = made;
    }
    chain.mTrack = track;
    chain.mReinforcementPending = true;
    chain.mStarted = false;
    chain.mReactions = 0;
    if (static_cast<size_t>(track) < mEyeMarkers.size())
        mEyeMarkers[static_cast<size_t>(track)].mChain = &chain;
    chain.mActive = true;
}

// Slips a new piece in just ahead of the tail. As a copy of the tail it takes over its position
// and front link, and the tail drops back 9 points. In the list it lands after the tail, so only
// the links tell the true order.
void CGame::FeedChain(int32_t track)
{
    if (track < 0 || static_cast<size_t>(track) >= mChains.size())
        return;
    Chain& chain = mChains[static_cast<size_t>(track)];
    if (chain.mPieceList.empty())
        return;
    const PiecePos tail = chain.mTail;
    Piece fed = *tail;
    fed.mColor = static_cast<uint32_t>(RandomLevelColor());
    fed.mArmed = false;
    fed.mHasBack = true;
    fed.mMatchedBack = true;
    const PiecePos made = chain.mPieceList.insert(std::next(tail), fed);
    tail->mTrackPos -= kPieceStep;
    made->mBack = tail;
    if (made->mHasFront)
        made->mFront->mBack = made;
    tail->mFront = made;
}

// Copies the pieces of the segment ahead, apart from its tail, onto the head of chain, then
// empties that segment.
void CGame::MergeSegments(Chain* chain)
{
    Chain* ahead = chain->mPrev;
    if (ahead == nullptr || ahead->mPieceList.empty() || !ahead->mTail->mHasFront)
        return;
    if (mFenixTarget == ahead)
        mFenixTarget = chain;
    if (static_cast<size_t>(chain->mTrack) < mEyeMarkers.size()) {
        EyeMarker& eye = mEyeMarkers[static_cast<size_t>(chain->mTrack)];
        if (eye.mChain == ahead)
            eye.mChain = chain;
    }
    const size_t most = ahead->mPieceList.size() - 1;
    PiecePos from = ahead->mTail->mFront;
    for (size_t i = 1; i <= most; ++i) {
        const bool more = from->mHasFront;
        const PiecePos next = from->mFront;
        // The copy still carries links into the old list. The back link is replaced at once, the
        // front link in the next round or put out of use by clearing mHasFront after the loop. All
        // this must precede the clear below, which invalidates the old iterators.
        chain->mPieceList.push_back(*from);
        const PiecePos copy = std::prev(chain->mPieceList.end());
        const PiecePos head = chain->mHead;
        copy->mHasBack = true;
        copy->mBack = head;
        head->mHasFront = true;
        if (i > 1)
            head->mPushed = true;
        head->mFront = copy;
        chain->mHead = copy;
        copy->mMatchedBack = true;
        if (!more)
            break;
        from = next;
    }
    // The new head leads: it has nothing ahead in this list.
    chain->mHead->mHasFront = false;
    chain->mHead->mPushed = false;
    PlaySound(SOUND_BLACK_KAPUT);
    ahead->mPieceList.clear();
    ahead->mActive = false;
    ahead->mStarted = false;
    chain->mPrev = ahead->mPrev;
    // The segment further ahead now has the absorbing chain behind it.
    if (chain->mPrev != nullptr)
        chain->mPrev->mNext = chain;
    ahead->mPrev = nullptr;
    ahead->mNext = nullptr;
}

} // namespace Kolvi
