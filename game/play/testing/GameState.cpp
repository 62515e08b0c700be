/*
 * Writes a running game's state to a StateStream as a fixed sequence of named values.
 * WriteGameState builds a Writer, which first indexes the game's chains and pieces by address, and
 * then sends through it the CGame fields, the play globals, the current profile's numbers, the
 * next random number and the context's call log. Pointers to chains and pieces are written as
 * positions in their containers, and pointers to images and some other objects as present or
 * absent, so that memory addresses stay out of the output. The index is built once, so the game
 * must not change while it is being written.
 */
#include "framework/util/Random.h"
#include "game/foundation/Particles.h"
#include "game/foundation/Profiles.h"
#include "game/play/Game.h"
#include "game/foundation/DecorLayer.h"
#include "game/play/GameFlyerSet.h"
#include "game/play/PlayGlobalTable.h"
#include "game/play/PlayGlobals.h"
#include "game/play/testing/PlayContext.h"
#include "game/play/testing/StateDigest.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>
#include <map>
#include <utility>

namespace Kolvi {

namespace {

    // Where a piece lives: its container (1 chain, 2 grid, 3 shot, 4 carried,
    // 5 fenix runner) and its place there.
    struct PiecePlace {
        // Place also writes two values outside the container list: 0 for a null pointer and -1 for
        // a pointer to a piece that is in none of the indexed containers.
        int32_t mContainer = 0;
        int32_t mFirst = -1;
        int32_t mSecond = -1;
    };

    // Translates the game's objects into calls on the stream. The maps filled by the constructor
    // are keyed by address, so a Writer is good for one pass over an unchanged game: adding or
    // removing a piece could move others in their vectors and leave the keys stale.
    class Writer {
    public:
        Writer(StateStream& out, const CGame& game)
            : mOut(out)
            , mGame(game)
        {
            // Chains are numbered from 1, which leaves 0 free for a null chain in ChainId. A
            // piece's position in its chain counts from 0, so the third piece of the second chain
            // is stored as 1, 2, 2.
            for (size_t c = 0; c < game.mChains.size(); ++c) {
                mChains[&game.mChains[c]] = static_cast<int32_t>(c) + 1;
                int32_t i = 0;
                for (const Piece& piece : game.mChains[c].mPieceList)
                    mPlaces[&piece] = { 1, static_cast<int32_t>(c) + 1, i++ };
            }
            // Rows and columns both count from 0 here, unlike the chain numbers: the first piece
            // of the third row becomes 2, 2, 0.
            for (size_t r = 0; r < game.mGrid.size(); ++r) {
                for (size_t k = 0; k < game.mGrid[r].size(); ++k)
                    mPlaces[&game.mGrid[r][k]] = { 2, static_cast<int32_t>(r), static_cast<int32_t>(k) };
            }
            // A shot needs one index, so the second place is a constant 0. The carried pieces and
            // the fenix runners below are stored in the same way.
            for (size_t s = 0; s < game.mShots.size(); ++s)
                mPlaces[&game.mShots[s]] = { 3, static_cast<int32_t>(s), 0 };
            int32_t i = 0;
            for (const Piece& piece : game.mCarriedPieces)
                mPlaces[&piece] = { 4, i++, 0 };
            for (size_t f = 0; f < game.mFenixRunners.size(); ++f)
                mPlaces[&game.mFenixRunners[f]] = { 5, static_cast<int32_t>(f), 0 };
        }

        void I(const char* name, int64_t v) { mOut.Int(name, v); }
        void U8(const char* name, int64_t v) { mOut.Int(name, v, 1); }
        void F(const char* name, float v) { mOut.Float(name, v); }
        void B(const char* name, bool v) { mOut.Bool(name, v); }
        void S(const char* name, const std::string& v) { mOut.Text(name, v); }
        void Enter(const char* name) { mOut.Enter(name); }
        void Enter(const char* name, size_t index)
        {
            // The indexed name, such as piece[3], is built just for a dump, which spares a string
            // allocation per element otherwise. Callers call Leave in both cases, so outside a
            // dump these Leave calls have no matching Enter.
            if (mOut.Dumping())
                mOut.Enter(std::string(name) + "[" + std::to_string(index) + "]");
        }
        void Leave() { mOut.Leave(); }

        // Gives 0 for null, the index plus 1 for a chain in the game's mChains, and -1 for another
        // address. The pointer is looked up but not dereferenced, so a caller can use a result
        // above 0 as proof that the chain is listed before reading from it.
        int32_t ChainId(const Chain* chain) const
        {
            if (chain == nullptr)
                return 0;
            const auto found = mChains.find(chain);
            return found != mChains.end() ? found->second : -1;
        }

        // Writes a piece pointer as three numbers. Null gives 0, -1, -1 and a piece missing from
        // mPlaces gives -1, -1, -1, so the two cases stay apart in the output. Like ChainId, it
        // compares the address without reading the piece.
        void Place(const char* name, const Piece* piece)
        {
            PiecePlace place;
            if (piece != nullptr) {
                const auto found = mPlaces.find(piece);
                place = found != mPlaces.end() ? found->second : PiecePlace { -1, -1, -1 };
            }
            Enter(name);
            I("container", place.mContainer);
            I("first", place.mFirst);
            I("second", place.mSecond);
            Leave();
        }

        void Timer(const char* name, const TickTimer& timer)
        {
            Enter(name);
            I("duration", timer.mDuration);
            I("remaining", timer.mRemaining);
            Leave();
        }

        void Rect(const char* name, const LayoutRect& rect)
        {
            Enter(name);
            I("x", rect.mX);
            I("width", rect.mWidth);
            I("y", rect.mY);
            I("height", rect.mHeight);
            Leave();
        }

        // The count goes first so that the end of one list and the start of the next value can be
        // told apart. An empty list still writes its count of 0.
        void Ints(const char* name, const std::vector<int32_t>& values)
        {
            Enter(name);
            I("count", static_cast<int64_t>(values.size()));
            for (size_t i = 0; i < values.size(); ++i) {
                // The element's index is turned into a name just for a dump, as in the indexed
                // Enter; the Leave below runs either way.
                if (mOut.Dumping())
                    mOut.Enter(std::to_string(i));
                I("value", values[i]);
                Leave();
            }
            Leave();
        }

        // Grid pieces use the link flags as marks: their links lead nowhere.
        void WritePiece(const Piece& p, bool linked = true)
        {
            // Floats and integers are written as stored, with no rounding here, so a small
            // difference in position or speed between two runs reaches the stream.
            F("mX", p.mX);
            F("mY", p.mY);
            F("mTrackPos", p.mTrackPos);
            F("mSpeed", p.mSpeed);
            I("mColor", p.mColor);
            // The track pointer is written as its index in gLevelData.mTracks. The tracks have
            // distinct addresses, so at most one matches: a pointer to the second track gives 1.
            // If none matches the value stays -1, and a null pointer is written as -2 below.
            int64_t track = -1;
            for (size_t t = 0; t < gLevelData.mTracks.size(); ++t) {
                if (p.mTrackData == &gLevelData.mTracks[t])
                    track = static_cast<int64_t>(t);
            }
            I("mTrackData", p.mTrackData == nullptr ? -2 : track);
            I("mTrack", p.mTrack);
            // The links are dereferenced just when the piece is linked and its flag is set,
            // because a link without its flag may lead nowhere. The neighbour is written as a
            // place and not as a whole piece, which also keeps two pieces that point at each other
            // from recursing without end.
            Place("mFront", linked && p.mHasFront ? &*p.mFront : nullptr);
            Place("mBack", linked && p.mHasBack ? &*p.mBack : nullptr);
            F("mWidth", p.mWidth);
            F("mHeight", p.mHeight);
            F("mAngle", p.mAngle);
            F("mVelX", p.mVelX);
            F("mVelY", p.mVelY);
            F("mBounceVelX", p.mBounceVelX);
            I("mAlpha", p.mAlpha);
            I("mFrame", p.mFrame);
            I("mMood", p.mMood);
            I("mFlyFrame", p.mFlyFrame);
            I("mMoodFrame", p.mMoodFrame);
            I("mIdleTicks", p.mIdleTicks);
            I("mBackTicks", p.mBackTicks);
            F("mShiftTotal", p.mShiftTotal);
            F("mShiftLeft", p.mShiftLeft);
            F("mTargetWidth", p.mTargetWidth);
            F("mTargetHeight", p.mTargetHeight);
            F("mResizeStep", p.mResizeStep);
            I("mBonusLife", p.mBonusLife);
            I("mKindFrameDelay", p.mKindFrameDelay);
            I("mKindFrame", p.mKindFrame);
            I("mStretch", p.mStretch);
            I("mKind", p.mKind);
            I("mState", p.mState);
            U8("mDirection", p.mDirection);
            B("mResetting", p.mResetting);
            U8("mShiftDir", p.mShiftDir);
            U8("mResizeDir", p.mResizeDir);
            // The raw flags are written even for unlinked pieces, so the marks that grid pieces
            // keep in them are still recorded.
            B("mHasFront", p.mHasFront);
            B("mHasBack", p.mHasBack);
            B("mPushed", p.mPushed);
            B("mMatchedBack", p.mMatchedBack);
            B("mArmed", p.mArmed);
            B("mBounced", p.mBounced);
            B("mPulseDown", p.mPulseDown);
            U8("mPulse", p.mPulse);
            // Packs the tint as alpha, red, green, blue from the top byte down. Alpha is widened
            // to 64 bits before the shift, since 255 shifted left by 24 is 4278190080 and does not
            // fit a signed 32-bit integer. Alpha 255 with red 1, green 2 and blue 3 gives
            // 0xFF010203.
            I("mTint", (static_cast<int64_t>(p.mTint.mAlpha) << 24) | (p.mTint.mRed << 16) | (p.mTint.mGreen << 8)
                    | p.mTint.mBlue);
        }

        // Writes the count and then each piece in vector order. The linked argument is handed on
        // to WritePiece unchanged; the grid rows pass false so that their links are not followed.
        void Pieces(const char* name, const std::vector<Piece>& pieces, bool linked = true)
        {
            Enter(name);
            I("count", static_cast<int64_t>(pieces.size()));
            for (size_t i = 0; i < pieces.size(); ++i) {
                Enter("piece", i);
                WritePiece(pieces[i], linked);
                Leave();
            }
            Leave();
        }

        // Writes the chain's own pieces in full, but its end pieces and neighbour chains as
        // references, so following mPrev and mNext cannot make the output loop.
        void WriteChain(const Chain& chain)
        {
            I("mTrack", chain.mTrack);
            B("mReinforcementPending", chain.mReinforcementPending);
            B("mActive", chain.mActive);
            I("count", static_cast<int64_t>(chain.mPieceList.size()));
            size_t i = 0;
            for (const Piece& piece : chain.mPieceList) {
                Enter("piece", i++);
                WritePiece(piece);
                Leave();
            }
            // An empty chain has no piece for mTail and mHead to refer to, so dereferencing them
            // would be undefined. Both are then written as a null place, 0, -1, -1.
            const bool any = !chain.mPieceList.empty();
            Place("mTail", any ? &*chain.mTail : nullptr);
            Place("mHead", any ? &*chain.mHead : nullptr);
            B("mStarted", chain.mStarted);
            B("mArrivalSounded", chain.mArrivalSounded);
            I("mReactions", chain.mReactions);
            I("mPrev", ChainId(chain.mPrev));
            I("mNext", ChainId(chain.mNext));
            I("mId", chain.mId);
        }

        void WriteGun(const Gun& gun)
        {
            Timer("mCooldown", gun.mCooldown);
            // The gun's pieces are written in full here but are not in mPlaces, so a pointer to
            // one of them found elsewhere comes out as container -1.
            Pieces("mPieces", gun.mPieces);
            I("mX", gun.mX);
            I("mY", gun.mY);
            I("mPivotX", gun.mPivotX);
            I("mPivotY", gun.mPivotY);
            I("mDragMode", gun.mDragMode);
            I("mSelectedSlot", gun.mSelectedSlot);
            I("mTargetSlot", gun.mTargetSlot);
            I("mGripX", gun.mGripX);
            I("mGripY", gun.mGripY);
            I("mPieceCount", gun.mPieceCount);
            F("mAngle", gun.mAngle);
            I("mFireFrame", gun.mFireFrame);
            I("mFramePeriod", gun.mFramePeriod);
            I("mDragOffset", gun.mDragOffset);
            B("mDropPending", gun.mDropPending);
        }

        void WriteEye(const EyeMarker& m)
        {
            I("mMarkerX", m.mMarkerX);
            I("mMarkerY", m.mMarkerY);
            I("mState", m.mState);
            I("mTrackOrSegments", m.mTrackOrSegments);
            I("mEye1X", m.mEye1X);
            I("mEye1Y", m.mEye1Y);
            F("mPupil1X", m.mPupil1X);
            F("mPupil1Y", m.mPupil1Y);
            I("mEye2X", m.mEye2X);
            I("mEye2Y", m.mEye2Y);
            F("mPupil2X", m.mPupil2X);
            F("mPupil2Y", m.mPupil2Y);
            I("mEye1Frame", m.mEye1Frame);
            I("mEye2Frame", m.mEye2Frame);
            I("mDangerLevel", m.mDangerLevel);
            I("mEyePeriod", m.mEyePeriod);
            // The chain pointer is written by its position in mChains, while mChainId below is the
            // number stored in the marker itself. The two are separate values and need not be
            // equal.
            I("mChain", ChainId(m.mChain));
            I("mAlpha", m.mAlpha);
            F("mOpenedAt", m.mOpenedAt);
            I("mChainId", m.mChainId);
            I("mMouthLevel", m.mMouthLevel);
        }

        // Writes the live particles first and then the settings of the emitter. The particles are
        // written whatever their mAlive value, so the count equals the number of entries that
        // follow.
        void WriteEmitter(const ParticleEmitter& e)
        {
            I("count", static_cast<int64_t>(e.mParticles.size()));
            for (size_t i = 0; i < e.mParticles.size(); ++i) {
                const Particle& p = e.mParticles[i];
                Enter("particle", i);
                F("mX", p.mX);
                F("mY", p.mY);
                F("mVX", p.mVX);
                F("mVY", p.mVY);
                F("mDrag", p.mDrag);
                F("mGravity", p.mGravity);
                I("mFadeDelay", p.mFadeDelay);
                I("mAlpha", p.mAlpha);
                I("mAlive", p.mAlive);
                I("mFrame", p.mFrame);
                Leave();
            }
            I("mSpawnX", e.mSpawnX);
            I("mSpawnWidth", e.mSpawnWidth);
            I("mSpawnY", e.mSpawnY);
            I("mSpawnHeight", e.mSpawnHeight);
            F("mSpeedX", e.mSpeedX);
            F("mSpeedY", e.mSpeedY);
            F("mSpeedXSpread", e.mSpeedXSpread);
            F("mSpeedYSpread", e.mSpeedYSpread);
            F("mDrag", e.mDrag);
            F("mGravity", e.mGravity);
            F("mDragSpread", e.mDragSpread);
            F("mGravitySpread", e.mGravitySpread);
            I("mCount", e.mCount);
            I("mCountSpread", e.mCountSpread);
            I("mState", e.mState);
            I("mFade", e.mFade);
            I("mLife", e.mLife);
            I("mFadeDelay", e.mFadeDelay);
            I("mFadeDelaySpread", e.mFadeDelaySpread);
            // An image is recorded as present or absent, because its address can differ from one
            // run to the next.
            B("mImage", e.mImage != nullptr);
            I("mAlpha", e.mAlpha);
            I("mAlphaSpread", e.mAlphaSpread);
            I("mCelCount", e.mCelCount);
            // Packed in the same byte order as a piece's tint, with alpha widened first for the
            // same reason.
            I("mColor", (static_cast<int64_t>(e.mColor.mAlpha) << 24) | (e.mColor.mRed << 16)
                    | (e.mColor.mGreen << 8) | e.mColor.mBlue);
            I("mStartTicks", e.mStartTicks);
            I("mFramePeriod", e.mFramePeriod);
            I("mRandomFrame", e.mRandomFrame);
        }

        void WriteLevel(const LevelData& level)
        {
            I("mHeaderA", level.mHeaderA);
            I("mHeaderB", level.mHeaderB);
            // All variants of the level are written and not just the one in play, so a change to
            // an unused variant shows up as well.
            for (int v = 0; v < kLevelVariantCount; ++v) {
                const LevelVariant& variant = level.mVariants[v];
                Enter("variant", static_cast<size_t>(v));
                I("mScoreTarget", variant.mScoreTarget);
                I("mTrackCount", variant.mTrackCount);
                I("mRackSize", variant.mRackSize);
                I("mChainLength", variant.mChainLength);
                I("mBonusInterval", variant.mBonusInterval);
                I("mMirrorMode", variant.mMirrorMode);
                for (uint8_t flag : variant.mColorFlags)
                    U8("colour flag", flag);
                for (uint8_t flag : variant.mBonusFlags)
                    U8("bonus flag", flag);
                // strnlen stops at the terminator or at the end of the array, so a name that fills
                // the whole array is read without running past it. Bytes left behind the
                // terminator are not written and cannot make two equal names differ.
                S("mNameKey", std::string(variant.mNameKey, strnlen(variant.mNameKey, sizeof(variant.mNameKey))));
                I("decor", static_cast<int64_t>(variant.mDecor.size()));
                for (const DecorEntry& d : variant.mDecor) {
                    S("key", std::string(d.mImageKey, strnlen(d.mImageKey, sizeof(d.mImageKey))));
                    I("x", d.mX);
                    I("y", d.mY);
                    U8("behind", d.mBehind);
                    U8("mirrored", d.mMirrored);
                }
                // Spots, and the events after them, get no level of their own in the dump; the
                // count in front says how many groups of values follow.
                I("spots", static_cast<int64_t>(variant.mSpots.size()));
                for (const LevelSpot& s : variant.mSpots) {
                    F("vx", s.mVelocityX);
                    F("vy", s.mVelocityY);
                    I("x", s.mX);
                    I("y", s.mY);
                    F("angle", s.mAngle);
                }
                I("events", static_cast<int64_t>(variant.mEvents.size()));
                for (const LevelEvent& e : variant.mEvents) {
                    I("x", e.mX);
                    I("y", e.mY);
                }
                Leave();
            }
            // The tracks are written in the order that gives WritePiece its mTrackData index, so
            // an index of 1 there refers to track[1] here.
            I("tracks", static_cast<int64_t>(level.mTracks.size()));
            for (size_t t = 0; t < level.mTracks.size(); ++t) {
                const TrackData& track = level.mTracks[t];
                Enter("track", t);
                I("mEndX", track.mEndX);
                I("mEndY", track.mEndY);
                F("mFirstMark", track.mFirstMark);
                F("mSecondMark", track.mSecondMark);
                I("mBaseSpeed", track.mBaseSpeed);
                F("mSpeed", track.mSpeed);
                // Points and markers are variable in length and lie side by side, so each list has
                // its own count. Without the counts, a value could move from one list to the next
                // unnoticed.
                I("points", static_cast<int64_t>(track.mPoints.size()));
                for (const TrackPoint& point : track.mPoints) {
                    F("x", point.mX);
                    F("y", point.mY);
                }
                I("markers", static_cast<int64_t>(track.mMarkers.size()));
                for (const TrackMarker& marker : track.mMarkers) {
                    F("start", marker.mStart);
                    I("shape", marker.mShape);
                    I("connector", marker.mConnector);
                    I("alternate", marker.mAlternate);
                    I("length", marker.mLength);
                }
                Leave();
            }
            I("mRecordScore", level.mRecordScore);
        }

        StateStream& mOut;
        const CGame& mGame;
        // Holds index plus 1 for each chain, as ChainId returns it.
        std::map<const Chain*, int32_t> mChains;
        // Holds the place of each piece in the five indexed containers. Pieces stored elsewhere,
        // such as mRunOutRunner or the gun's, have no entry.
        std::map<const Piece*, PiecePlace> mPlaces;
    };

    // Writes the fields of the game object itself. The calls run in a fixed order and the output
    // follows it, so moving, adding or dropping a call here changes the sequence that goes to the
    // stream, and results stored earlier may no longer compare equal.
    void WriteScreen(Writer& w, const CGame& g)
    {
        w.I("tick", g.mUpdateCount);
        w.I("mSlideX", g.mSlideX);
        w.U8("mSlideMode", g.mSlideMode);
        w.B("mStopAtZero", g.mStopAtZero);
        w.B("mStopAtFar", g.mStopAtFar);
        w.Rect("mPoleLeft", g.mPoleLeft);
        w.Rect("mPoleRight", g.mPoleRight);
        for (int i = 0; i < 2; ++i) {
            w.F("mLeafSwing", g.mLeafSwing[i]);
            w.F("mFrontSwing", g.mFrontSwing[i]);
            w.F("mBackSwing", g.mBackSwing[i]);
        }
        // Records whether the button exists, not where it is or what state it holds.
        w.B("mMenuButton", g.mMenuButton != nullptr);
        w.Enter("mGun");
        w.WriteGun(g.mGun);
        w.Leave();
        w.Enter("mRunOutRunner");
        w.WritePiece(g.mRunOutRunner);
        w.Leave();
        for (float target : g.mRunOutTarget)
            w.F("mRunOutTarget", target);
        for (const RunOutTrail& trail : g.mRunOutTrails) {
            w.F("trail x", trail.mX);
            w.F("trail y", trail.mY);
            w.F("trail position", trail.mTrackPos);
            w.F("trail speed", trail.mSpeed);
        }
        w.U8("mRunOutTracksLeft", g.mRunOutTracksLeft);
        // The entries are pointers into other containers, so they are written as places. A null
        // entry still writes its three numbers, which keeps the later entries in their positions.
        for (const Piece* mark : g.mGridMarks)
            w.Place("mGridMarks", mark);
        for (const Piece* hit : g.mGridHits)
            w.Place("mGridHits", hit);
        for (const Chain* last : g.mLastSegment)
            w.I("mLastSegment", w.ChainId(last));
        // The title is a character array, so the same bounded read as for the level names applies
        // here and to the lives and coins texts below.
        w.S("mStageTitle", std::string(g.mStageTitle, strnlen(g.mStageTitle, sizeof(g.mStageTitle))));
        w.Enter("mBanner");
        w.B("area", g.mBanner.mArea != nullptr);
        w.I("mTextAlpha", g.mBanner.mTextAlpha);
        w.S("mTitle", g.mBanner.mTitle);
        w.S("mText", g.mBanner.mText);
        w.I("mDuration", g.mBanner.mDuration);
        w.I("mRemaining", g.mBanner.mRemaining);
        w.I("mFadeHalf", g.mBanner.mFadeHalf);
        w.Leave();
        w.Ints("mLevelColors", g.mLevelColors);
        w.Ints("mColorsPresent", g.mColorsPresent);
        w.Ints("mPreferredColors", g.mPreferredColors);
        w.Ints("mBonusKinds", g.mBonusKinds);
        w.I("mMode", g.mMode);
        w.Timer("mBackTimer", g.mBackTimer);
        // Each timer writes both its full duration and its remaining ticks, so two timers with
        // equal time left but different lengths are told apart.
        w.Timer("mSlowTimer", g.mSlowTimer);
        w.Timer("mStopTimer", g.mStopTimer);
        w.Timer("mGuideTimer", g.mGuideTimer);
        w.Timer("mDrunkTimer", g.mDrunkTimer);
        w.Timer("mIntroTimer", g.mIntroTimer);
        w.Timer("mWinTimer", g.mWinTimer);
        w.Timer("mLoseTimer", g.mLoseTimer);
        w.Timer("mCoinShownTimer", g.mCoinShownTimer);
        w.Timer("mCoinPauseTimer", g.mCoinPauseTimer);
        w.Timer("mWobbleTimer", g.mWobbleTimer);
        w.Timer("mFullBarTimer", g.mFullBarTimer);
        w.Rect("mProgressRect", g.mProgressRect);
        w.Rect("mProgressFullRect", g.mProgressFullRect);
        w.Rect("mStatLeftRect", g.mStatLeftRect);
        w.Rect("mStatRightRect", g.mStatRightRect);
        w.Rect("mMenuRect", g.mMenuRect);
        w.Rect("mBannerArea", g.mBannerArea);
        w.Rect("mGoldRect", g.mGoldRect);
        w.Rect("mStageRect", g.mStageRect);
        w.Rect("mLivesRect", g.mLivesRect);
        w.Rect("mScoresRect", g.mScoresRect);
        w.I("mAlarmSparkX", g.mAlarmSparkX);
        w.I("mAlarmSparkY", g.mAlarmSparkY);
        w.I("mChains", static_cast<int64_t>(g.mChains.size()));
        for (size_t c = 0; c < g.mChains.size(); ++c) {
            w.Enter("mChains", c);
            w.WriteChain(g.mChains[c]);
            w.Leave();
        }
        w.Pieces("mShots", g.mShots);
        // The count is that of the nodes alone. The loop reads nodes and chains in pairs and stops
        // at the shorter list, so with 3 nodes and 2 chains it writes a count of 3 and then two
        // pairs.
        w.I("mRemoveNodes", static_cast<int64_t>(g.mRemoveNodes.size()));
        for (size_t i = 0; i < g.mRemoveNodes.size() && i < g.mRemoveChains.size(); ++i) {
            const Chain* chain = g.mRemoveChains[i];
            // The order of the tests matters: ChainId checks the address first, and mPieceList is
            // read only if the chain is in the game. A null or unlisted chain, with id 0 or -1, or
            // an empty one, leaves the node undereferenced and writes a null place; the chain's id
            // on the next line still shows which case it was.
            const bool listed = w.ChainId(chain) > 0 && !chain->mPieceList.empty();
            w.Place("mRemoveNodes", listed ? &*g.mRemoveNodes[i] : nullptr);
            w.I("mRemoveChains", w.ChainId(chain));
        }
        w.I("mGrid", static_cast<int64_t>(g.mGrid.size()));
        for (size_t r = 0; r < g.mGrid.size(); ++r) {
            w.Enter("mGrid", r);
            // Passing false keeps WritePiece from following links, because grid pieces use the
            // link flags as marks.
            w.Pieces("row", g.mGrid[r], false);
            w.Leave();
        }
        w.I("mGridLastColumn", g.mGridLastColumn);
        w.I("mGridRowsMade", g.mGridRowsMade);
        w.I("mGridMaxRows", g.mGridMaxRows);
        w.I("mGridZeroWord", g.mGridZeroWord);
        w.Pieces("mFenixRunners", g.mFenixRunners);
        // The target is written as a chain number, so 0 means that no target is set.
        w.I("mFenixTarget", w.ChainId(g.mFenixTarget));
        w.I("mFenixCount", g.mFenixCount);
        w.I("mSpotArrowFrame", g.mSpotArrowFrame);
        w.F("mProgressShown", g.mProgressShown);
        w.F("mProgressTarget", g.mProgressTarget);
        w.F("mProgressPixels", g.mProgressPixels);
        w.F("mLevelScore", g.mLevelScore);
        // A null text is replaced by an empty one, since a std::string must not be built from a
        // null pointer. Null and empty therefore look the same in the output.
        w.S("mPauseText", g.mPauseText != nullptr ? g.mPauseText : "");
        w.S("mLivesText", std::string(g.mLivesText, strnlen(g.mLivesText, sizeof(g.mLivesText))));
        w.S("mCoinsText", std::string(g.mCoinsText, strnlen(g.mCoinsText, sizeof(g.mCoinsText))));
        w.I("mGems", static_cast<int64_t>(g.mGems.size()));
        for (size_t i = 0; i < g.mGems.size(); ++i) {
            const FallingGem& gem = g.mGems[i];
            w.Enter("mGems", i);
            w.F("mX", gem.mX);
            w.F("mY", gem.mY);
            w.F("mVelX", gem.mVelX);
            w.F("mVelY", gem.mVelY);
            w.F("mDrag", gem.mDrag);
            w.F("mGravity", gem.mGravity);
            w.I("mFrame", gem.mFrame);
            w.B("mImage", gem.mImage != nullptr);
            w.U8("mKind", gem.mKind);
            w.Leave();
        }
        // The four lists are written one after the other, each under its index and with its own
        // count, so an empty list still leaves its mark.
        for (int list = 0; list < 4; ++list) {
            w.Enter("mTrackPoints", static_cast<size_t>(list));
            w.I("count", static_cast<int64_t>(g.mTrackPoints[list].size()));
            for (const CGame::TrackPoint& point : g.mTrackPoints[list]) {
                w.F("x", point.mX);
                w.F("y", point.mY);
                w.I("kind", point.mKind);
            }
            w.Leave();
        }
        w.I("mEyeMarkers", static_cast<int64_t>(g.mEyeMarkers.size()));
        for (size_t i = 0; i < g.mEyeMarkers.size(); ++i) {
            w.Enter("mEyeMarkers", i);
            w.WriteEye(g.mEyeMarkers[i]);
            w.Leave();
        }
        w.I("mOverlayAlpha", g.mOverlayAlpha);
        w.I("mAlarmSparkFrame", g.mAlarmSparkFrame);
        w.I("mAlarmGlowAlpha", g.mAlarmGlowAlpha);
        w.Enter("mPopups");
        w.I("mSpawnX", g.mPopups.mSpawnX);
        w.I("mSpawnY", g.mPopups.mSpawnY);
        w.I("mSpawnColour", g.mPopups.mSpawnColour);
        w.U8("mSpawnKind", g.mPopups.mSpawnKind);
        w.I("mSpawnPoints", g.mPopups.mSpawnPoints);
        w.I("mSpawnCount", g.mPopups.mSpawnCount);
        // Each slot of the fixed array is written, active or not, so whatever an inactive popup
        // still holds is part of the state too.
        for (size_t i = 0; i < kScorePopupCount; ++i) {
            const ScorePopup& p = g.mPopups.mEntries[i];
            w.Enter("entry", i);
            w.I("mX", p.mX);
            w.I("mY", p.mY);
            w.I("mColour", p.mColour);
            w.I("mAlpha", p.mAlpha);
            w.B("mActive", p.mActive);
            w.S("mFirstLine", p.mFirstLine);
            w.S("mSecondLine", p.mSecondLine);
            w.Leave();
        }
        w.Leave();
        w.I("mCarriedPieces", static_cast<int64_t>(g.mCarriedPieces.size()));
        // The range loop gives no index, so it is counted by hand. It runs in the same order as
        // the constructor, so mCarriedPieces[2] in a dump is the piece whose place is 4, 2, 0.
        size_t carried = 0;
        for (const Piece& piece : g.mCarriedPieces) {
            w.Enter("mCarriedPieces", carried++);
            w.WritePiece(piece);
            w.Leave();
        }
        w.I("mCombo", g.mCombo);
        w.S("mScoreText", g.mScoreText);
        w.B("mLost", g.mLost);
        w.B("mInputOn", g.mInputOn);
        w.B("mAlarmGlowFalling", g.mAlarmGlowFalling);
        w.B("mFrozen", g.mFrozen);
        w.B("mComplete", g.mComplete);
        w.B("mWinSoundPlayed", g.mWinSoundPlayed);
    }

    // Writes each play global by its kind, in the table's order.
    struct GlobalWriter {
        // The overloads are picked by the types that ForEachPlayGlobal passes. In most of them the
        // unnamed last parameter carries no data and is there for its type alone. A global of a
        // new kind needs a fitting overload here.
        Writer& mWriter;
        const CGame& mGame;

        // Writes whether the global points at the very game being written. Null and a pointer to
        // another game both give false.
        void operator()(const char* name, CGame*& game, CGame*) { mWriter.B(name, game == &mGame); }
        void operator()(const char* name, int32_t& value, int32_t) { mWriter.I(name, value); }
        void operator()(const char* name, bool& value, bool) { mWriter.B(name, value); }
        template <size_t N>
        void operator()(const char* name, int32_t (&values)[N], int32_t)
        {
            // The length is part of the array's type and cannot vary during a run, so no count is
            // written.
            for (int32_t value : values)
                mWriter.I(name, value);
        }
        void operator()(const char* name, float (&vector)[2], float)
        {
            // The joined name is a temporary that lives until the end of this statement, so its
            // characters are valid during the call but must not be kept after it.
            mWriter.F((std::string(name) + " x").c_str(), vector[0]);
            mWriter.F((std::string(name) + " y").c_str(), vector[1]);
        }
        void operator()(const char* name, Piece& piece, const Piece&)
        {
            mWriter.Enter(name);
            mWriter.WritePiece(piece);
            mWriter.Leave();
        }
        void operator()(const char* name, Chain*& chain, Chain*) { mWriter.I(name, mWriter.ChainId(chain)); }
        // Per track, its count and then each entry by writeEntry.
        template <typename T, typename WriteEntry>
        void WritePerTrack(const char* name, const std::vector<std::vector<T>>& tracks, WriteEntry writeEntry)
        {
            // The outer count and the count per track together fix the shape: two tracks with 2
            // and 1 entries write 2, 2, 1 as counts, while the same three entries split 1 and 2
            // write 2, 1, 2.
            mWriter.I(name, static_cast<int64_t>(tracks.size()));
            for (size_t t = 0; t < tracks.size(); ++t) {
                mWriter.Enter(name, t);
                mWriter.I("count", static_cast<int64_t>(tracks[t].size()));
                for (const T& entry : tracks[t])
                    writeEntry(entry);
                mWriter.Leave();
            }
        }
        void operator()(const char* name, std::vector<std::vector<TrackPointAngle>>& tracks,
            const std::vector<std::vector<TrackPointAngle>>&)
        {
            // Each entry becomes two values under names without an index; their order within the
            // track tells them apart.
            WritePerTrack(name, tracks, [&](const TrackPointAngle& angle) {
                mWriter.F("angle", angle.mAngle);
                mWriter.B("flip", angle.mFlip);
            });
        }
        void operator()(const char* name, std::vector<std::vector<std::pair<int32_t, int32_t>>>& tracks,
            const std::vector<std::vector<std::pair<int32_t, int32_t>>>&)
        {
            WritePerTrack(name, tracks, [&](const std::pair<int32_t, int32_t>& stretch) {
                mWriter.I("first", stretch.first);
                mWriter.I("last", stretch.second);
            });
        }
        void operator()(const char* name, LevelData& level, const LevelData&)
        {
            mWriter.Enter(name);
            mWriter.WriteLevel(level);
            mWriter.Leave();
        }
        void operator()(const char* name, DrunkDrift& drift, const DrunkDrift&)
        {
            mWriter.F((std::string(name) + " x").c_str(), drift.mX);
            mWriter.F((std::string(name) + " y").c_str(), drift.mY);
            mWriter.B((std::string(name) + " backwards").c_str(), drift.mBackwards);
        }
        // As with the emitter's image, only its presence is recorded and not its pixels or
        // address.
        void operator()(const char* name, OwnedGlobal<Image> image) { mWriter.B(name, image.mPointer != nullptr); }
        void operator()(const char* name, KeptGlobal<std::atomic<uint8_t>> state)
        {
            // The cast reads the atomic's current value as a plain byte, which then goes out as an
            // integer.
            mWriter.I(name, static_cast<uint8_t>(state.mValue));
        }
        // The flyers are recorded through their own saved form: SavedSize gives the length and
        // Write fills a buffer of that many bytes, so the two must agree or Write would run past
        // the end.
        void operator()(const char* name, GameFlyerSet*& flyers, GameFlyerSet*)
        {
            mWriter.Enter(name);
            if (flyers != nullptr) {
                const int32_t size = flyers->SavedSize();
                // A negative size is turned into 0 before the cast, as it would otherwise become a
                // huge unsigned length. The buffer starts zeroed, so a byte that Write leaves
                // alone has the same value in each run.
                std::string block(static_cast<size_t>(size > 0 ? size : 0), '\0');
                if (size > 0)
                    flyers->Write(reinterpret_cast<uint8_t*>(block.data()));
                mWriter.S("block", block);
            } else {
                // With no flyer set the entry is still written, as an empty block, so the sequence
                // of values keeps its shape. A set with a saved size of 0 gives the same output.
                mWriter.S("block", "");
            }
            mWriter.Leave();
        }
    };

    void WriteGlobals(Writer& w, const CGame& g)
    {
        GlobalWriter globals { w, g };
        // Calls the writer once for each global in the table, so the table's order decides the
        // order of the output.
        ForEachPlayGlobal(globals);
        // The particle emitters follow the table, with their count in front and each one under its
        // index.
        w.I("emitters", static_cast<int64_t>(gParticleEffect.mEmitters.size()));
        for (size_t i = 0; i < gParticleEffect.mEmitters.size(); ++i) {
            w.Enter("gParticleEffect", i);
            w.WriteEmitter(gParticleEffect.mEmitters[i]);
            w.Leave();
        }
    }

} // namespace

// Reads the game, the globals and the profile and writes them to out in one pass. The Writer is
// made afresh on each call because its address index fits the game just as it stands now.
void WriteGameState(StateStream& out, const CGame& game, const PlayContext& context)
{
    Writer w(out, game);
    WriteScreen(w, game);
    WriteGlobals(w, game);
    w.Enter("profile");
    const int mode = game.mMode;
    // The profile is used only if there is one and the mode is a valid index into its arrays. The
    // test for a profile guards the pointer, and the range test guards the arrays: a mode of -1,
    // or one equal to kModeCount, writes three zeros.
    const bool known = HasCurrentProfile() && mode >= 0 && mode < kModeCount;
    w.I("score", known ? gCurrentProfile->mScore[mode] : 0);
    w.I("lives", known ? gCurrentProfile->mLives[mode] : 0);
    w.I("gold", known ? gCurrentProfile->mGold[mode] : 0);
    w.Leave();
    // The next number is drawn from a copy, which shows where the generator stands without moving
    // it on. Drawing from gRandom itself would give the game a different number after each write
    // and change the run being observed.
    MersenneTwister copy = gRandom;
    w.I("next random", copy.Next());
    // The whole log is written in its stored order with its length in front, so calls made in a
    // different order give a different sequence even when the game's fields are equal.
    w.I("log", static_cast<int64_t>(context.mLog.size()));
    for (const std::string& call : context.mLog)
        w.S("call", call);
}

} // namespace Kolvi
