/*
 * Turns pieces, timers, rectangles, eye markers and gems into fixed-size byte records and back,
 * and computes the save's check word. Each reader takes the fields in the order and widths of its
 * writer, so the two must change together. Memory positions are written as zeros and skipped when
 * read, so whoever needs one must rebuild it. The two piece forms share head and tail and differ
 * in what lies between.
 */
#include "game/play/SavedGameRecords.h"

#include "game/foundation/ByteStream.h"
#include "game/foundation/DataRecords.h"
#include "game/foundation/TickTimer.h"
#include "game/play/PlayRecords.h"

namespace Kolvi {

// XORs little-endian 32-bit words: 01 00 00 00 and 03 00 00 00 give 2. Up to 3 bytes left at the
// end are ignored, and a length under 4 gives 0. Each byte is widened first, since shifting a
// promoted int by 24 could reach its sign bit.
int32_t XorChecksum(const uint8_t* data, uint32_t length)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i + 4 <= length; i += 4) {
        sum ^= static_cast<uint32_t>(data[i]) | static_cast<uint32_t>(data[i + 1]) << 8
            | static_cast<uint32_t>(data[i + 2]) << 16 | static_cast<uint32_t>(data[i + 3]) << 24;
    }
    return static_cast<int32_t>(sum);
}

// Takes the payload without the magic, which CheckSaveFile leaves out of its sum. Zeros first fill
// the last word, so that XorChecksum misses no bytes: 10 bytes get 2 zeros and then the check
// word, 16 in all.
void AppendCheckWord(std::string& payload)
{
    ByteWriter out(payload);
    out.Zeros((4 - payload.size() % 4) % 4);
    out.I32(XorChecksum(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<uint32_t>(payload.size())));
}

namespace {

    // Bytes 0-19 of the record: position, speed, colour.
    void WriteHead(ByteWriter& out, const Piece& p)
    {
        out.F32(p.mX);
        out.F32(p.mY);
        out.F32(p.mTrackPos);
        out.F32(p.mSpeed);
        out.U32(p.mColor);
    }

    void ReadHead(ByteReader& in, Piece& p)
    {
        in.F32(p.mX);
        in.F32(p.mY);
        in.F32(p.mTrackPos);
        in.F32(p.mSpeed);
        in.U32(p.mColor);
    }

    void WriteFlag(ByteWriter& out, bool flag) { out.U8(flag ? 1 : 0); }

    bool ReadFlag(ByteReader& in)
    {
        uint8_t byte = 0;
        in.U8(byte);
        return byte != 0;
    }

    // Undoes the cast in WriteTail: -1 is written as 0xFF and comes back as -1.
    int8_t ReadSigned8(ByteReader& in)
    {
        uint8_t byte = 0;
        in.U8(byte);
        return static_cast<int8_t>(byte);
    }

    // Bytes 24-147 of the record.
    void WriteTail(ByteWriter& out, const Piece& p)
    {
        for (float f : { p.mWidth, p.mHeight, p.mAngle, p.mVelX, p.mVelY, p.mBounceVelX })
            out.F32(f);
        for (int32_t i : { p.mAlpha, p.mFrame, p.mMood, p.mFlyFrame, p.mMoodFrame, p.mIdleTicks, p.mBackTicks })
            out.I32(i);
        for (float f : { p.mShiftTotal, p.mShiftLeft, p.mTargetWidth, p.mTargetHeight, p.mResizeStep })
            out.F32(f);
        out.U32(p.mBonusLife);
        out.U32(p.mKindFrameDelay);
        for (int32_t i : { p.mKindFrame, p.mStretch, p.mKind, p.mState })
            out.I32(i);
        out.U8(static_cast<uint8_t>(p.mDirection));
        WriteFlag(out, p.mResetting);
        out.U8(static_cast<uint8_t>(p.mShiftDir));
        out.U8(p.mResizeDir);
        for (bool flag : { p.mHasFront, p.mHasBack, p.mPushed, p.mMatchedBack, p.mArmed, p.mBounced, p.mPulseDown })
            WriteFlag(out, flag);
        out.U8(p.mPulse);
        for (int c : { p.mTint.mRed, p.mTint.mGreen, p.mTint.mBlue, p.mTint.mAlpha })
            out.I32(c);
    }

    // Takes 124 bytes: 96 in four-byte fields, 12 single bytes and 16 for the tint. One field more
    // or less would shift everything read after it.
    void ReadTail(ByteReader& in, Piece& p)
    {
        for (float* f : { &p.mWidth, &p.mHeight, &p.mAngle, &p.mVelX, &p.mVelY, &p.mBounceVelX })
            in.F32(*f);
        for (int32_t* i : { &p.mAlpha, &p.mFrame, &p.mMood, &p.mFlyFrame, &p.mMoodFrame, &p.mIdleTicks, &p.mBackTicks })
            in.I32(*i);
        for (float* f : { &p.mShiftTotal, &p.mShiftLeft, &p.mTargetWidth, &p.mTargetHeight, &p.mResizeStep })
            in.F32(*f);
        in.U32(p.mBonusLife);
        in.U32(p.mKindFrameDelay);
        for (int32_t* i : { &p.mKindFrame, &p.mStretch, &p.mKind, &p.mState })
            in.I32(*i);
        p.mDirection = ReadSigned8(in);
        p.mResetting = ReadFlag(in);
        p.mShiftDir = ReadSigned8(in);
        in.U8(p.mResizeDir);
        for (bool* flag : { &p.mHasFront, &p.mHasBack, &p.mPushed, &p.mMatchedBack, &p.mArmed, &p.mBounced,
                 &p.mPulseDown })
            *flag = ReadFlag(in);
        in.U8(p.mPulse);
        for (int* c : { &p.mTint.mRed, &p.mTint.mGreen, &p.mTint.mBlue, &p.mTint.mAlpha }) {
            int32_t value = 0;
            in.I32(value);
            *c = value;
        }
    }

} // namespace

void WriteSavedPiece(ByteWriter& out, const Piece& piece)
{
    WriteHead(out, piece);
    out.I32(piece.mTrack);
    WriteTail(out, piece);
}

// Takes 148 bytes: 20 of head, 4 for the track and 124 of tail. The neighbour flags stay as saved,
// and mTrackData is not set here.
void ReadSavedPiece(ByteReader& in, Piece& piece)
{
    ReadHead(in, piece);
    in.I32(piece.mTrack);
    ReadTail(in, piece);
}

// Writes 168 bytes, 20 more than WriteSavedPiece, because zeros hold the places of the pointers.
void WritePieceImage(ByteWriter& out, const Piece& piece)
{
    WriteHead(out, piece);
    out.Zeros(4); // the track pointer
    out.I32(piece.mTrack);
    out.Zeros(16); // the list positions
    WriteTail(out, piece);
}

void ReadPieceImage(ByteReader& in, Piece& piece)
{
    ReadHead(in, piece);
    in.Skip(4);
    in.I32(piece.mTrack);
    in.Skip(16);
    ReadTail(in, piece);
    // The image carries no usable pointers, so both neighbour flags, though just read, are
    // dropped; otherwise the piece would claim neighbours it cannot reach.
    piece.mTrackData = nullptr;
    piece.mHasFront = piece.mHasBack = false;
}

void WriteTimer(ByteWriter& out, const TickTimer& timer)
{
    out.I32(timer.mDuration);
    out.I32(timer.mRemaining);
}

void ReadTimer(ByteReader& in, TickTimer& timer)
{
    in.I32(timer.mDuration);
    in.I32(timer.mRemaining);
}

// Width goes before y, unlike the usual x, y, width, height.
void WriteRect(ByteWriter& out, const LayoutRect& rect)
{
    for (int32_t v : { rect.mX, rect.mWidth, rect.mY, rect.mHeight })
        out.I32(v);
}

void ReadRect(ByteReader& in, LayoutRect& rect)
{
    for (int32_t* v : { &rect.mX, &rect.mWidth, &rect.mY, &rect.mHeight })
        in.I32(*v);
}

// Writes 84 bytes. The id stored is the argument, not m.mChainId; on loading, ReadFieldBlock turns
// it back into mChain.
void WriteEyeRecord(ByteWriter& out, const EyeMarker& m, int32_t chainId)
{
    for (int32_t v : { m.mMarkerX, m.mMarkerY, m.mState, m.mTrackOrSegments, m.mEye1X, m.mEye1Y })
        out.I32(v);
    out.F32(m.mPupil1X);
    out.F32(m.mPupil1Y);
    out.I32(m.mEye2X);
    out.I32(m.mEye2Y);
    out.F32(m.mPupil2X);
    out.F32(m.mPupil2Y);
    for (int32_t v : { m.mEye1Frame, m.mEye2Frame, m.mDangerLevel, m.mEyePeriod })
        out.I32(v);
    out.Zeros(4); // the watched segment in memory
    out.I32(m.mAlpha);
    out.F32(m.mOpenedAt);
    out.I32(chainId);
    out.I32(m.mMouthLevel);
}

void ReadEyeRecord(ByteReader& in, EyeMarker& m)
{
    for (int32_t* v : { &m.mMarkerX, &m.mMarkerY, &m.mState, &m.mTrackOrSegments, &m.mEye1X, &m.mEye1Y })
        in.I32(*v);
    in.F32(m.mPupil1X);
    in.F32(m.mPupil1Y);
    in.I32(m.mEye2X);
    in.I32(m.mEye2Y);
    in.F32(m.mPupil2X);
    in.F32(m.mPupil2Y);
    for (int32_t* v : { &m.mEye1Frame, &m.mEye2Frame, &m.mDangerLevel, &m.mEyePeriod })
        in.I32(*v);
    in.Skip(4);
    in.I32(m.mAlpha);
    in.F32(m.mOpenedAt);
    in.I32(m.mChainId);
    in.I32(m.mMouthLevel);
}

void WriteGemRecord(ByteWriter& out, const FallingGem& gem)
{
    for (float f : { gem.mX, gem.mY, gem.mVelX, gem.mVelY, gem.mDrag, gem.mGravity })
        out.F32(f);
    out.I32(gem.mFrame);
    out.Zeros(4); // the image in memory
    out.U8(static_cast<uint8_t>(gem.mKind));
    out.Zeros(3);
}

// Takes 36 bytes, the kind being one signed byte padded to four. mImage is left alone, and
// ReadFieldBlock finds it from the kind.
void ReadGemRecord(ByteReader& in, FallingGem& gem)
{
    for (float* f : { &gem.mX, &gem.mY, &gem.mVelX, &gem.mVelY, &gem.mDrag, &gem.mGravity })
        in.F32(*f);
    in.I32(gem.mFrame);
    in.Skip(4);
    gem.mKind = ReadSigned8(in);
    in.Skip(3);
}

} // namespace Kolvi
