/*
 * Decides whether saved bytes fit a freshly started game, without changing that game. Check reads
 * the header, compares the sizes it states with the bytes given, and then walks the globals,
 * flock, gun and field blocks, each through its own reader. Sizes come before contents because the
 * content loops take their counts from them. Records are decoded into temporaries and dropped
 * after their range tests. The level's tracks and marked stretches must already be in the globals,
 * since saved indices are tested against them. One failed test makes the whole answer false.
 */
#include "game/play/SavedGameCheck.h"

#include "game/foundation/ByteStream.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/play/FlyingVorns.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/play/SavedGameRecords.h"

#include <cmath>
#include <cstring>

namespace Kolvi {

namespace {

    // Generous bounds: every float finite, speeds well inside int range.
    // Positions may reach the unsigned pixel range (a rack laid out without
    // poles puts its slots at 2^31); the game truncates them with care.
    constexpr float kPositionBound = 4294967296.0f;
    constexpr float kSpeedBound = 1000.0f;
    constexpr float kValueBound = 1.0e9f;
    constexpr uint32_t kMaxBlockSize = 16u << 20;
    constexpr int32_t kMaxGunPieces = 64;
    constexpr int32_t kMaxListEntries = 1000;
    constexpr int32_t kMaxGridRows = 40;
    constexpr int32_t kMaxFlyers = 10000;
    constexpr int32_t kMaxRocketCount = 10000;
    constexpr int32_t kMaxCel = 64;

    // The bound itself passes; NaN and infinities fail for any bound.
    bool Within(float value, float bound) { return std::isfinite(value) && std::fabs(value) <= bound; }

    // The 64-bit parameters let unsigned 32-bit values in unchanged: 4294967295 stays large and
    // fails an upper limit instead of turning into -1.
    bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

    // A negative duration fails too, as no remaining time can then be both at least 0 and at most
    // the duration.
    bool TimerOk(const TickTimer& timer) { return 0 <= timer.mRemaining && timer.mRemaining <= timer.mDuration; }

    // A fixed text field that ends within its bytes.
    bool TextOk(const uint8_t* bytes, size_t size) { return std::memchr(bytes, 0, size) != nullptr; }

    // What a piece is used for; PieceOk picks the highest colour and the track range by it.
    enum PieceRole { ROLE_CHAIN, ROLE_FENIX, ROLE_GRID, ROLE_GUN, ROLE_SHOT, ROLE_AIM };

    // Tests one save against one game. It keeps a reference to that game and copies the track and
    // chain counts when it is built, so it is meant to live for a single check while the level
    // stays the same.
    class Checker {
    public:
        explicit Checker(const CGame& fresh)
            : mFresh(fresh)
            , mTracks(static_cast<int32_t>(gLevelData.mTracks.size()))
            , mSlots(static_cast<int32_t>(fresh.mChains.size()))
        {
        }

        bool Check(const uint8_t* data, size_t size);

    private:
        // Chain ids are slot + 1, as ChainOk demands, and 0 names no chain. With three slots the
        // ids 0 to 3 pass.
        bool IdOk(int32_t id) const { return InRange(id, 0, mSlots); }

        // Tests the fields of one decoded piece, whatever block it came from. The track is tested
        // before the stretch, because the stretch is looked up in the list of that track.
        bool PieceOk(const Piece& p, PieceRole role) const
        {
            if (!InRange(p.mKind, 0, kPieceKindCount - 1) || !InRange(p.mState, PIECE_NONE, PIECE_GONE)
                || !InRange(p.mMood, 0, 6) || !InRange(p.mKindFrameDelay, 1, 1000000))
                return false;
            for (int c : { p.mTint.mRed, p.mTint.mGreen, p.mTint.mBlue, p.mTint.mAlpha }) {
                if (!InRange(c, 0, 255))
                    return false;
            }
            for (float f : { p.mX, p.mY, p.mTrackPos, p.mWidth, p.mHeight, p.mAngle, p.mShiftTotal, p.mShiftLeft,
                     p.mTargetWidth, p.mTargetHeight }) {
                if (!Within(f, kPositionBound))
                    return false;
            }
            for (float f : { p.mSpeed, p.mVelX, p.mVelY, p.mBounceVelX, p.mResizeStep }) {
                if (!Within(f, kSpeedBound))
                    return false;
            }
            // The limit depends on the use: 7 in the grid and for plain gun pieces, up to
            // kMaxRocketCount for bomb and rocket shots, whose mColor can hold a count, and
            // FINAL_COLOR for the rest.
            uint32_t maxColour = FINAL_COLOR;
            if (role == ROLE_GRID || (role == ROLE_GUN && p.mKind == KIND_PLAIN))
                maxColour = 7;
            else if (role == ROLE_SHOT
                && (p.mKind == KIND_BOMB || p.mKind == KIND_ROCKET || p.mKind == KIND_ROCKET_BOMB))
                maxColour = kMaxRocketCount;
            if (p.mColor > maxColour)
                return false;
            // Chain pieces and runners index their track; the others keep a
            // small number there (a row type in the grid).
            const bool onTrack = role == ROLE_CHAIN || role == ROLE_FENIX;
            // With one track, a chain piece must have track 0, while a grid piece may have 0 to 2.
            // With no tracks the chain range is 0 to -1, so every chain piece fails.
            const int32_t tracks = onTrack ? mTracks : std::max(mTracks, 3);
            if (!InRange(p.mTrack, 0, tracks - 1))
                return false;
            // -1 means no marked stretch and needs no lookup.
            if (p.mStretch == -1)
                return true;
            const size_t track = static_cast<size_t>(p.mTrack);
            // The track is compared with the outer size before it is used as an index. A track
            // with two marked stretches allows 0 and 1.
            return track < gMarkedStretches.size() && p.mStretch >= 0
                && static_cast<size_t>(p.mStretch) < gMarkedStretches[track].size();
        }

        // Reads one piece in the saved form and tests it. IsGood comes first, so a piece cut short
        // by the end of the block is rejected whatever its fields hold.
        bool SavedPieceOk(ByteReader& in, PieceRole role) const
        {
            Piece piece;
            ReadSavedPiece(in, piece);
            return in.IsGood() && PieceOk(piece, role);
        }

        bool GlobalsOk(ByteReader& in) const;
        bool FlockOk(ByteReader& in, uint32_t size) const;
        bool GunOk(ByteReader& in, uint32_t size) const;
        bool FieldSizesOk(const SaveHeader& header, uint32_t size) const;
        bool FieldFixedOk(ByteReader& in) const;
        bool ChainOk(ByteReader& in, int32_t slot, uint32_t size) const;
        bool FieldOk(ByteReader& in, const SaveHeader& header) const;

        const CGame& mFresh;
        int32_t mTracks;
        int32_t mSlots;
    };

    // Tests the block of play globals. The reads follow the order of the block, so a field added
    // to or taken from the block has to change here at the same place.
    bool Checker::GlobalsOk(ByteReader& in) const
    {
        Piece aim;
        ReadPieceImage(in, aim);
        int32_t words[23] = {};
        for (int32_t& word : words)
            in.I32(word);
        // words: 0 left, 1 right, 2-3 zero, 4-11 stats, 12 zero, 13 ninja y,
        // 14 next slot, 15-16 zero, 17 next track, 18 hit count, 19 bonus
        // ticks, 20 pending colour bomb, 21 coin frame, 22 coin spot.
        uint8_t decor = 0;
        in.U8(decor);
        int32_t popupX = 0;
        int32_t popupY = 0;
        int32_t greyAlpha = 0;
        uint8_t greyFading = 0;
        in.I32(popupX);
        in.I32(popupY);
        in.I32(greyAlpha);
        in.U8(greyFading);
        // The coin spot is an index into the events of the current variant: with four events it
        // may be -1 to 3.
        const int64_t events = static_cast<int64_t>(CGame::CurrentVariant().mEvents.size());
        // With no tracks the next track can only be 0, which the std::max keeps as a valid range.
        return in.IsGood() && PieceOk(aim, ROLE_AIM) && Within(static_cast<float>(words[0]), kPositionBound)
            && Within(static_cast<float>(words[1]), kPositionBound) && InRange(words[14], 0, kChainSlotWords - 1)
            && InRange(words[17], 0, std::max(mTracks, 1) - 1) && InRange(words[18], 0, 60)
            && InRange(words[20], -1, 7) && InRange(words[21], 0, 1000000) && InRange(words[22], -1, events - 1)
            && (decor == 0 || decor == 1 || decor == 3 || decor == 255);
    }

    // Tests the flyers: a header with the spawn state, then as many records as the size leaves
    // room for. An empty block passes and stands for no flock.
    bool Checker::FlockOk(ByteReader& in, uint32_t size) const
    {
        if (size == 0)
            return true;
        // The comparison with the header size comes first because the subtraction is unsigned: a
        // smaller size would wrap to a huge number. What remains must be whole records, kMaxFlyers
        // at most.
        if (size < static_cast<uint32_t>(kFlyerBlockHeader) || (size - kFlyerBlockHeader) % kFlyerRecordSize != 0
            || (size - kFlyerBlockHeader) / kFlyerRecordSize > static_cast<uint32_t>(kMaxFlyers))
            return false;
        float spawnX = 0;
        float spawnY = 0;
        int32_t colour = 0;
        int32_t slots = 0;
        in.F32(spawnX);
        in.F32(spawnY);
        in.I32(colour);
        in.I32(slots);
        if (!in.IsGood() || !Within(spawnX, kPositionBound) || !Within(spawnY, kPositionBound)
            || !InRange(colour, 0, 7) || !InRange(slots, 0, kMaxFlyers))
            return false;
        // The number of records comes from the block size, not from the slots field read above.
        for (uint32_t n = (size - kFlyerBlockHeader) / kFlyerRecordSize; n > 0; --n) {
            Flyer f;
            ReadFlyerRecord(in, f);
            if (!in.IsGood() || !Within(f.mX, kPositionBound) || !Within(f.mY, kPositionBound)
                || !Within(f.mVelX, kSpeedBound) || !Within(f.mVelY, kSpeedBound) || !Within(f.mClimb, kSpeedBound)
                || !InRange(f.mState, 0, 4) || !InRange(f.mFrame, 0, 1000000) || !InRange(f.mFramePeriod, 1, 1000000)
                || !InRange(f.mColour, 0, 7) || f.mSizeClass > 3)
                return false;
        }
        return true;
    }

    // Tests the gun block: a fixed part, then the images of its pieces. The skipped bytes keep the
    // reader in step with the fields that follow them.
    bool Checker::GunOk(ByteReader& in, uint32_t size) const
    {
        TickTimer cooldown;
        ReadTimer(in, cooldown);
        int32_t place[6] = {};
        for (int32_t& v : place)
            in.I32(v);
        uint32_t selected = 0;
        uint32_t count = 0;
        uint32_t target = 0;
        uint32_t period = 0;
        int32_t dragMode = 0;
        float angle = 0;
        in.U32(selected);
        in.Skip(4);
        in.U32(count);
        in.U32(target);
        in.F32(angle);
        in.I32(dragMode);
        in.Skip(4);
        in.U32(period);
        in.Skip(5);
        // The count is limited to 64 before it enters the size formula, and the formula must give
        // the block size exactly. The selected and target pieces are indices: with three pieces
        // they may be 0 to 2, and a gun without pieces fails.
        if (!in.IsGood() || !TimerOk(cooldown) || !InRange(count, 1, kMaxGunPieces)
            || size != static_cast<uint32_t>(kGunBlockFixedSize) + kPieceImageSize * count || selected >= count
            || target >= count || !Within(angle, kSpeedBound) || !InRange(dragMode, 0, 3)
            || !InRange(period, 1, 1000000))
            return false;
        for (int32_t v : place) {
            if (!Within(static_cast<float>(v), kPositionBound))
                return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            Piece piece;
            ReadPieceImage(in, piece);
            if (!in.IsGood() || !PieceOk(piece, ROLE_GUN))
                return false;
        }
        return true;
    }

    // Adds up the parts of the field block from the header words and demands the exact block size.
    // FieldOk divides these words by record sizes and loops over the results, so this must pass
    // before it runs.
    bool Checker::FieldSizesOk(const SaveHeader& header, uint32_t size) const
    {
        const int32_t* w = header.mWords;
        // The sum has 64 bits so that many large chain sizes cannot wrap round to a matching
        // total.
        uint64_t sum = kFieldFixedSize + kLastSegmentBytes;
        for (int32_t slot = 0; slot < mSlots; ++slot) {
            const int32_t chain = w[SAVE_CHAIN0 + slot];
            // A chain is its header plus whole pieces, possibly none.
            if (chain < kSavedChainHeaderSize || (chain - kSavedChainHeaderSize) % kSavedPieceSize != 0)
                return false;
            sum += static_cast<uint32_t>(chain);
        }
        // Arcade mode has one eye marker for the danger line, the chain modes one per track: a
        // level with two tracks needs exactly two records.
        const int32_t markers = mFresh.mMode == MODE_ARCADE ? 1 : mTracks;
        if (w[SAVE_EYES] != kEyeRecordSize * markers)
            return false;
        // Each of these words is a length in bytes: a whole number of entries, up to
        // kMaxListEntries of them. For the 4-byte colours that allows lengths up to 4000.
        for (const auto& [word, record] : { std::pair { SAVE_GEMS, kGemRecordSize },
                 std::pair { SAVE_SHOTS, kSavedPieceSize }, std::pair { SAVE_COLORS_PRESENT, 4 },
                 std::pair { SAVE_PREFERRED_COLORS, 4 } }) {
            if (!InRange(w[word], 0, static_cast<int64_t>(record) * kMaxListEntries) || w[word] % record != 0)
                return false;
        }
        const int32_t rows = w[SAVE_GRID_ROWS];
        // A grid row must be as wide as the fresh game's field: a last column of 9 asks for 10
        // cells. Outside arcade mode the only row count allowed is 0, and then the cell word is
        // not compared.
        const int32_t columns = mFresh.mMode == MODE_ARCADE ? mFresh.mGridLastColumn + 1 : 0;
        if (!InRange(rows, 0, mFresh.mMode == MODE_ARCADE ? kMaxGridRows : 0)
            || (rows > 0 && w[SAVE_GRID_CELLS] != columns))
            return false;
        // There is at most one fenix runner, and it needs a track to run on.
        if (w[SAVE_FENIX] != 0 && (w[SAVE_FENIX] != kSavedPieceSize || mTracks == 0))
            return false;
        sum += static_cast<uint32_t>(w[SAVE_EYES]) + static_cast<uint32_t>(w[SAVE_GEMS])
            + static_cast<uint32_t>(w[SAVE_SHOTS]) + static_cast<uint32_t>(w[SAVE_COLORS_PRESENT])
            + static_cast<uint32_t>(w[SAVE_PREFERRED_COLORS]);
        if (rows > 0)
            sum += static_cast<uint64_t>(kSavedPieceSize) * static_cast<uint32_t>(rows) * static_cast<uint32_t>(columns);
        // The extra 4 bytes are the id of the target chain, which FieldOk reads after the piece.
        if (w[SAVE_FENIX] != 0)
            sum += kSavedPieceSize + 4;
        return sum == size;
    }

    // Tests the part of the field block whose size does not vary. Reads and skips together must
    // cover it exactly, because ChainOk continues at the position where this stops.
    bool Checker::FieldFixedOk(ByteReader& in) const
    {
        uint8_t title[16] = {};
        in.Bytes(title, sizeof(title));
        int32_t mode = 0;
        in.I32(mode);
        for (int i = 0; i < 11; ++i) {
            TickTimer timer;
            ReadTimer(in, timer);
            if (!TimerOk(timer))
                return false;
        }
        in.Skip(144);
        int32_t lastColumn = 0;
        int32_t maxRows = 0;
        in.I32(lastColumn);
        in.Skip(4);
        in.I32(maxRows);
        in.Skip(4 + 16 + 8);
        int32_t fenixCount = 0;
        in.I32(fenixCount);
        in.Skip(12);
        float values[4] = {};
        for (float& value : values)
            in.F32(value);
        in.Skip(4);
        uint8_t texts[16] = {};
        in.Bytes(texts, sizeof(texts));
        in.Skip(5);
        int32_t nearest = 0;
        in.I32(nearest);
        // The second text buffer holds two fields of 8 bytes, and each needs a zero byte of its
        // own: a field filled with eight other bytes fails even if the next one ends properly.
        if (!in.IsGood() || !TextOk(title, 16) || !TextOk(texts, 8) || !TextOk(texts + 8, 8))
            return false;
        for (float value : values) {
            if (!Within(value, kValueBound))
                return false;
        }
        // The mode must match both the global and the fresh game, and the grid limits those of the
        // fresh game, since the saved contents are measured against that layout.
        return mode == gGameMode && mode == mFresh.mMode && lastColumn == mFresh.mGridLastColumn
            && maxRows == mFresh.mGridMaxRows && InRange(fenixCount, 0, 1000000) && IdOk(nearest);
    }

    // Tests one chain: its links to other chains and then its pieces. The slot fixes the id, so
    // chains must be stored in slot order, and a chain may not name itself as neighbour.
    bool Checker::ChainOk(ByteReader& in, int32_t slot, uint32_t size) const
    {
        int32_t track = 0;
        int32_t id = 0;
        int32_t prev = 0;
        int32_t next = 0;
        in.I32(track);
        in.Skip(8);
        in.I32(id);
        in.I32(prev);
        in.I32(next);
        if (!in.IsGood() || !InRange(track, 0, mTracks - 1) || id != slot + 1 || !IdOk(prev) || !IdOk(next)
            || prev == id || next == id)
            return false;
        // FieldSizesOk has already shown that the size covers the header and divides evenly, so
        // nothing is lost here.
        const uint32_t count = (size - kSavedChainHeaderSize) / kSavedPieceSize;
        for (uint32_t i = 0; i < count; ++i) {
            Piece piece;
            ReadSavedPiece(in, piece);
            // Pieces are stored from the back to the front, and their flags must say so. Of three
            // pieces the first has only a front neighbour, the second both, the third only a back
            // one; a single piece has neither.
            if (!in.IsGood() || !PieceOk(piece, ROLE_CHAIN) || piece.mHasFront != (i + 1 < count)
                || piece.mHasBack != (i > 0))
                return false;
        }
        return true;
    }

    // Walks the field block in its stored order: fixed part, chains, slot ids, eyes, gems, shots,
    // grid, colours, fenix. Each loop starts where the one before it ended, so the steps cannot be
    // swapped.
    bool Checker::FieldOk(ByteReader& in, const SaveHeader& header) const
    {
        if (!FieldFixedOk(in))
            return false;
        for (int32_t slot = 0; slot < mSlots; ++slot) {
            if (!ChainOk(in, slot, static_cast<uint32_t>(header.mWords[SAVE_CHAIN0 + slot])))
                return false;
        }
        for (int i = 0; i < kChainSlotWords; ++i) {
            int32_t id = 0;
            in.I32(id);
            if (!IdOk(id))
                return false;
        }
        for (int32_t i = header.mWords[SAVE_EYES] / kEyeRecordSize; i > 0; --i) {
            EyeMarker m;
            ReadEyeRecord(in, m);
            // The same field is a segment count in arcade mode and a track index in the chain
            // modes, hence the two ranges.
            const bool placeOk = mFresh.mMode == MODE_ARCADE ? InRange(m.mTrackOrSegments, 0, 1000)
                                                             : InRange(m.mTrackOrSegments, 0, mTracks - 1);
            if (!in.IsGood() || !InRange(m.mState, EYE_CLOSED, EYE_CLOSING) || !placeOk
                || !InRange(m.mEye1Frame, -kMaxCel, kMaxCel) || !InRange(m.mEye2Frame, -kMaxCel, kMaxCel)
                || !InRange(m.mDangerLevel, 0, kMaxCel) || !InRange(m.mMouthLevel, -1, kMaxCel)
                || !InRange(m.mEyePeriod, 1, 1000) || !InRange(m.mAlpha, 0, 255) || !IdOk(m.mChainId))
                return false;
            for (float f : { m.mPupil1X, m.mPupil1Y, m.mPupil2X, m.mPupil2Y, m.mOpenedAt }) {
                if (!Within(f, kPositionBound))
                    return false;
            }
        }
        for (int32_t i = header.mWords[SAVE_GEMS] / kGemRecordSize; i > 0; --i) {
            FallingGem gem;
            ReadGemRecord(in, gem);
            if (!in.IsGood() || !Within(gem.mX, kPositionBound) || !Within(gem.mY, kPositionBound)
                || !InRange(gem.mKind, 0, 3))
                return false;
            for (float f : { gem.mVelX, gem.mVelY, gem.mDrag, gem.mGravity }) {
                if (!Within(f, kSpeedBound))
                    return false;
            }
        }
        for (int32_t i = header.mWords[SAVE_SHOTS] / kSavedPieceSize; i > 0; --i) {
            if (!SavedPieceOk(in, ROLE_SHOT))
                return false;
        }
        if (header.mWords[SAVE_GRID_ROWS] > 0) {
            // The cell count is tied to the fresh game's columns and the rows to 40, so the
            // product has known limits.
            for (int32_t i = header.mWords[SAVE_GRID_ROWS] * header.mWords[SAVE_GRID_CELLS]; i > 0; --i) {
                if (!SavedPieceOk(in, ROLE_GRID))
                    return false;
            }
        }
        // The two colour lists lie next to each other and share one range, so they are read as one
        // run: 12 and 8 bytes make five colours.
        for (int32_t i = (header.mWords[SAVE_COLORS_PRESENT] + header.mWords[SAVE_PREFERRED_COLORS]) / 4; i > 0; --i) {
            int32_t colour = 0;
            in.I32(colour);
            if (!InRange(colour, 0, FINAL_COLOR))
                return false;
        }
        if (header.mWords[SAVE_FENIX] != 0) {
            if (!SavedPieceOk(in, ROLE_FENIX))
                return false;
            int32_t target = 0;
            in.I32(target);
            if (!IdOk(target))
                return false;
        }
        // A short read in the loops that look only at the value is caught here, and so are bytes
        // left over at the end.
        return in.IsGood() && in.Remaining() == 0;
    }

    // Takes the save apart and tests its blocks in order. The first test ensures that the header
    // and the globals block can be read at all.
    bool Checker::Check(const uint8_t* data, size_t size)
    {
        if (data == nullptr || size < static_cast<size_t>(kSaveHeaderSize + kGlobalsBlockSize))
            return false;
        SaveHeader header;
        ByteReader words(data, kSaveHeaderSize);
        for (int32_t& word : header.mWords)
            words.I32(word);
        const uint32_t flock = static_cast<uint32_t>(header.mWords[SAVE_FLOCK]);
        const uint32_t gun = static_cast<uint32_t>(header.mWords[SAVE_GUN]);
        const uint32_t field = static_cast<uint32_t>(header.mWords[SAVE_FIELD]);
        // Negative sizes become huge in the unsigned conversion, so the upper limit of 16 MiB
        // rejects them as well.
        if (header.mWords[SAVE_GLOBALS] != kGlobalsBlockSize || flock > kMaxBlockSize || gun > kMaxBlockSize
            || field > kMaxBlockSize)
            return false;
        // Added in 64 bits, then rounded up to whole words with 4 bytes more for the check word:
        // 1001 bytes of blocks need a save of at least 1008.
        const uint64_t blocks = static_cast<uint64_t>(kSaveHeaderSize) + kGlobalsBlockSize + flock + gun + field;
        // The blocks, padded to whole words, and the check word.
        if (size < (blocks + 3) / 4 * 4 + 4 || !FieldSizesOk(header, field))
            return false;

        // Each reader gets just the bytes of its own block, so a block that is too short shows up
        // as a failed read and does not run on into the next one.
        size_t at = kSaveHeaderSize;
        ByteReader globals(data + at, kGlobalsBlockSize);
        at += kGlobalsBlockSize;
        ByteReader flockIn(data + at, flock);
        at += flock;
        ByteReader gunIn(data + at, gun);
        at += gun;
        ByteReader fieldIn(data + at, field);
        return GlobalsOk(globals) && FlockOk(flockIn, flock) && GunOk(gunIn, gun) && FieldOk(fieldIn, header);
    }

} // namespace

// The level of the save must be loaded and the fresh game built for it before this is called.
bool IsSavedGameReadable(const CGame& fresh, const uint8_t* data, size_t size)
{
    return Checker(fresh).Check(data, size);
}

} // namespace Kolvi
