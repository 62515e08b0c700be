/*
 * Gives the saved-game tests byte-level access to a payload and a session in a known state. Blocks
 * are found through the sizes in the header words, so each block offset builds on the one before
 * it. The fixture starts a session under a chosen profile name, and the chain helpers then
 * overwrite the slots of its game.
 */
#pragma once

#include "game/foundation/GameIds.h"
#include "game/foundation/LevelData.h"
#include "game/foundation/Profiles.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace KolviTest {

// Little-endian words and bytes of a saved game's payload.
inline int32_t WordAt(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    // Goes from the highest byte down; at() throws if the word runs past the end.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
    return static_cast<int32_t>(v);
}

inline void PutWord(std::string& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + static_cast<size_t>(i)) = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

inline size_t HeaderWordAt(int word) { return 4u * static_cast<size_t>(word); }
// Skips the 128 header bytes, the 274-byte block and the block whose size is in header word 1, at
// byte 4.
inline size_t GunBlockAt(const std::string& payload) { return 128u + 274u + static_cast<size_t>(WordAt(payload, 4)); }
inline size_t FieldBlockAt(const std::string& payload)
{
    return GunBlockAt(payload) + static_cast<size_t>(WordAt(payload, 8));
}

// The session's fixture level of the mode started with a profile named name.
inline void StartFixture(Kolvi::PlaySession& session, int mode, uint32_t seed,
    const Kolvi::SessionProfile& profile = Kolvi::SessionProfile(), const char* name = "Tester")
{
    std::string error;
    // A failed start returns from this helper only, so the calling test runs on.
    ASSERT_TRUE(session.Start(Kolvi::MakeFixtureLevel(mode), mode, seed, profile, error)) << error;
    // Clearing first and copying one byte less than the field keeps the name terminated.
    std::memset(Kolvi::gCurrentProfile->mName, 0, sizeof(Kolvi::gCurrentProfile->mName));
    std::strncpy(Kolvi::gCurrentProfile->mName, name, sizeof(Kolvi::gCurrentProfile->mName) - 1);
}

// Slot slot holds count linked pieces on the track, tail first.
inline void FillChain(Kolvi::CGame& game, size_t slot, int count, int32_t track = 0)
{
    using namespace Kolvi;
    Chain& chain = game.mChains.at(slot);
    chain.mPieceList.clear();
    chain.mTrack = track;
    chain.mActive = count > 0;
    for (int i = 0; i < count; ++i) {
        Piece& p = chain.mPieceList.emplace_back();
        p.mTrack = track;
        p.mTrackData = &gLevelData.mTracks.at(static_cast<size_t>(track));
        p.mTrackPos = static_cast<float>(9 * i);
        p.mColor = static_cast<uint32_t>(i % 4);
        p.mState = PIECE_PLACED;
    }
    // Linking needs a second pass, since a piece's front neighbour does not exist yet while the
    // piece is being added.
    for (PiecePos p = chain.mPieceList.begin(); p != chain.mPieceList.end(); ++p) {
        p->mHasBack = p != chain.mPieceList.begin();
        if (p->mHasBack)
            p->mBack = std::prev(p);
        p->mHasFront = std::next(p) != chain.mPieceList.end();
        if (p->mHasFront)
            p->mFront = std::next(p);
    }
    chain.mTail = chain.mPieceList.begin();
    // With no pieces, tail and head both equal end().
    chain.mHead = count > 0 ? std::prev(chain.mPieceList.end()) : chain.mPieceList.end();
}

inline void EmptyChains(Kolvi::CGame& game)
{
    for (size_t slot = 0; slot < game.mChains.size(); ++slot)
        FillChain(game, slot, 0);
}

} // namespace KolviTest
