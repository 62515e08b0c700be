/*
 * Turns the running game into one payload and writes it to the player's saved-game file. SaveGame
 * picks the name and path, WriteSaveFile hands the bytes over, and SavePayload builds them: a
 * header of 32 words, the globals, flock, gun and field blocks, then a check word. The header goes
 * out first, so block sizes are worked out before the blocks are written, and each size method
 * must agree with its writer byte for byte. Chains are referred to by id, since a pointer means
 * nothing once stored.
 */
#include "game/foundation/ByteStream.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/FileLayer.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/Profiles.h"
#include "game/play/Game.h"
#include "game/play/GameFlyerSet.h"
#include "game/play/PlayGlobals.h"
#include "game/play/SavedGameName.h"
#include "game/play/SavedGameRecords.h"
#include "platform/Platform.h"

#include <cstring>

namespace Kolvi {

namespace {

    // A null chain becomes 0, so a missing neighbour or target still fills its four bytes.
    int32_t ChainId(const Chain* chain) { return chain != nullptr ? chain->mId : 0; }

    void Note(const std::string& text)
    {
        if (Platform* platform = GetInstalledPlatform())
            platform->GetProcess().DebugOutput(text + "\r\n");
    }

    // The index of the track the piece runs on; its own mTrack without one.
    int32_t TrackIndex(const Piece& piece)
    {
        for (size_t t = 0; t < gLevelData.mTracks.size(); ++t) {
            if (piece.mTrackData == &gLevelData.mTracks[t])
                return static_cast<int32_t>(t);
        }
        return piece.mTrack;
    }

    // Counts along the front links from the tail, the path Chain::Write takes. The limit stops a
    // ring of links from looping for ever. With five pieces listed and no front link on the third,
    // the count is 3 and SavedSize gives 24 + 3 * 148 = 468.
    int32_t PiecesWritten(const Chain& chain)
    {
        if (chain.mPieceList.empty())
            return 0;
        int32_t count = 1;
        const int32_t limit = static_cast<int32_t>(chain.mPieceList.size());
        for (PiecePos p = chain.mTail; p->mHasFront && count < limit; p = p->mFront)
            ++count;
        return count;
    }

} // namespace

int32_t Chain::SavedSize() const
{
    // The walk may stop early at a missing front link: count what it writes.
    return kSavedChainHeaderSize + kSavedPieceSize * PiecesWritten(*this);
}

void Chain::Write(ByteWriter& out) const
{
    out.I32(mTrack);
    for (bool flag : { mReinforcementPending, mActive, mStarted, mArrivalSounded })
        out.U8(flag ? 1 : 0);
    out.I32(mReactions);
    out.I32(mId);
    out.I32(ChainId(mPrev));
    out.I32(ChainId(mNext));
    const int32_t count = PiecesWritten(*this);
    PiecePos p = mTail;
    // The step moves to mFront only while another record is due, so the last piece's front link,
    // which may not be valid, is not followed.
    for (int32_t i = 0; i < count; ++i, p = i < count ? p->mFront : p)
        WriteSavedPiece(out, *p);
}

int32_t Gun::SavedSize() const
{
    // Unlike the chains, the gun stores full piece images: two loaded pieces make 69 + 2 * 168 =
    // 405 bytes.
    return kGunBlockFixedSize + kPieceImageSize * static_cast<int32_t>(mPieces.size());
}

void Gun::Write(ByteWriter& out) const
{
    WriteTimer(out, mCooldown);
    for (int32_t v : { mX, mY, mPivotX, mPivotY, mGripX, mGripY })
        out.I32(v);
    out.U32(mSelectedSlot);
    out.I32(0);
    // The count of the records that follow, which the reader relies on.
    out.U32(static_cast<uint32_t>(mPieces.size()));
    out.U32(mTargetSlot);
    out.F32(mAngle);
    out.I32(mDragMode);
    out.I32(mFireFrame);
    out.U32(mFramePeriod);
    out.I32(mDragOffset);
    out.U8(mDropPending ? 1 : 0);
    for (const Piece& piece : mPieces)
        WritePieceImage(out, piece);
}

int32_t CGame::GlobalsBlockSize()
{
    return kGlobalsBlockSize;
}

void CGame::WriteGlobalsBlock(ByteWriter& out) const
{
    // The writes below must add up to 274 bytes: 168 for the image, 8 + 8 + 32 + 4 + 8 + 8 + 24
    // for the words and zero runs, then 1 + 12 + 1. A field added here needs kGlobalsBlockSize
    // changed with it.
    WritePieceImage(out, gAimPiece);
    out.I32(gPlayLeft);
    out.I32(gPlayRight);
    out.Zeros(8);
    for (int32_t stat : { gTotalScore, gStatShots, gStatCoins, gStatGems, gStatBestCombo, gStatChainRecord,
             gStatLostShots, gStatLongestRun })
        out.I32(stat);
    out.Zeros(4);
    out.I32(gNinjaSplitY);
    out.I32(gNextChainSlot);
    out.Zeros(8);
    for (int32_t v : { gNextChainTrack, gGridHitCount, gBonusTicks, gPendingColorBomb, gCoinFrame, gCoinEventIndex })
        out.I32(v);
    out.U8(gDecorState.load());
    out.I32(gPendingColorBombX);
    out.I32(gPendingColorBombY);
    out.I32(gGreyScreenAlpha);
    out.U8(gGreyScreenFading ? 1 : 0);
}

// Fills the header's field words while adding up the block, so it must run before the header is
// written. WriteFieldBlock later reads the row count back from the same header.
int32_t CGame::FieldBlockSize(SaveHeader& header)
{
    int64_t size = kFieldFixedSize + kLastSegmentBytes;
    // Words 4 to 23 hold the chain sizes; the bound keeps the loop from writing over SAVE_EYES at
    // word 24.
    for (size_t c = 0; c < mChains.size() && c < static_cast<size_t>(kChainSlotWords); ++c) {
        header.mWords[SAVE_CHAIN0 + c] = mChains[c].SavedSize();
        size += header.mWords[SAVE_CHAIN0 + c];
    }
    header.mWords[SAVE_EYES] = kEyeRecordSize * static_cast<int32_t>(mEyeMarkers.size());
    header.mWords[SAVE_GEMS] = kGemRecordSize * static_cast<int32_t>(mGems.size());
    header.mWords[SAVE_SHOTS] = kSavedPieceSize * static_cast<int32_t>(mShots.size());
    header.mWords[SAVE_GRID_ROWS] = static_cast<int32_t>(mGrid.size());
    // The cell count comes from the first row, so the size is right only when the rows are equally
    // wide. Ten rows of 17 cells take 148 * 10 * 17 = 25160 bytes.
    header.mWords[SAVE_GRID_CELLS] = mGrid.empty() ? 0 : static_cast<int32_t>(mGrid[0].size());
    header.mWords[SAVE_COLORS_PRESENT] = 4 * static_cast<int32_t>(mColorsPresent.size());
    header.mWords[SAVE_PREFERRED_COLORS] = 4 * static_cast<int32_t>(mPreferredColors.size());
    header.mWords[SAVE_FENIX] = mFenixRunners.empty() ? 0 : kSavedPieceSize;
    size += header.mWords[SAVE_EYES] + header.mWords[SAVE_GEMS] + header.mWords[SAVE_SHOTS];
    size += static_cast<int64_t>(kSavedPieceSize) * header.mWords[SAVE_GRID_ROWS] * header.mWords[SAVE_GRID_CELLS];
    size += header.mWords[SAVE_COLORS_PRESENT] + header.mWords[SAVE_PREFERRED_COLORS];
    // The header word counts just the runner's record; the extra 4 bytes are the target chain's id
    // written after it.
    if (!mFenixRunners.empty())
        size += kSavedPieceSize + 4;
    return static_cast<int32_t>(size);
}

void CGame::WriteFieldBlock(ByteWriter& out, const SaveHeader& header)
{
    out.Text(mStageTitle);
    out.I32(mMode);
    for (const TickTimer* timer : { &mBackTimer, &mSlowTimer, &mStopTimer, &mGuideTimer, &mDrunkTimer, &mIntroTimer,
             &mWinTimer, &mLoseTimer, &mCoinShownTimer, &mCoinPauseTimer, &mWobbleTimer })
        WriteTimer(out, *timer);
    for (const LayoutRect* rect : { &mProgressRect, &mProgressFullRect, &mStatLeftRect, &mStatRightRect, &mMenuRect,
             &mBannerArea, &mGoldRect, &mStageRect, &mLivesRect })
        WriteRect(out, *rect);
    out.I32(mGridLastColumn);
    out.U32(mGridRowsMade);
    out.I32(mGridMaxRows);
    out.I32(0);
    WriteRect(out, mScoresRect);
    for (int32_t v : { mAlarmSparkX, mAlarmSparkY, mFenixCount, mOverlayAlpha, mAlarmSparkFrame, mAlarmGlowAlpha })
        out.I32(v);
    for (float f : { mProgressShown, mProgressTarget, mProgressPixels, mLevelScore })
        out.F32(f);
    out.I32(mCombo);
    out.Text(mLivesText);
    out.Text(mCoinsText);
    for (bool flag : { mLost, mInputOn, mAlarmGlowFalling, mFrozen, mComplete })
        out.U8(flag ? 1 : 0);
    out.I32(ChainId(gNearestChain));

    for (const Chain& chain : mChains)
        chain.Write(out);
    for (const Chain* last : mLastSegment)
        out.I32(ChainId(last));
    for (EyeMarker& marker : mEyeMarkers) {
        // The marker's own mChainId is refreshed along with the record, so this method can't be
        // const.
        marker.mChainId = ChainId(marker.mChain);
        WriteEyeRecord(out, marker, marker.mChainId);
    }
    for (const FallingGem& gem : mGems)
        WriteGemRecord(out, gem);
    for (const Piece& shot : mShots)
        WriteSavedPiece(out, shot);
    if (header.mWords[SAVE_GRID_ROWS] != 0) {
        for (const GridRow& row : mGrid) {
            for (const Piece& cell : row)
                WriteSavedPiece(out, cell);
        }
    }
    for (int32_t colour : mColorsPresent)
        out.I32(colour);
    for (int32_t colour : mPreferredColors)
        out.I32(colour);
    if (!mFenixRunners.empty()) {
        // Only the front runner is saved. The copy gets its track index because the record drops
        // the track pointer, and the live runner's mTrack stays as it was.
        Piece runner = mFenixRunners.front();
        runner.mTrack = TrackIndex(runner);
        WriteSavedPiece(out, runner);
        out.I32(ChainId(mFenixTarget));
    }
}

std::string CGame::SavePayload()
{
    SaveHeader header;
    header.mWords[SAVE_GLOBALS] = GlobalsBlockSize();
    header.mWords[SAVE_FLOCK] = gGameFlyers != nullptr ? gGameFlyers->SavedSize() : 0;
    header.mWords[SAVE_GUN] = mGun.SavedSize();
    header.mWords[SAVE_FIELD] = FieldBlockSize(header);

    std::string payload;
    ByteWriter out(payload);
    for (int32_t word : header.mWords)
        out.I32(word);
    WriteGlobalsBlock(out);
    if (header.mWords[SAVE_FLOCK] > 0) {
        // The flock writes into a raw buffer, not the ByteWriter, so the scratch string gets
        // exactly the size announced in the header.
        std::string flock(static_cast<size_t>(header.mWords[SAVE_FLOCK]), '\0');
        gGameFlyers->Write(reinterpret_cast<uint8_t*>(flock.data()));
        out.Bytes(flock.data(), flock.size());
    }
    mGun.Write(out);
    WriteFieldBlock(out, header);
    // Has to come last, because the check word covers the header and all the blocks.
    AppendCheckWord(payload);
    return payload;
}

bool CGame::WriteSaveFile(const char* path)
{
    const std::string payload = SavePayload();
    FileBuffer buffer;
    if (!SetFileName(buffer, path)) {
        Note(std::string("Saved game not written (path too long): ") + path);
        return false;
    }
    // The buffer borrows the payload's storage, so payload must stay alive and unchanged until
    // SaveFile returns.
    buffer.mData = reinterpret_cast<uint8_t*>(const_cast<char*>(payload.data()));
    buffer.mSize = static_cast<int32_t>(payload.size());
    const bool written = SaveFile(buffer, true);
    if (!written)
        Note(std::string("Saved game not written: ") + path);
    return written;
}

void CGame::SaveGame()
{
    PlayerProfile* profile = CurrentProfile();
    if (profile == nullptr || gGameMode < 0 || gGameMode >= kModeCount)
        return;
    const std::string name = SavedGameName(*profile, gGameMode);
    if (SavedGameFileName(name).empty()) {
        Note("Saved game not written: no file name for the profile");
        return;
    }
    const std::string path = SavedGameToWrite(name);
    if (path.empty()) {
        Note("Saved game not written: the player's folder may not be written");
        return;
    }
    // The profile names the file only once it holds this game.
    if (!WriteSaveFile(path.c_str()))
        return;
    char(&entry)[64] = profile->mSavedGame[gGameMode];
    std::memset(entry, 0, sizeof(entry));
    // Copies at most 63 of the 64 bytes, so the last one keeps its zero from memset and ends the
    // string.
    std::memcpy(entry, name.data(), name.size() < sizeof(entry) ? name.size() : sizeof(entry) - 1);
}

} // namespace Kolvi
