/*
 * Supplies the fixture and helpers from which the chain tests build their games. SetUp numbers the
 * sounds, lays one straight track and installs a small text table; a test may then lay other
 * tracks, takes a game with empty slots from Game, and fills slots with Segment. That order
 * matters, because Game sizes the eye markers from the current tracks and pieces keep the address
 * of their track's data. Much of the state is global, so TearDown resets it before the base
 * fixture finishes.
 */
#pragma once

#include "PlayTestSupport.h"

#include "game/foundation/EngineResource.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace KolviTest {

// A running chain-mode game on straight tracks along y = 300 + 100 x track
// (point i at x = 100 + 4i), 20 empty chain slots and one eye per track, every
// chain sound numbered.
class ChainTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        using namespace Kolvi;
        // A sound that a test wants to count must be listed here, because the number given below
        // is what tells it apart from the others.
        int32_t* sounds[] = { &SOUND_BLACK_KAPUT, &SOUND_CICI, &SOUND_NON_SL, &SOUND_SL1, &SOUND_SL2, &SOUND_SL3,
            &SOUND_SL4, &SOUND_SL0_0, &SOUND_SL0_1, &SOUND_SL0_2, &SOUND_RAINBOW, &SOUND_DBOMB_TR, &SOUND_INTER_0,
            &SOUND_INTER_1, &SOUND_INTER_2, &SOUND_FENIX, &SOUND_BOMB, &SOUND_NINJA, &SOUND_PAUSE_TR, &SOUND_SLOW_TR,
            &SOUND_BACK_TR, &SOUND_GUIDE_TR, &SOUND_UP_TR, &SOUND_RAINBOW_TR, &SOUND_BOMB_TR, &SOUND_ROCKET_TR,
            &SOUND_FENIX_TR, &SOUND_CBOMB_TR, &SOUND_ROCKETB_TR, &SOUND_NINJA_TR, &SOUND_TRIPLE_ROCK_TR,
            &SOUND_RECOLOR_FENIX_TR, &SOUND_RECOLOR_FENIX, &SOUND_WIN, &SOUND_WARNING, &SOUND_OPEN_MUND,
            &SOUND_CLOSE_MUND };
        int id = 301;
        for (int32_t* sound : sounds) {
            // Keeps the address of the handle, not its former value; TearDown uses it to set the
            // handle back to 0.
            mSaved.push_back(sound);
            *sound = id++;
        }
        gGameMode = MODE_ADVENTURE;
        Tracks(1, 300);
        // Texts are their keys in capitals.
        for (const char* key : { "try_again", "last_life", "lost_live", "game_over", "level_up", "congra",
                 "chain_game", "combo_game" }) {
            // The loop below stops before the terminating zero, so the text ends correctly only if
            // the entry starts out zeroed.
            TextEntry entry;
            std::strcpy(entry.mKey, key);
            for (size_t i = 0; key[i] != 0; ++i)
                entry.mText[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[i])));
            mTexts.mTexts.push_back(entry);
        }
        mApp.mEngineResource = &mTexts;
    }
    // The app must let go of the text table here, as the table is a member of this fixture and
    // dies with it.
    void TearDown() override
    {
        for (int32_t* sound : mSaved)
            *sound = 0;
        Kolvi::gLevelData = Kolvi::LevelData();
        Kolvi::gGameMode = 0;
        mApp.mEngineResource = nullptr;
        PlayTest::TearDown();
    }

    // count tracks of points points each; the variant's chain length 12.
    void Tracks(int count, int points)
    {
        using namespace Kolvi;
        // Replacing the level data destroys the tracks that existing pieces point to, so segments
        // have to be laid again after this call.
        gLevelData = LevelData();
        gTrackPointAngles.assign(static_cast<size_t>(count), std::vector<TrackPointAngle>(static_cast<size_t>(points)));
        for (int t = 0; t < count; ++t) {
            TrackData track;
            // Points lie 4 pixels apart, which is why 9 points between pieces make 36 pixels in
            // the tests.
            for (int i = 0; i < points; ++i)
                track.mPoints.push_back({ 100.0f + 4.0f * static_cast<float>(i), 300.0f + 100.0f * static_cast<float>(t) });
            // On 300 points the marks fall at 150 and 225.
            track.mFirstMark = static_cast<float>(points) * 0.5f;
            track.mSecondMark = static_cast<float>(points) * 0.75f;
            track.mSpeed = 0.5f;
            track.mIndex = t;
            gLevelData.mTracks.push_back(track);
        }
        // Every variant gets the same values, so it makes no difference which one the game picks.
        for (LevelVariant& v : gLevelData.mVariants) {
            v.mTrackCount = static_cast<uint32_t>(count);
            v.mChainLength = 12;
        }
    }

    Kolvi::CGame& Game(int slots = 20)
    {
        using namespace Kolvi;
        CGame& game = Playing(3);
        std::vector<Chain> made(static_cast<size_t>(slots));
        // The former chains go into the local vector and are destroyed on return, so references
        // from an earlier call must not be used afterwards.
        game.mChains.swap(made);
        for (size_t i = 0; i < game.mChains.size(); ++i)
            game.mChains[i].mId = static_cast<int32_t>(i) + 1;
        // There is one marker per track as laid at this moment; a larger track count set later
        // would leave some tracks without one.
        game.mEyeMarkers.assign(gLevelData.mTracks.size(), EyeMarker {});
        return game;
    }

    // A segment in slot on track from (position, colour) pairs listed from
    // the rearmost piece to the frontmost, linked, placed on the track,
    // standing and started.
    Kolvi::Chain& Segment(Kolvi::CGame& game, size_t slot, std::vector<std::pair<float, uint32_t>> pieces, int track = 0)
    {
        using namespace Kolvi;
        // The slot is reused in place: its pieces are replaced, but its links to other segments
        // and its reaction count stay as they were.
        Chain& chain = game.mChains[slot];
        chain.mPieceList.clear();
        const TrackData& data = gLevelData.mTracks[static_cast<size_t>(track)];
        for (const auto& [pos, colour] : pieces) {
            Piece piece;
            piece.mTrackPos = pos;
            piece.mColor = colour;
            piece.mState = PIECE_PLACED;
            piece.mTrackData = &data;
            // The position must be set first, since this step places the piece on the track from
            // it.
            data.StepPiece(piece);
            chain.mPieceList.push_back(piece);
            const PiecePos made = std::prev(chain.mPieceList.end());
            // Links are made on the copy inside the list, whose position stays valid as more
            // pieces are added. The first piece gets no back link and becomes the tail.
            if (made != chain.mPieceList.begin()) {
                const PiecePos back = std::prev(made);
                back->mFront = made;
                back->mHasFront = true;
                made->mBack = back;
                made->mHasBack = true;
            }
        }
        chain.mTail = chain.mPieceList.begin();
        // Needs at least one piece, as an empty list has no last element to step back to.
        chain.mHead = std::prev(chain.mPieceList.end());
        chain.mTrack = track;
        chain.mActive = true;
        chain.mStarted = true;
        // Keeps Update from launching a reinforcement into another slot while a test runs.
        chain.mReinforcementPending = false;
        return chain;
    }

    // Counts in list order, which runs from the tail forwards for chains built by Segment but not
    // after FeedChain, which appends its piece at the end.
    static Kolvi::PiecePos At(Kolvi::Chain& chain, size_t index)
    {
        return std::next(chain.mPieceList.begin(), static_cast<std::ptrdiff_t>(index));
    }
    // Colours of the live pieces from the tail forwards by the links.
    static std::vector<uint32_t> LinkedColours(Kolvi::Chain& chain)
    {
        std::vector<uint32_t> colours;
        // The front link is followed only when the piece says it has one, because otherwise its
        // position means nothing.
        for (Kolvi::PiecePos p = chain.mTail;; p = p->mFront) {
            colours.push_back(p->mColor);
            if (!p->mHasFront)
                break;
        }
        return colours;
    }
    // Counts since the list was last cleared, so a test with several rounds must clear it between
    // them.
    int Count(int sound) const { return static_cast<int>(std::count(mApp.mSounds.begin(), mApp.mSounds.end(), sound)); }

    std::vector<int32_t*> mSaved;
    Kolvi::CEngineResource mTexts { "" };
};

} // namespace KolviTest
