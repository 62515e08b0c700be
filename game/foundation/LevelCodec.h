#pragma once

#include "game/foundation/ByteStream.h"
#include "game/foundation/LevelData.h"

#include <cmath>

// One description of every level record for both directions: with a reader
// (records non-const) the fields are read, with a ByteWriter (records const)
// they are written. Bytes the game does not read are skipped, and written as
// zeros.

namespace Kolvi {

// Integer arithmetic of the end markers wraps as 32-bit words do.
inline int32_t WrapToInt32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// A reader that also refuses floats that are not finite.
class LevelReader : public ByteReader {
public:
    using ByteReader::ByteReader;

    bool F32(float& out)
    {
        float value = 0;
        if (!ByteReader::F32(value))
            return false;
        if (!std::isfinite(value)) {
            Fail();
            return false;
        }
        out = value;
        return true;
    }
};

template <typename S, typename V> void CodeVariantRecord(S& s, V& v)
{
    s.I32(v.mScoreTarget);
    s.U32(v.mTrackCount);
    s.I32(v.mRackSize);
    s.I32(v.mChainLength);
    s.I32(v.mBonusInterval);
    s.I32(v.mMirrorMode);
    s.U32(v.mDecorCount);
    s.U32(v.mSpotCount);
    s.U32(v.mEventCount);
    s.Bytes(v.mColorFlags, sizeof(v.mColorFlags));
    s.Bytes(v.mBonusFlags, sizeof(v.mBonusFlags));
    s.Text(v.mNameKey);
    s.Text(v.mTipKey);
    s.Skip(48);
}

template <typename S, typename D> void CodeDecor(S& s, D& d)
{
    s.Text(d.mImageKey);
    s.I32(d.mX);
    s.I32(d.mY);
    s.U8(d.mBehind);
    s.U8(d.mMirrored);
    s.Skip(2);
}

template <typename S, typename P> void CodeSpot(S& s, P& p)
{
    s.F32(p.mVelocityX);
    s.F32(p.mVelocityY);
    s.I32(p.mX);
    s.I32(p.mY);
    s.I32(p.mUnused);
    s.F32(p.mAngle);
}

template <typename S, typename E> void CodeEvent(S& s, E& e)
{
    s.I32(e.mX);
    s.I32(e.mY);
}

template <typename S, typename T> void CodeTrackHeader(S& s, T& t)
{
    s.U32(t.mPointCount);
    s.U32(t.mItemCount);
    s.U32(t.mMarkerCount);
    s.U32(t.mExtraPointCount);
    s.U32(t.mSkipCount);
    s.I32(t.mEndX);
    s.I32(t.mEndY);
    s.Skip(4);
    s.F32(t.mFirstMark);
    s.F32(t.mSecondMark);
    s.U32(t.mBaseSpeed);
    s.Skip(80);
}

template <typename S, typename P> void CodePoint(S& s, P& p)
{
    s.F32(p.mX);
    s.F32(p.mY);
}

template <typename S, typename I> void CodeItem(S& s, I& i)
{
    s.Bytes(i.mBytes, sizeof(i.mBytes));
}

template <typename S, typename M> void CodeMarker(S& s, M& m)
{
    s.F32(m.mStart);
    s.I32(m.mShape);
    s.I32(m.mConnector);
    s.I32(m.mAlternate);
    s.U32(m.mLength);
}

template <typename S, typename X> void CodeExtraPoint(S& s, X& x)
{
    s.I32(x.mX);
    s.I32(x.mY);
}

} // namespace Kolvi
