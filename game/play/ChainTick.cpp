/*
 * Runs one tick of play: UpdateChains steps the shots, then the chains, then deals with defeat, a
 * pending colour removal, the runners, victory and the eye markers. The order matters, since
 * defeat and victory read the mChainActive that UpdateSegments has just set. A true return from
 * the shot steps or from UpdateChains ends the tick at once, and the remaining stages are left
 * out. The win timer doubles as state: while it runs, the chains stand still and the eyes stay
 * closed.
 */
#include "framework/util/Random.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Chain.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/PlayGlobals.h"

#include <algorithm>
#include <cmath>

namespace Kolvi {

namespace {

    // Compared with a squared distance: 150 is a radius of about 12.2, and the 300 below one of
    // about 17.3.
    constexpr float kDeflectDistance = 150.0f;
    constexpr float kCoinDistance = 300.0f;
    constexpr int32_t kDrunkTicks = 40;

    int32_t Elapsed(const TickTimer& timer) { return timer.mDuration - timer.mRemaining; }

    void StartTimer(TickTimer& timer, int32_t ticks)
    {
        timer.mDuration = ticks;
        timer.mRemaining = ticks;
    }

    std::string Text(CGame& game, const char* key)
    {
        const char* text = game.GetText(key);
        return text != nullptr ? std::string(text) : std::string();
    }

} // namespace

// Walls, the drunk drift, deflectors, the coin, the gems and the move of the
// shot at index; true when the tick ends. The shot may be used up: the
// caller goes on at the same index then (see the return through index).
bool CGame::StepShotAfterHit(size_t index)
{
    Piece* s = &mShots[index];
    const bool bounced = s->mVelX < 0.0f ? s->BounceLeft() : s->BounceRight();
    if (bounced && s->mKind == KIND_NINJA) {
        SplitNinja(static_cast<int32_t>(index));
        // Taken again, because a split may change mShots and move its elements.
        s = &mShots[index];
    }
    if (s->mKind == KIND_DRUNK_BOMB) {
        // Each time the 40 ticks are up, the drift turns round and gets a new strength of 0 to 3,
        // at nearly a right angle to the shot's heading, 1.57 being about a quarter turn. A
        // strength of 0 leaves the flight straight. gDrunkDrift and mDrunkTimer are shared, so
        // several such shots sway together.
        if (!mDrunkTimer.IsRunning()) {
            gDrunkDrift.mBackwards = !gDrunkDrift.mBackwards;
            const float r = static_cast<float>(Rand() % 4);
            gDrunkDrift.mY = std::cos(s->mAngle + 1.57f) * r;
            gDrunkDrift.mX = std::sin(s->mAngle + 1.57f) * r;
            StartTimer(mDrunkTimer, kDrunkTicks);
        } else if (gDrunkDrift.mBackwards) {
            s->mX -= gDrunkDrift.mX;
            s->mY -= gDrunkDrift.mY;
        } else {
            s->mX += gDrunkDrift.mX;
            s->mY += gDrunkDrift.mY;
        }
    }
    for (const LevelSpot& spot : CurrentVariant().mSpots) {
        const float x = static_cast<float>(spot.mX);
        const float y = static_cast<float>(spot.mY);
        // Once turned, the shot has the spot's angle, so the second test keeps it from being set
        // back to the spot on every tick.
        if (SquaredDistance(s->mX, s->mY, x, y) < kDeflectDistance && s->mAngle != spot.mAngle) {
            s->mX = x - 4.0f;
            s->mY = y - 4.0f;
            s->mVelX = spot.mVelocityX;
            s->mVelY = spot.mVelocityY;
            s->mAngle = spot.mAngle;
            const int32_t sounds[] = { SOUND_STOLB_0, SOUND_STOLB_1, SOUND_STOLB_2 };
            PlaySound(sounds[Rand() % 3]);
        }
    }
    const std::vector<LevelEvent>& events = CurrentVariant().mEvents;
    // An index outside the event list means that there is no coin to collect.
    if (gCoinEventIndex >= 0 && static_cast<size_t>(gCoinEventIndex) < events.size()) {
        const LevelEvent& coin = events[static_cast<size_t>(gCoinEventIndex)];
        const float x = static_cast<float>(coin.mX - 18);
        const float y = static_cast<float>(coin.mY - 18);
        if (SquaredDistance(s->mX, s->mY, x, y) < kCoinDistance) {
            CollectCoin(coin.mX - 18, coin.mY - 18);
            // These two fly on after taking the coin, while other kinds burst and are used up.
            // Either way the move below is skipped for this tick.
            if (s->mKind == KIND_NINJA || s->mKind == KIND_ROCKET)
                return false;
            BigBurstAtPiece(s->mX, s->mY, static_cast<int>(s->mColor));
            BurstAtPiece(s->mX, s->mY, static_cast<int>(s->mColor));
            s->mState = PIECE_NONE;
            mShots.erase(mShots.begin() + static_cast<std::ptrdiff_t>(index));
            return false;
        }
    }
    if (CatchGem(mShots.begin() + static_cast<std::ptrdiff_t>(index)))
        return true;
    s->mX += s->mVelX;
    s->mY += s->mVelY;
    return false;
}

bool CGame::StepShots()
{
    size_t i = 0;
    while (i < mShots.size()) {
        Piece& s = mShots[i];
        if (s.IsOffScreen()) {
            s.mState = PIECE_NONE;
            if (s.mKind == KIND_PLAIN)
                mCombo = 0;
            if ((s.mKind == KIND_ROCKET || s.mKind == KIND_ROCKET_BOMB) && s.mColor != 0)
                PayCarried(s, static_cast<int32_t>(s.mColor));
            // The erase puts the next shot at i, so i stays as it is.
            mShots.erase(mShots.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        s.Update();
        if (s.mState != PIECE_FLYING) {
            ++i;
            continue;
        }
        if (s.mKind == KIND_NINJA && s.mY <= static_cast<float>(gNinjaSplitY)) {
            SplitNinja(static_cast<int32_t>(i));
        } else {
            bool hit = false;
            for (size_t c = mChains.size(); c-- > 0;) {
                if (mChains[c].mActive && HitChains(mChains[c], static_cast<int32_t>(i))) {
                    hit = true;
                    break;
                }
            }
            if (hit) {
                // The scan starts over: the rest of this turn goes to the
                // first shot, and the scan goes on with the second.
                if (mShots.empty())
                    return false;
                i = 0;
            }
        }
        // Measured after any hit, so that only a shot used up in StepShotAfterHit keeps i in
        // place.
        const size_t before = mShots.size();
        if (StepShotAfterHit(i))
            return true;
        if (mShots.size() >= before)
            ++i;
    }
    return false;
}

void CGame::UpdateSegments()
{
    mChainActive = false;
    if (mWinTimer.IsRunning()) {
        for (const Chain& chain : mChains)
            mChainActive = mChainActive || chain.mActive;
    } else {
        // LaunchChain may wake a slot during this loop; one further on is updated in the same
        // tick, an earlier one in the next. mChainActive is set before the update, so a chain that
        // ends here still counts until the next tick.
        for (Chain& chain : mChains) {
            if (!chain.mActive)
                continue;
            mChainActive = true;
            chain.Update(*this);
        }
    }
    // Popped pieces leave their lists once every segment has moved.
    for (Chain* chain : mRemoveChains) {
        chain->mPieceList.remove_if([](const Piece& piece) { return piece.mState == PIECE_GONE; });
    }
    mRemoveNodes.clear();
    mRemoveChains.clear();
}

// Without a valid profile or mode lives is 0, which gives the game over text.
void CGame::ShowLoseBanner()
{
    StartTimer(mLoseTimer, 400);
    const PlayerProfile* profile = CurrentProfile();
    const int32_t lives = profile != nullptr && mMode >= 0 && mMode < kModeCount ? profile->mLives[mMode] : 0;
    if (lives == 1)
        mBanner.Show(&mBannerArea, Text(*this, "try_again"), Text(*this, "last_life"), true, 400);
    else if (lives > 1)
        mBanner.Show(&mBannerArea, Text(*this, "try_again"), Text(*this, "lost_live"), true, 400);
    else
        mBanner.Show(&mBannerArea, Text(*this, "game_over"), std::string(), true, 400);
}

void CGame::BlinkAlarmedEyes(EyeMarker& marker)
{
    // The test for a positive period also guards the modulo. With 5 rows the frames run 4, 3, 2, 1
    // and back to 4; row 0 is left out.
    if (marker.mEyePeriod > 0 && mUpdateCount % marker.mEyePeriod == 0) {
        const int32_t last = CelRowCount(mEyeAlarmImage) - 1;
        if (--marker.mEye1Frame <= 0)
            marker.mEye1Frame = last;
        if (--marker.mEye2Frame <= 0)
            marker.mEye2Frame = last;
    }
}

// The first part chooses the state from the watched chain, and the switch acts on it in the same
// tick. Opening raises mAlpha by 3 a tick to 255 and closing lowers it to 3, so a full swing takes
// 84 ticks.
void CGame::StepEyeMarker(EyeMarker& marker, int32_t track)
{
    if (mWinTimer.IsRunning()) {
        marker.mState = EYE_CLOSED;
        marker.mEyePeriod = 10;
        marker.mDangerLevel = 0;
        return;
    }
    Chain* watched = marker.mChain;
    const bool live = watched != nullptr && watched->mActive && !watched->mPieceList.empty();
    if (!live && marker.mState != EYE_CLOSING)
        marker.mState = EYE_CLOSING;
    const TrackData* data = static_cast<size_t>(track) < gLevelData.mTracks.size()
        ? &gLevelData.mTracks[static_cast<size_t>(track)]
        : nullptr;
    if (mLost) {
        if (track < 20 && mLastSegment[track] != nullptr && mChainActive) {
            marker.mState = EYE_ALARMED;
            marker.mEyePeriod = 10;
            marker.mDangerLevel = 5;
        }
    } else if (live && data != nullptr) {
        const Piece& head = *watched->mHead;
        // Keeps the watched chain whose head is furthest along its track; one that has died gives
        // way to the next live one.
        if (gNearestChain == nullptr || !gNearestChain->mActive || gNearestChain->mPieceList.empty()
            || head.mTrackPos > gNearestChain->mHead->mTrackPos)
            gNearestChain = watched;
        if (data->IsNearEnd(head)) {
            if (marker.mState != EYE_ALARMED) {
                marker.mState = EYE_OPENING;
                marker.mOpenedAt = head.mTrackPos + 15.0f;
            }
        } else if (marker.mState == EYE_ALARMED) {
            marker.mState = EYE_CLOSING;
        }
    }
    switch (marker.mState) {
    case EYE_ALARMED: {
        if (mUpdateCount % 200 == 0)
            PlaySound(SOUND_WARNING);
        BlinkAlarmedEyes(marker);
        if (!mLost && live && data != nullptr) {
            const float length = static_cast<float>(data->PointCount());
            const float p = watched->mHead->mTrackPos;
            if (p < length - 1.0f) {
                const int32_t room = TruncToInt(length - p);
                // With 100 or more points left d ends up as 0, with 50 it is 1 and with 20 it is
                // 4. From there it rises steeply until the last row of the image caps it.
                int32_t d = room > 0 ? 100 / room - 1 : 0;
                d = std::max(0, std::min(d, CelRowCount(mFinalTargetImage) - 1));
                if (d > marker.mMouthLevel)
                    PlaySound(SOUND_OPEN_MUND);
                else if (d < marker.mMouthLevel)
                    PlaySound(SOUND_CLOSE_MUND);
                marker.mMouthLevel = d;
                // Greater danger shortens the period in steps of 2 and less danger lengthens it,
                // between 2 and 10, so the eyes blink faster as the head nears the end.
                if (marker.mDangerLevel > d && marker.mEyePeriod < 10)
                    marker.mEyePeriod += 2;
                else if (marker.mDangerLevel < d && marker.mEyePeriod > 2)
                    marker.mEyePeriod -= 2;
                marker.mDangerLevel = d;
            }
        }
        break;
    }
    case EYE_OPENING:
        if (marker.mAlpha < 253)
            marker.mAlpha += 3;
        else
            marker.mState = EYE_ALARMED;
        break;
    case EYE_CLOSING:
        if (marker.mAlpha > 3) {
            marker.mAlpha -= 3;
        } else {
            marker.mState = EYE_CLOSED;
            marker.mEyePeriod = 10;
            marker.mDangerLevel = 0;
        }
        break;
    default:
        break;
    }
}

bool CGame::UpdateChains()
{
    if (StepShots())
        return true;
    UpdateSegments();

    if (mLost) {
        // Elapsed is 399 when one of the 400 ticks is left. The level is ended before the timer
        // stops, as the next test would otherwise show the banner again.
        if (Elapsed(mLoseTimer) == 399) {
            EndLostLevel();
            return true;
        }
        if (!mChainActive && !mLoseTimer.IsRunning()) {
            ShowLoseBanner();
            return true;
        }
    }

    // A value of -1 means nothing is pending. The colour is removed at this point because no chain
    // is walking its list; 5 pieces pay 500.
    if (gPendingColorBomb != -1) {
        const int32_t colour = gPendingColorBomb;
        const int32_t n = static_cast<int32_t>(RemoveColor(static_cast<uint32_t>(colour)));
        AddScore(n * 100);
        mPopups.SpawnAt(n * 100, 0, POPUP_COMBO, gPendingColorBombX, gPendingColorBombY, colour);
        gPendingColorBomb = -1;
    }

    if (StepFenixRunner())
        return true;
    StepRunOutRunner();

    // The running win timer keeps this from firing again on the next tick; it lasts 500 ticks, 20
    // longer than the banner.
    if (mComplete && !mWinTimer.IsRunning() && !mLost && !mChainActive && mRunOutTracksLeft == 0) {
        mBanner.Show(&mBannerArea, Text(*this, "level_up"), Text(*this, "congra"), true, 480);
        StartTimer(mWinTimer, 500);
        if (mApp != nullptr)
            mApp->StopMusic(mApp->mStage + 1);
        PlaySound(SOUND_WIN);
    }

    // Done last, so that the eyes follow the chains' new positions and a win or loss from this
    // same tick.
    for (size_t m = 0; m < mEyeMarkers.size(); ++m)
        StepEyeMarker(mEyeMarkers[m], static_cast<int32_t>(m));
    return false;
}

} // namespace Kolvi
