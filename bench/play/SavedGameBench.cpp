// Saving and continuing: the saved game of a busy action level (three
// tracks of 150 pieces, four shots) and of an arcade level with a full grid,
// built as bytes and read back with every check. Saving runs on the quit
// dialog and must not stall a frame: each should stay well under 1 ms.
#include "game/foundation/GameIds.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

Kolvi::LevelData ThreeTrackAction()
{
    Kolvi::LevelData level = Kolvi::MakeFixtureLevel(Kolvi::MODE_ACTION);
    level.mTracks.assign(3, level.mTracks[0]);
    // Every variant has to name the three tracks, whichever one the session picks.
    for (Kolvi::LevelVariant& v : level.mVariants)
        v.mTrackCount = 3;
    return level;
}

// Each slot holds count linked pieces on its own track.
void FillChains(Kolvi::CGame& game, int count)
{
    using namespace Kolvi;
    // The slot number doubles as track number, so gLevelData needs at least as many tracks as the
    // game has chains. Pieces that were in a chain before are dropped.
    for (size_t slot = 0; slot < game.mChains.size(); ++slot) {
        Chain& chain = game.mChains[slot];
        chain.mPieceList.clear();
        chain.mTrack = static_cast<int32_t>(slot);
        for (int i = 0; i < count; ++i) {
            Piece& p = chain.mPieceList.emplace_back();
            p.mTrack = chain.mTrack;
            // Points into the global level, which must therefore stay in place as long as the
            // pieces do.
            p.mTrackData = &gLevelData.mTracks[slot];
            p.mTrackPos = static_cast<float>(i);
            p.mColor = static_cast<uint32_t>(i % 4);
            p.mState = PIECE_PLACED;
        }
        // Linking waits until the whole list is there, because a piece's front neighbour is added
        // after it. Back means towards the start of the list and a lower track position: with 150
        // pieces, piece 0 has no back and piece 149 no front. A missing neighbour gets an empty
        // position and a false flag.
        for (PiecePos p = chain.mPieceList.begin(); p != chain.mPieceList.end(); ++p) {
            p->mHasBack = p != chain.mPieceList.begin();
            p->mBack = p->mHasBack ? std::prev(p) : PiecePos {};
            p->mHasFront = std::next(p) != chain.mPieceList.end();
            p->mFront = p->mHasFront ? std::next(p) : PiecePos {};
        }
        // The tail is the piece at position 0 and the head the one furthest along. Taking the last
        // piece needs a list that is not empty, so count must be at least 1.
        chain.mTail = chain.mPieceList.begin();
        chain.mHead = std::prev(chain.mPieceList.end());
    }
}

// Starts the session and then enlarges its game in place. On false the level did not start, and
// the callers leave without touching the game. Any mode but action takes the grid branch.
bool StartBusy(Kolvi::PlaySession& session, int mode)
{
    std::string error;
    if (mode == Kolvi::MODE_ACTION) {
        if (!session.Start(ThreeTrackAction(), mode, 1, error))
            return false;
        FillChains(*session.Game(), 150);
        session.Game()->mShots.resize(4);
    } else {
        if (!session.Start(Kolvi::MakeFixtureLevel(mode), mode, 1, error))
            return false;
        Kolvi::CGame& game = *session.Game();
        // mGridLastColumn is an index, hence the one added: a last column of 17 makes rows of 18
        // cells.
        game.mGrid.assign(static_cast<size_t>(game.mGridMaxRows),
            Kolvi::GridRow(static_cast<size_t>(game.mGridLastColumn) + 1));
    }
    return true;
}

void SaveGame(benchmark::State& state, int mode)
{
    Kolvi::PlaySession session;
    if (!StartBusy(session, mode)) {
        state.SkipWithError("the level does not start");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(session.Game()->SavePayload());
}

// The payload is made once, outside the timing, and read back into the session it came from, so
// every pass reads the same bytes. A refused payload ends the case with an error, so that a failed
// read is not reported as a fast one.
void LoadGame(benchmark::State& state, int mode)
{
    Kolvi::PlaySession session;
    if (!StartBusy(session, mode)) {
        state.SkipWithError("the level does not start");
        return;
    }
    const std::string payload = session.Game()->SavePayload();
    // Reports the size of the save next to its time, since the two grow together with the number
    // of pieces.
    state.counters["bytes"] = static_cast<double>(payload.size());
    for (auto _ : state) {
        if (!session.Game()->ReadSavePayload(reinterpret_cast<const uint8_t*>(payload.data()), payload.size())) {
            state.SkipWithError("the save was refused");
            return;
        }
    }
}

void SavedGameSaveBusyAction(benchmark::State& state) { SaveGame(state, Kolvi::MODE_ACTION); }
void SavedGameLoadBusyAction(benchmark::State& state) { LoadGame(state, Kolvi::MODE_ACTION); }
void SavedGameSaveFullGrid(benchmark::State& state) { SaveGame(state, Kolvi::MODE_ARCADE); }
void SavedGameLoadFullGrid(benchmark::State& state) { LoadGame(state, Kolvi::MODE_ARCADE); }

} // namespace

// In this unit the limit of 1 ms reads as 1,000.
BENCHMARK(SavedGameSaveBusyAction)->Unit(benchmark::kMicrosecond);
BENCHMARK(SavedGameLoadBusyAction)->Unit(benchmark::kMicrosecond);
BENCHMARK(SavedGameSaveFullGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(SavedGameLoadFullGrid)->Unit(benchmark::kMicrosecond);
