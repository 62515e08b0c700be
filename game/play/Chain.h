#pragma once

#include "game/play/Vorn.h"

#include <cstdint>
#include <vector>

namespace Kolvi {

class ByteReader;
class ByteWriter;
class CGame;
struct TrackData;

// Puts a runner (a fenix runner, the run-out runner) 4 points before the
// track's end with its backward speed; its other fields stay.
void PlaceRunner(Piece& runner, const TrackData& track, int32_t index, float speed);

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

    // One tick of the segment on the running game.
    void Update(CGame& game);
    // Passes the piece's speed on to the pieces in contact ahead (push) or
    // behind (pull).
    void PropagatePush(PiecePos piece);
    void PropagatePull(PiecePos piece);
    // The last piece of the run of the piece's colour ahead or behind, the
    // run's pieces added to count. The tail never belongs to a run.
    PiecePos CountSameColorFront(PiecePos piece, int32_t& count);
    PiecePos CountSameColorBack(PiecePos piece, int32_t& count);

    // The saved-game record: 24 bytes, then the pieces from the tail along
    // the front links.
    int32_t SavedSize() const;
    void Write(ByteWriter& out) const;
    // Rebuilds the segment from a checked record of size bytes; ids name
    // slots of chains (id - 1).
    void Read(ByteReader& in, uint32_t size, std::vector<Chain>& chains);

    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    Chain(Chain&&) = delete;
    Chain& operator=(Chain&&) = delete;

private:
    // The run-out runner placed, the gem, the list emptied; true when the
    // segment was emptied (adventure leaves the track's sequence too).
    void Destroy(CGame& game, bool leaveSequence);
    void LeaveSequence(CGame& game);
    void StepPieces(CGame& game, bool& openGap);
    void Collide(CGame& game, PiecePos piece);
    void FinishInsert(CGame& game, PiecePos piece);
    void DriveTail(CGame& game, bool openGap);
    void MoveAll(CGame& game, bool& rolledBack);
};

} // namespace Kolvi
