/*
 * Gives a menu screen its slide, its text and picture lookups and its living background. Lookups
 * go to mLayout, which the screen owns and CreateLayout must first make, or to the shared layout
 * and texts borrowed from mApp. Update moves mSlideX, and Draw shifts the layout by it, so whoever
 * changes screens only sets the slide mode and the stop flags. Particles, menu flyers and the
 * screen fade are globals stepped by each menu that is updated, whereas the palm swings and mFlock
 * belong to the one screen.
 */
#include "game/foundation/BaseMenu.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/Random.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/FlyerSet.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Particles.h"
#include "game/foundation/ScreenFade.h"
#include "game/foundation/SoftwareCursor.h"

namespace Kolvi {

const int32_t gPoleOffsets[6][2] = { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 4, 3 }, { 15, -15 }, { -6, 2 } };

namespace {

constexpr int32_t kSlideStep = 20;
constexpr int kMenuFlyerSlots = 20;
constexpr int kFlyerPeriodMenus = 300;
constexpr int kFlyerPeriodGame = 2300;

// Additions of layout values that wrap instead of overflowing.
int32_t WrapAdd(int32_t a, uint32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + b);
}

// One swing: turns at a limit (no step on that tick), else steps.
void Swing(float& value, bool& up, float low, float high, float step)
{
    // The value may pass a limit by less than one step: with a limit of 0.2 and a step of 0.002,
    // 0.199 goes to 0.201, the next tick only turns, and the one after returns to 0.199.
    if (value >= high && up)
        up = false;
    else if (value <= low && !up)
        up = true;
    else if (up)
        value += step;
    else
        value -= step;
}

} // namespace

CBaseMenu::CBaseMenu()
{
    for (int side = 0; side < 2; ++side) {
        // Random starts keep the two sides from swinging in step. A start may lie outside the
        // limits, up to 0.29 here against 0.2 in StepPalmSwings; Swing then turns or steps back
        // towards the range.
        mLeafSwing[side] = static_cast<float>(Rand() % 50) / 100.0f - 0.2f;
        mFrontSwing[side] = static_cast<float>(Rand() % 6) / 100.0f - 0.03f;
        mBackSwing[side] = static_cast<float>(Rand() & 3) / 100.0f - 0.03f;
    }
}

CBaseMenu::~CBaseMenu()
{
    mApp = nullptr;
    if (mLayout != nullptr) {
        mLayout->ReleaseImages();
        delete mLayout;
        mLayout = nullptr;
    }
}

bool CBaseMenu::CreateLayout(const char* tableName)
{
    if (mLayout != nullptr) {
        mLayout->ReleaseImages();
        delete mLayout;
    }
    // The new layout stays in place even when loading fails, so the return value is the caller's
    // sign of failure.
    mLayout = new CEngineImageBase(mApp != nullptr ? mApp->mEngineResource : nullptr, mApp);
    return mLayout->LoadLayout(tableName);
}

const char* CBaseMenu::GetText(const char* key)
{
    if (mApp == nullptr || mApp->mEngineResource == nullptr)
        return nullptr;
    return mApp->mEngineResource->GetText(key);
}

const char* CBaseMenu::GetRectAndText(LayoutRect& out, const char* key)
{
    GetRect(out, key);
    return GetText(key);
}

Image* CBaseMenu::GetImage(const char* key)
{
    return mLayout != nullptr ? mLayout->GetImage(key) : nullptr;
}

Image* CBaseMenu::GetSharedImage(const char* key)
{
    // Until loading is complete the answer is null even if the shared layout already exists, so
    // callers must cope with null.
    if (mApp == nullptr || mApp->mSharedLayout == nullptr || !IsLoadingComplete())
        return nullptr;
    return mApp->mSharedLayout->GetImage(key);
}

int32_t CBaseMenu::GetRect(LayoutRect& out, const char* key)
{
    return mLayout != nullptr ? mLayout->GetRect(out, key) : -1;
}

int32_t CBaseMenu::GetSharedRect(LayoutRect& out, const char* key)
{
    if (mApp == nullptr || mApp->mSharedLayout == nullptr || !IsLoadingComplete())
        return -1;
    return mApp->mSharedLayout->GetRect(out, key);
}

int32_t CBaseMenu::GetSharedFramePeriod(const char* key)
{
    if (mApp == nullptr || mApp->mSharedLayout == nullptr || !IsLoadingComplete())
        return 0;
    return mApp->mSharedLayout->GetFramePeriod(key);
}

// Fills rect from the layout and fits the button to it. A label already set is kept; otherwise it
// is looked up under textKey, or under key when textKey is null.
void CBaseMenu::SetupButton(ButtonWidget* button, LayoutRect& rect, const char* key, Font* font, const char* textKey)
{
    GetRect(rect, key);
    if (button->mLabel.empty()) {
        const char* label = GetText(textKey != nullptr ? textKey : key);
        if (label != nullptr)
            button->mLabel = label;
    }

    if (button->mButtonImage != nullptr) {
        // Three equal cels side by side: normal, hover, pressed.
        const int w = button->mButtonImage->GetWidth() / 3;
        const int h = button->mButtonImage->GetHeight();
        button->mNormalRect = Rect(0, 0, w, h);
        button->mOverRect = Rect(w, 0, w, h);
        button->mDownRect = Rect(2 * w, 0, w, h);
        // A picture button gets only its cels here; its position and size are left to the caller,
        // and rect stays as the layout gave it.
        return;
    }

    const int32_t labelWidth = font != nullptr ? font->StringWidth(button->mLabel) : 0;
    // Centres the label: x 100, width 200 and a label of 80 give x = 100 + 120 / 2 = 160. A label
    // wider than its rect keeps the left edge.
    if (static_cast<uint32_t>(rect.mWidth) > static_cast<uint32_t>(labelWidth))
        rect.mX = WrapAdd(rect.mX, (static_cast<uint32_t>(rect.mWidth) - static_cast<uint32_t>(labelWidth)) >> 1);
    rect.mWidth = labelWidth;
    rect.mHeight = font != nullptr ? font->GetHeight() : 0;
    button->Resize(WrapAdd(mSlideX, static_cast<uint32_t>(rect.mX)), rect.mY, rect.mWidth, rect.mHeight);
}

void CBaseMenu::Update()
{
    Widget::Update();
    const int n = mUpdateCount;
    const bool game = mApp != nullptr && mApp->HasGameScreen();
    if (!game)
        gParticleEffect.Update(n);

    if (IsLoadingComplete() && !(mApp != nullptr && mApp->HasCompanyLogoScreen()) && gMenuFlyers != nullptr) {
        // New flyers come far less often during a game, every 2300 updates instead of every 300.
        if (n % (game ? kFlyerPeriodGame : kFlyerPeriodMenus) == 0)
            SpawnFlyer();
        if (game)
            gMenuFlyers->Drift();
        gMenuFlyers->Update(n);
    }

    StepScreenFade();

    if (mSlideMode == SLIDE_LEFT) {
        mSlideX -= kSlideStep;
        // Stops are tested after the step and mSlideX is not snapped to the target. From 800,
        // steps of 20 reach exactly 0 after 40 updates, but from 810 the screen would rest at -10,
        // so start positions should be multiples of 20.
        if (mSlideX <= -2 * mSlideWidth && mStopAtFar) {
            mStopAtFar = false;
            mSlideMode = SLIDE_NONE;
        } else if (mSlideX <= 0 && mStopAtZero) {
            mStopAtZero = false;
            mSlideMode = SLIDE_NONE;
        }
    } else if (mSlideMode == SLIDE_RIGHT) {
        mSlideX += kSlideStep;
        if (mSlideX >= 0 && mStopAtZero) {
            mStopAtZero = false;
            mSlideMode = SLIDE_NONE;
        } else if (mSlideX >= 2 * mSlideWidth && mStopAtFar) {
            mStopAtFar = false;
            mSlideMode = SLIDE_NONE;
        }
    }

    mFlock.Update(n);
    StepCursorFrame(n);
    if (gOptionAcceleration != 0)
        StepPalmSwings();
}

void CBaseMenu::StepPalmSwings()
{
    for (int side = 0; side < 2; ++side) {
        Swing(mLeafSwing[side], mLeafSwingUp[side], -0.3f, 0.2f, 0.002f);
        Swing(mFrontSwing[side], mFrontSwingUp[side], -0.03f, 0.03f, 0.0003f);
        Swing(mBackSwing[side], mBackSwingUp[side], -0.02f, 0.03f, 0.0002f);
    }
}

void CBaseMenu::Draw(Graphics* g)
{
    const bool game = mApp != nullptr && mApp->HasGameScreen();
    if (IsLoadingComplete() && !(mApp != nullptr && mApp->HasCompanyLogoScreen()) && gMenuFlyers != nullptr)
        gMenuFlyers->Draw(g, 0);
    if (!game)
        gParticleEffect.Draw(g);
    DrawPoles(g);
    if (mLayout != nullptr)
        mLayout->DrawAll(g, mSlideX, 0);
    // Drawn last and from the window's corner, not from mSlideX, so the fade darkens the whole
    // window even while the screen slides.
    if (mApp != nullptr && gFadeState != FADE_NONE) {
        g->SetColor(Color(0, 0, 0, gFadeAlpha));
        g->FillRect(0, 0, mApp->GetWindowWidth(), mApp->GetWindowHeight());
    }
}

void CBaseMenu::MouseDown(int x, int y, int clickCount)
{
    if (clickCount <= 0)
        return; // the right button
    const float point[2] = { static_cast<float>(x), static_cast<float>(y) };
    if (!IsLoadingComplete() || (mApp != nullptr && mApp->HasCompanyLogoScreen()))
        return;
    // One click is offered to the flyers, the leaving vorns and the flock alike; a hit in one does
    // not keep it from the others.
    if (gMenuFlyers != nullptr)
        gMenuFlyers->Hit(point, false);
    if (gLeavingVorns != nullptr)
        gLeavingVorns->Hit(point, false);
    mFlock.mApp = mApp;
    mFlock.Click(x, y);
}

void CBaseMenu::SpawnFlyer()
{
    if (gMenuFlyers == nullptr || gMenuFlyers->ElementCount() > kMenuFlyerSlots)
        return;
    int speed = 1;
    // Outside a game about one flyer in three is fast; during a game the speed stays 1.
    if (mApp == nullptr || !mApp->HasGameScreen())
        speed = Rand() % 3 == 1 ? 2 : 1;
    if (gMenuFlyers->SlotCount() == 0)
        gMenuFlyers->SetSlotCount(kMenuFlyerSlots);

    // About one in three enters from the right. The sign of the speed is the direction, so it must
    // match the side: -speed from 10 pixels beyond the right edge, +speed from 10 pixels before
    // the left.
    const bool fromRight = Rand() % 3 == 1;
    const int colour = Rand() % 8;
    const int y = Rand() % 220 + 30;
    if (fromRight) {
        const int width = mApp != nullptr ? mApp->GetWindowWidth() : 0;
        gMenuFlyers->Launch(static_cast<int8_t>(-speed), width + 10, y, colour);
    } else {
        gMenuFlyers->Launch(static_cast<int8_t>(speed), -10, y, colour);
    }
}

} // namespace Kolvi
