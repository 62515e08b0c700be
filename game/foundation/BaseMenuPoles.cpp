/*
 * Paints the poles and palms at the two sides of a menu screen, back to front: shadows, back
 * leaves, pole, front leaves, single leaf. DrawPoles is the entry. It hands over to
 * DrawFadingPoles while the application reports a running landscape fade, and otherwise draws the
 * current stage, with the leaves turned by the swing angles kept in CBaseMenu or placed unrotated.
 * Both paths take the pole image and its offsets from ChoosePole and add mSlideX to every x, so
 * the decoration moves with the sliding screen.
 */
#include "framework/geometry/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Profiles.h"

namespace Kolvi {

namespace {

constexpr int kPasses = 5;

// The pole image of a stage and its two x offsets, from the current profile.
struct PoleChoice {
    Image* mImage = nullptr;
    int mLeftOffset = 0;
    int mRightOffset = 0;
};

// Without any profile: pole 0 without offsets. Profile values are used only
// inside their ranges: another pass draws no pole, another stage number
// takes no offsets.
PoleChoice ChoosePole(GameContext& app, int stage)
{
    // With a mode out of range these defaults are returned as they are, and DrawPlain skips the
    // null image, so the palms still appear without a pole.
    PoleChoice choice;
    PlayerProfile* profile = CurrentProfile();
    if (profile == nullptr) {
        choice.mImage = app.mStagePoles[stage][0];
        return choice;
    }
    const int mode = gGameMode;
    if (mode < 0 || mode >= kModeCount)
        return choice;
    const int pass = profile->mPass[mode];
    if (pass >= 0 && pass < kPasses)
        choice.mImage = app.mStagePoles[stage][pass];
    // The offsets go by the profile's own stage number, not by the stage argument that picks the
    // image row. They are set even when the pass was out of range: pass 5 with number 3 gives no
    // image but the offsets of entry 3.
    const int number = profile->mStage[mode];
    if (number >= 1 && number <= 5) {
        choice.mLeftOffset = gPoleOffsets[number][0];
        choice.mRightOffset = gPoleOffsets[number][1];
    }
    return choice;
}

void DrawPlain(Graphics* g, Image* image, int x, int y)
{
    if (image != nullptr)
        g->DrawImage(image, x, y);
}

// Centred on (x, y), rotated by angle.
void DrawTurned(Graphics* g, Image* image, float angle, int x, int y)
{
    if (image == nullptr)
        return;
    Transform2D transform;
    transform.RotateRad(angle);
    g->DrawImageTransformed(image, transform, static_cast<float>(x), static_cast<float>(y));
}

bool IsStage(int stage)
{
    // The stage indexes every image array used here, so both draw methods test it before their
    // first lookup.
    return stage >= 0 && stage < kStageSlots;
}

} // namespace

void CBaseMenu::DrawPoles(Graphics* g)
{
    // A LayoutRect starts with x 0, so nothing is drawn until mPoleRight has been filled in.
    if (mApp == nullptr || mPoleRight.mX == 0)
        return;
    const LandscapeFade fade = mApp->GetLandscapeFade();
    if (fade.mRunning) {
        DrawFadingPoles(g, fade.mTargetStage, fade.mAlpha);
        return;
    }
    const int st = mApp->mStage;
    if (!IsStage(st))
        return;

    const int s = mSlideX;
    const LayoutRect& L = mPoleLeft;
    const LayoutRect& R = mPoleRight;
    const bool turned = gOptionAcceleration != 0;
    GameContext& app = *mApp;

    DrawPlain(g, app.mPalmShadow[st], L.mX + s - 138, L.mY + 498);
    DrawPlain(g, app.mPalmShadow[st], R.mX + s - 138, R.mY + 498);
    if (turned) {
        DrawTurned(g, app.mPalmLeafsBack[st], mBackSwing[0], L.mX + s + 20, L.mY);
        DrawTurned(g, app.mPalmLeafsBack[st], mBackSwing[1], R.mX + s + 20, R.mY);
    } else {
        // DrawTurned takes a centre, while DrawPlain hands its point straight to DrawImage, hence
        // +20 there and -150 here for the same leaves. Moving a palm means adjusting both
        // branches.
        DrawPlain(g, app.mPalmLeafsBack[st], L.mX + s - 150, L.mY - 40);
        DrawPlain(g, app.mPalmLeafsBack[st], R.mX + s - 150, R.mY - 40);
    }
    const PoleChoice pole = ChoosePole(app, st);
    DrawPlain(g, pole.mImage, L.mX + s + pole.mLeftOffset, L.mY);
    DrawPlain(g, pole.mImage, R.mX + s + pole.mRightOffset, R.mY);
    if (turned) {
        DrawTurned(g, app.mPalmLeafsFront[st], mFrontSwing[0], L.mX + s + 20, L.mY);
        DrawTurned(g, app.mPalmLeafsFront[st], mFrontSwing[1], R.mX + s + 20, R.mY);
        DrawTurned(g, app.mPalmLeaf[st], mLeafSwing[0], L.mX + s + 40, L.mY);
        DrawTurned(g, app.mPalmLeaf[st], mLeafSwing[1], R.mX + s + 20, R.mY);
    } else {
        DrawPlain(g, app.mPalmLeafsFront[st], L.mX + s - 140, L.mY - 40);
        DrawPlain(g, app.mPalmLeafsFront[st], R.mX + s - 140, R.mY - 40);
        DrawPlain(g, app.mPalmLeaf[st], L.mX + s - 20, L.mY - 40);
        DrawPlain(g, app.mPalmLeaf[st], R.mX + s - 20, R.mY - 40);
    }
}

// While the landscape cross-fades: the stage fading in, unrotated, with
// the landscape's fade showing through.
void CBaseMenu::DrawFadingPoles(Graphics* g, int stage, int fadeAlpha)
{
    if (!IsStage(stage))
        return;
    const int s = mSlideX;
    const LayoutRect& L = mPoleLeft;
    const LayoutRect& R = mPoleRight;
    GameContext& app = *mApp;

    // The poles get the complement of the fade's alpha: a fade alpha of 55 draws them at 200, and
    // 255 makes them fully transparent.
    g->SetColor(Color(255, 255, 255, 255 - fadeAlpha));
    g->SetColorizeImages(true);
    DrawPlain(g, app.mPalmShadow[stage], L.mX + s - 138, L.mY + 498);
    DrawPlain(g, app.mPalmShadow[stage], R.mX + s - 138, R.mY + 498);
    DrawPlain(g, app.mPalmLeafsBack[stage], L.mX + s - 130, L.mY - 70);
    DrawPlain(g, app.mPalmLeafsBack[stage], R.mX + s - 130, R.mY - 70);
    const PoleChoice pole = ChoosePole(app, stage);
    DrawPlain(g, pole.mImage, L.mX + s + pole.mLeftOffset, L.mY);
    DrawPlain(g, pole.mImage, R.mX + s + pole.mRightOffset, R.mY);
    DrawPlain(g, app.mPalmLeafsFront[stage], L.mX + s - 100, L.mY - 70);
    DrawPlain(g, app.mPalmLeafsFront[stage], R.mX + s - 100, R.mY - 70);
    DrawPlain(g, app.mPalmLeaf[stage], L.mX + s + 40, L.mY - 70);
    DrawPlain(g, app.mPalmLeaf[stage], R.mX + s + 20, R.mY - 70);
    // Switched off again so that images drawn afterwards are not tinted with this alpha.
    g->SetColorizeImages(false);
}

} // namespace Kolvi
