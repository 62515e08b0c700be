#pragma once

#include "game/play/Vorn.h"

#include <cstdint>
#include <vector>

namespace Kolvi {

// One chain segment on a track. Its pieces hold their neighbours as positions
// in mPieceList, and eye markers, the game screen and the fenix hold pointers
// to the segment: a chain is never copied or moved once pieces are linked
// (the game screen makes its vector of chains once per level, at its final
// size).
struct Chain {
    int32_t mTrack = 0;
    bool mReinforcementPending = false; // adventure: a follow-up chain is to come
    bool mActive = false;
    PieceList mPieceList; // rearmost (front of the list) to frontmost
    PiecePos mTail {}; // the rearmost piece, which drives the segment
    PiecePos mHead {}; // the frontmost piece
    bool mStarted = false;
    bool mArrivalSounded = false;
    int32_t mReactions = 0;
    Chain* mPrev = nullptr; // the segment ahead on the same track
    Chain* mNext = nullptr; // the segment behind
    int32_t mId = 0; // slot index + 1

    Chain() = default;
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    Chain(Chain&&) = delete;
    Chain& operator=(Chain&&) = delete;
};

} // namespace Kolvi
