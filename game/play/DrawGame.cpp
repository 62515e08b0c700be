/*
 * Paints the play screen from back to front. CGame::Draw fixes the layering and hands the work to
 * the track, field, HUD and gem helpers, while the gun, shots, flyers, popups and banner draw
 * themselves. Most positions add mSlideX so that the screen can slide as one. DrawOverlay paints
 * the dark veil and pause text, which Draw requests only once the slide is over.
 */
#include "framework/geometry/Transform2D.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/MemoryImage.h"
#include "game/foundation/FlyerSet.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Particles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/DrawHelpers.h"
#include "game/play/Game.h"
#include "game/play/GameFlyerSet.h"
#include "game/play/GeometryHelpers.h"

namespace Kolvi {

namespace {

    void DrawVornBy(Graphics& g, const Piece& piece)
    {
        // The acceleration option chooses between the scaled and rotated look and the one made of
        // unrotated cels.
        if (gOptionAcceleration != 0)
            piece.Draw(g);
        else
            piece.DrawSimple(g);
    }

    void DrawImageAt(Graphics& g, Image* image, const LayoutRect& rect, int32_t o)
    {
        if (image != nullptr)
            g.DrawImage(image, rect.mX + o, rect.mY);
    }

} // namespace

void CGame::Draw(Graphics* g)
{
    // The base menu paints first, as everything below has to lie over it.
    CBaseMenu::Draw(g);
    const bool arcade = gGameMode == MODE_ARCADE;
    // Arcade pieces stand in mGrid, so empty chains end the drawing only in the track modes.
    if (!arcade && mChains.empty())
        return;
    if (arcade) {
        DrawDangerLine(*g);
        DrawGrid(*g);
    } else {
        DrawTracks(*g);
    }
    DrawFieldItems(*g);
    mGun.Draw(*g);
    for (const Piece& shot : mShots)
        shot.Draw(*g);
    if (gGameFlyers != nullptr)
        gGameFlyers->Draw(g, static_cast<float>(mSlideX));
    if (mGuideTimer.IsRunning())
        DrawAimGuide(*g);
    DrawHud(g);
    if (gGreyScreen != nullptr) {
        // The grey picture is blended over all that was drawn so far, the HUD included. Popups,
        // particles, gems and the banner come later and so stay in full colour above it.
        BeginColourised(*g, Color(255, 255, 255, gGreyScreenAlpha));
        g->DrawImage(gGreyScreen, mSlideX, 0);
        EndColourised(*g);
    }
    mPopups.Draw(g);
    gParticleEffect.Draw(g);
    DrawGems(*g);
    // DrawOverlay fills the window from its corner without the slide offset, so asking for it
    // during a slide would darken the area beside the moving screen as well.
    if ((mFrozen || mOverlayAlpha != 0) && mSlideX == 0)
        QueueOverlay(2);
    mBanner.Draw(g);
}

void CGame::DrawOverlay(Graphics* g)
{
    const int32_t width = mApp != nullptr ? mApp->GetWindowWidth() : 0;
    const int32_t height = mApp != nullptr ? mApp->GetWindowHeight() : 0;
    g->SetColor(Color(0, 0, 0, mOverlayAlpha));
    g->FillRect(0, 0, width, height);
    // Without a pause text the veil alone is shown.
    if (mPauseText == nullptr)
        return;
    g->SetFont(FONT_GENERAL);
    const int32_t w = FONT_GENERAL != nullptr ? FONT_GENERAL->StringWidth(mPauseText) : 0;
    // A veil from 128 up gives 256, which packs as opaque.
    g->SetColor(Color(255, 255, 255, 2 * mOverlayAlpha));
    // The text is centred across the window: 200 pixels of text in an 800 pixel window start at
    // 300.
    g->DrawString(mPauseText, (width - w) / 2, height / 2);
}

// The chains and runners are drawn between the two track layers, so the parts in the second layer
// cover them. Moving anything past that last layer would lift it out of the tubes.
void CGame::DrawTracks(Graphics& g) const
{
    if (mApp != nullptr && mApp->mTrackLayer1 != nullptr)
        g.DrawImage(mApp->mTrackLayer1, mSlideX, 0);
    if (mApp != nullptr) {
        const float o = static_cast<float>(mSlideX);
        for (const TrackPoint& p : mTrackPoints[0]) {
            // The connectors are drawn afresh on each frame rather than from a layer. A point at
            // (100, 50) without a slide puts its image at (113, 80.5).
            if (Image* image = mApp->GetConnectorImage(p.mKind))
                g.DrawImageSubpixel(image, o + p.mX + 18.0f - 5.0f, p.mY + 36.0f - 5.5f);
        }
    }
    DrawTrackEyes(g);
    for (const Chain& chain : mChains) {
        // Inactive chains keep their place in mChains but are not shown.
        if (!chain.mActive)
            continue;
        if (gOptionAcceleration != 0)
            chain.Draw(g);
        else
            chain.DrawSimple(g);
    }
    for (const Piece& runner : mFenixRunners)
        DrawVornBy(g, runner);
    DrawRunOut(g);
    if (mApp != nullptr && mApp->mTrackLayer2 != nullptr)
        g.DrawImage(mApp->mTrackLayer2, mSlideX, 0);
}

void CGame::DrawTrackEyes(Graphics& g) const
{
    const int32_t o = mSlideX;
    for (const EyeMarker& m : mEyeMarkers) {
        // The target is drawn for every marker before its eyes, with the danger level as the cel
        // index.
        if (mFinalTargetImage != nullptr)
            g.DrawImageCel(mFinalTargetImage, m.mMarkerX + o, m.mMarkerY, m.mDangerLevel);
        if (m.mState == EYE_CLOSED) {
            if (mFinalEyeImage != nullptr) {
                // The pupil's offset is cut to whole pixels before it is added, so an offset of
                // 3.7 moves the eye image by 3.
                g.DrawImage(mFinalEyeImage, TruncToInt(m.mPupil1X) + m.mEye1X + o, TruncToInt(m.mPupil1Y) + m.mEye1Y);
                g.DrawImage(mFinalEyeImage, TruncToInt(m.mPupil2X) + m.mEye2X + o, TruncToInt(m.mPupil2Y) + m.mEye2Y);
            }
            continue;
        }
        if (mEyeAlarmImage == nullptr)
            continue;
        // Alarmed eyes stand at full strength; the other states that reach this point fade with
        // the marker's alpha.
        const bool fading = m.mState != EYE_ALARMED;
        if (fading)
            BeginColourised(g, Color(255, 255, 255, m.mAlpha));
        g.DrawImageCel(mEyeAlarmImage, m.mEye1X + o - 10, m.mEye1Y - 10, m.mEye1Frame);
        g.DrawImageCel(mEyeAlarmImage, m.mEye2X + o - 10, m.mEye2Y - 10, m.mEye2Frame);
        if (fading)
            EndColourised(g);
    }
}

void CGame::DrawRunOut(Graphics& g) const
{
    // The run-out is shown for a completed level that still has tracks to run, until the win timer
    // starts, and never for a lost one.
    if (mRunOutTracksLeft == 0 || !mComplete || mWinTimer.IsRunning() || mLost)
        return;
    DrawVornBy(g, mRunOutRunner);
    Image* spark = gGameImages.mSparkSleif;
    if (spark == nullptr)
        return;
    // The trails stay where they are while the screen slides.
    for (int32_t i = 0; i < 6; ++i) {
        // The trail's number is also its cel, so the six trails show six successive pictures of
        // the spark.
        const RunOutTrail& t = mRunOutTrails[i];
        if (gOptionAcceleration != 0)
            g.DrawImageCelSubpixel(spark, t.mX + 13.0f, t.mY + 28.0f, 0, i, false);
        else
            g.DrawImageCel(spark, TruncToInt(t.mX) - 5, TruncToInt(t.mY) + 10, i);
    }
}

void CGame::DrawFieldItems(Graphics& g) const
{
    const int32_t o = mSlideX;
    const LevelVariant& variant = CurrentVariant();
    for (const LevelSpot& s : variant.mSpots) {
        if (gGameImages.mDempher != nullptr)
            g.DrawImageCel(gGameImages.mDempher, s.mX + o, s.mY, mSpotArrowFrame);
        if (gGameImages.mDempherArrow != nullptr) {
            Transform2D t;
            t.RotateRad(s.mAngle);
            // The transformed draw is placed by the image's centre, so 17 leads from the spot's
            // corner to the point the arrow turns about. The base above is placed by its corner
            // and needs no such shift.
            g.DrawImageTransformedCel(gGameImages.mDempherArrow, static_cast<float>(s.mX + o + 17),
                static_cast<float>(s.mY + 17), 0, mSpotArrowFrame, t);
        }
    }
    // A negative index means that no coin is out. The upper bound is checked too, because the
    // index is global while the event list belongs to the current variant.
    if (gCoinEventIndex >= 0 && static_cast<size_t>(gCoinEventIndex) < variant.mEvents.size() && !mLost
        && !mWinTimer.IsRunning() && gGameImages.mCoin != nullptr) {
        const LevelEvent& e = variant.mEvents[static_cast<size_t>(gCoinEventIndex)];
        // The event's position is the coin's centre: an event at (200, 100) puts the image's
        // corner at (182, 82).
        g.DrawImageCel(gGameImages.mCoin, e.mX + o - 18, e.mY - 18, gCoinFrame);
    }
}

void CGame::DrawHud(Graphics* g)
{
    const int32_t o = mSlideX;
    DrawImageAt(*g, mStatLeftImage, mStatLeftRect, o);
    DrawImageAt(*g, mStatRightImage, mStatRightRect, o);
    if (mProgressImage != nullptr && !mComplete) {
        // The bar grows by showing a wider slice of its image from the left: a progress of 57.9
        // shows 57 columns. Once the level is complete, the full image replaces it.
        const Rect part(0, 0, TruncToInt(mProgressPixels), mProgressRect.mHeight);
        g->DrawImage(mProgressImage, mProgressRect.mX + o, mProgressRect.mY, part);
    } else if (mComplete) {
        DrawImageAt(*g, mProgressFullImage, mProgressFullRect, o);
    }
    // Carries a layout rectangle over to the slid screen, as the word wrapping takes a plain Rect.
    const auto rect = [o](const LayoutRect& r) { return Rect(r.mX + o, r.mY, r.mWidth, r.mHeight); };
    g->SetColor(Color(0, 0, 0));
    g->SetFont(FONT_GENERAL_BLACK);
    DrawWordWrapped(g, rect(mStageRect), mStageTitle, 0, 0);
    g->SetFont(FONT_NUMBER_SMALL);
    DrawWordWrapped(g, rect(mScoresRect), mScoreText, 0, 0);
    g->DrawString(mLivesText, mLivesRect.mX + o, mLivesRect.mY);
    g->DrawString(mCoinsText, mGoldRect.mX + o, mGoldRect.mY);
    if (gShowCoinEvents) {
        // A developer display, fixed to the window.
        g->SetColor(Color(255, 0, 0));
        for (const LevelEvent& e : CurrentVariant().mEvents)
            g->DrawRect(e.mX - 18, e.mY - 18, 36, 36);
    }
}

void CGame::DrawGems(Graphics& g) const
{
    for (const FallingGem& gem : mGems) {
        // The position is cut to whole pixels once, before the glow's offset, so the glow and the
        // gem move in step.
        const int32_t x = TruncToInt(gem.mX) + mSlideX;
        const int32_t y = TruncToInt(gem.mY);
        if (gGameImages.mGlow != nullptr)
            g.DrawImage(gGameImages.mGlow, x - 18, y - 18);
        if (gem.mImage != nullptr)
            g.DrawImageCel(gem.mImage, x, y, gem.mFrame);
    }
}

} // namespace Kolvi
