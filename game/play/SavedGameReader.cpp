/*
 * Restores a saved game over a level that has already been started. LoadGame matches the file to
 * the current profile and mode, CheckSaveFile tests the check word, and ReadSaveFile loads the
 * file again for ReadSavePayload. That refuses an unreadable payload before changing anything,
 * then reads header, globals, flock, gun and field through one ByteReader, so each block must
 * consume exactly its own bytes. Links between chains are stored as ids and become addresses in
 * mChains, which must not be resized afterwards.
 */
#include "game/foundation/ByteStream.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/FileLayer.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/Profiles.h"
#include "game/play/Game.h"
#include "game/play/GameFlyerSet.h"
#include "game/play/PlayGlobals.h"
#include "game/play/SavedGameCheck.h"
#include "game/play/SavedGameName.h"
#include "game/play/SavedGameRecords.h"

#include <cstring>

namespace Kolvi {

namespace {

    // Larger files are no saved game of ours and are not read into memory.
    constexpr int32_t kMaxSaveFileSize = 16 << 20;

    // The slot of a chain id; ids were checked against the slots.
    Chain* SlotOf(std::vector<Chain>& chains, int32_t id)
    {
        // Ids count from 1: id 1 is chains[0], while 0, a negative id or one past the last slot
        // gives null.
        return id > 0 && static_cast<size_t>(id) <= chains.size() ? &chains[static_cast<size_t>(id) - 1] : nullptr;
    }

    bool Flag(ByteReader& in)
    {
        uint8_t byte = 0;
        in.U8(byte);
        return byte != 0;
    }

    // The whole file with the magic, unless it is too large to be ours.
    bool LoadSaveFile(const char* path, FileBuffer& buffer)
    {
        if (!SetFileName(buffer, path))
            return false;
        // Opened first just for its size, so that a file over 16777216 bytes is turned away before
        // LoadFile runs.
        FILE* file = OpenFile(path, FILE_MODE_READ);
        if (file == nullptr)
            return false;
        const int32_t size = FileSize(file);
        CloseFile(file);
        return size > 0 && size <= kMaxSaveFileSize && LoadFile(buffer, true);
    }

} // namespace

// Fills this slot from size bytes: a fixed header, then one record per piece from tail to head.
// The other chains may still be unread, as only the addresses of their slots are taken.
void Chain::Read(ByteReader& in, uint32_t size, std::vector<Chain>& chains)
{
    in.I32(mTrack);
    mReinforcementPending = Flag(in);
    mActive = Flag(in);
    mStarted = Flag(in);
    mArrivalSounded = Flag(in);
    in.I32(mReactions);
    int32_t ids[3] = {};
    for (int32_t& id : ids)
        in.I32(id);
    mId = ids[0];
    mPrev = SlotOf(chains, ids[1]);
    mNext = SlotOf(chains, ids[2]);

    mPieceList.clear();
    const TrackData* track = mTrack >= 0 && static_cast<size_t>(mTrack) < gLevelData.mTracks.size()
        ? &gLevelData.mTracks[static_cast<size_t>(mTrack)]
        : nullptr;
    // The piece count follows from the size, which must be at least the header's, since the
    // unsigned subtraction would wrap.
    for (uint32_t n = (size - kSavedChainHeaderSize) / kSavedPieceSize; n > 0; --n) {
        // Taken before the insertion, after which the last position is the new piece itself.
        const PiecePos before = mPieceList.empty() ? mPieceList.end() : std::prev(mPieceList.end());
        const PiecePos piece = mPieceList.emplace(mPieceList.end());
        ReadSavedPiece(in, *piece);
        piece->mTrackData = track;
        // List positions are not in the file, so neighbours are joined again in file order. A
        // piece without the back flag stays in the list but is not joined to the one before it.
        if (piece->mHasBack && before != mPieceList.end()) {
            piece->mBack = before;
            before->mFront = piece;
        }
    }
    mTail = mPieceList.begin();
    mHead = mPieceList.empty() ? mPieceList.end() : std::prev(mPieceList.end());
}

// Reads the fixed part and takes the rest of size as piece images. The length of mPieces comes
// from size, not from mPieceCount, which is restored as a value of its own.
void Gun::Read(ByteReader& in, uint32_t size)
{
    ReadTimer(in, mCooldown);
    for (int32_t* v : { &mX, &mY, &mPivotX, &mPivotY, &mGripX, &mGripY })
        in.I32(*v);
    in.U32(mSelectedSlot);
    in.Skip(4);
    in.U32(mPieceCount);
    in.U32(mTargetSlot);
    in.F32(mAngle);
    in.I32(mDragMode);
    in.I32(mFireFrame);
    in.U32(mFramePeriod);
    in.I32(mDragOffset);
    mDropPending = Flag(in);
    mPieces.assign((size - kGunBlockFixedSize) / kPieceImageSize, Piece());
    for (Piece& piece : mPieces)
        ReadPieceImage(in, piece);
}

// The skipped bytes are not restored, but passing over them keeps the later fields in place.
void CGame::ReadGlobalsBlock(ByteReader& in)
{
    ReadPieceImage(in, gAimPiece);
    in.I32(gPlayLeft);
    in.I32(gPlayRight);
    in.Skip(8);
    for (int32_t* stat : { &gTotalScore, &gStatShots, &gStatCoins, &gStatGems, &gStatBestCombo, &gStatChainRecord,
             &gStatLostShots, &gStatLongestRun })
        in.I32(*stat);
    in.Skip(4);
    in.I32(gNinjaSplitY);
    in.I32(gNextChainSlot);
    in.Skip(8);
    for (int32_t* v : { &gNextChainTrack, &gGridHitCount, &gBonusTicks, &gPendingColorBomb, &gCoinFrame,
             &gCoinEventIndex })
        in.I32(*v);
    uint8_t decor = 0;
    in.U8(decor);
    gDecorState.store(decor);
    in.I32(gPendingColorBombX);
    in.I32(gPendingColorBombY);
    in.I32(gGreyScreenAlpha);
    gGreyScreenFading = Flag(in);
}

// Header word SAVE_CHAIN0 + c gives the byte size for chain c, so the number of chains is that of
// the started level, not one read from the file.
void CGame::ReadFieldBlock(ByteReader& in, const SaveHeader& header)
{
    in.Bytes(mStageTitle, sizeof(mStageTitle));
    in.I32(mMode);
    for (TickTimer* timer : { &mBackTimer, &mSlowTimer, &mStopTimer, &mGuideTimer, &mDrunkTimer, &mIntroTimer,
             &mWinTimer, &mLoseTimer, &mCoinShownTimer, &mCoinPauseTimer, &mWobbleTimer })
        ReadTimer(in, *timer);
    for (LayoutRect* rect : { &mProgressRect, &mProgressFullRect, &mStatLeftRect, &mStatRightRect, &mMenuRect,
             &mBannerArea, &mGoldRect, &mStageRect, &mLivesRect })
        ReadRect(in, *rect);
    in.I32(mGridLastColumn);
    in.U32(mGridRowsMade);
    in.I32(mGridMaxRows);
    in.Skip(4);
    ReadRect(in, mScoresRect);
    for (int32_t* v : { &mAlarmSparkX, &mAlarmSparkY, &mFenixCount, &mOverlayAlpha, &mAlarmSparkFrame,
             &mAlarmGlowAlpha })
        in.I32(*v);
    for (float* f : { &mProgressShown, &mProgressTarget, &mProgressPixels, &mLevelScore })
        in.F32(*f);
    in.I32(mCombo);
    in.Bytes(mLivesText, sizeof(mLivesText));
    in.Bytes(mCoinsText, sizeof(mCoinsText));
    for (bool* flag : { &mLost, &mInputOn, &mAlarmGlowFalling, &mFrozen, &mComplete })
        *flag = Flag(in);
    int32_t nearest = 0;
    in.I32(nearest);
    // Every id names its own slot, in action mode too (one chain per track).
    gNearestChain = SlotOf(mChains, nearest);

    for (size_t c = 0; c < mChains.size(); ++c)
        mChains[c].Read(in, static_cast<uint32_t>(header.mWords[SAVE_CHAIN0 + c]), mChains);
    for (Chain*& last : mLastSegment) {
        int32_t id = 0;
        in.I32(id);
        last = SlotOf(mChains, id);
    }
    // The header word is a size in bytes; divided by the record size it gives the count, and 0
    // leaves the list empty.
    mEyeMarkers.assign(static_cast<size_t>(header.mWords[SAVE_EYES] / kEyeRecordSize), EyeMarker());
    for (EyeMarker& marker : mEyeMarkers) {
        ReadEyeRecord(in, marker);
        marker.mChain = SlotOf(mChains, marker.mChainId);
    }
    mGems.assign(static_cast<size_t>(header.mWords[SAVE_GEMS] / kGemRecordSize), FallingGem());
    for (FallingGem& gem : mGems) {
        ReadGemRecord(in, gem);
        // The record carries no image, so it is looked up by kind, which must already be within
        // mDiamonds.
        gem.mImage = gGameImages.mDiamonds[gem.mKind];
    }
    mShots.assign(static_cast<size_t>(header.mWords[SAVE_SHOTS] / kSavedPieceSize), Piece());
    for (Piece& shot : mShots)
        ReadSavedPiece(in, shot);
    // The grid's hit and drop lists pointed into the rows being replaced.
    for (Piece*& mark : mGridMarks)
        mark = nullptr;
    for (Piece*& hit : mGridHits)
        hit = nullptr;
    const int32_t rows = header.mWords[SAVE_GRID_ROWS];
    mGrid.assign(static_cast<size_t>(rows), GridRow());
    for (GridRow& row : mGrid) {
        // Each row gets the same number of cells, stored row by row: 3 rows of 8 take 24 records.
        row.assign(static_cast<size_t>(header.mWords[SAVE_GRID_CELLS]), Piece());
        for (Piece& cell : row)
            ReadSavedPiece(in, cell);
    }
    for (auto [list, word] : { std::pair { &mColorsPresent, SAVE_COLORS_PRESENT },
             std::pair { &mPreferredColors, SAVE_PREFERRED_COLORS } }) {
        list->assign(static_cast<size_t>(header.mWords[word] / 4), 0);
        for (int32_t& colour : *list)
            in.I32(colour);
    }
    mFenixRunners.clear();
    mFenixTarget = nullptr;
    if (header.mWords[SAVE_FENIX] != 0) {
        Piece& runner = mFenixRunners.emplace_back();
        ReadSavedPiece(in, runner);
        runner.mTrackData = &gLevelData.mTracks[static_cast<size_t>(runner.mTrack)];
        int32_t target = 0;
        in.I32(target);
        mFenixTarget = SlotOf(mChains, target);
    }
}

bool CGame::ReadSavePayload(const uint8_t* data, size_t size)
{
    // Must stay ahead of the block readers, which size and index by the file's values. A refusal
    // here leaves the started level as it was.
    if (!IsSavedGameReadable(*this, data, size))
        return false;
    SaveHeader header;
    ByteReader in(data, size);
    for (int32_t& word : header.mWords)
        in.I32(word);
    ReadGlobalsBlock(in);
    const uint32_t flock = static_cast<uint32_t>(header.mWords[SAVE_FLOCK]);
    if (flock != 0 && gGameFlyers != nullptr)
        gGameFlyers->Read(data + in.Position(), flock);
    // The flyers read through a pointer of their own, which does not move the reader, so the
    // flock's bytes are passed over here whether they were used or not.
    in.Skip(flock);
    mGun.Read(in, static_cast<uint32_t>(header.mWords[SAVE_GUN]));
    ReadFieldBlock(in, header);
    // A game saved while frozen goes on at once.
    mFrozen = false;
    return true;
}

bool CheckSaveFile(const char* path)
{
    FileBuffer buffer;
    if (!LoadSaveFile(path, buffer))
        return false;
    // Leaves out the 4 magic bytes and rounds down to whole words: a file of 4107 bytes has 4103
    // after the magic, of which 4100 are summed. The check word is the XOR of the words before it,
    // so an intact payload comes to 0.
    const uint32_t words = static_cast<uint32_t>(buffer.mSize - 4) / 4 * 4;
    const bool intact = XorChecksum(buffer.mData + 4, words) == 0;
    FreeFile(buffer);
    return intact;
}

bool CGame::ReadSaveFile(const char* path)
{
    FileBuffer buffer;
    if (!LoadSaveFile(path, buffer))
        return false;
    // The payload points into the buffer, which is therefore freed only after the reading.
    const bool read = ReadSavePayload(buffer.mData + 4, static_cast<size_t>(buffer.mSize - 4));
    FreeFile(buffer);
    return read;
}

void CGame::LoadGame()
{
    const PlayerProfile* profile = CurrentProfile();
    if (profile == nullptr || gGameMode < 0 || gGameMode >= kModeCount)
        return;
    const std::string name = SavedGameName(*profile, gGameMode);
    const std::string path = SavedGamePath(name);
    if (path.empty() || !CheckSaveFile(path.c_str()))
        return;
    // The name was rebuilt from the profile's present pass, stage and level, so an entry recorded
    // for others does not match and nothing is loaded. The entry may lack a terminator, so lengths
    // are compared before bytes.
    const char* entry = profile->mSavedGame[gGameMode];
    if (strnlen(entry, sizeof(profile->mSavedGame[0])) != name.size() || std::memcmp(entry, name.data(), name.size()) != 0)
        return;
    ReadSaveFile(path.c_str());
}

} // namespace Kolvi
