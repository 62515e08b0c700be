/*
 * Shows the credits panel and leads back to the menu it was opened from. The constructor loads
 * texts, logos and rectangles, attaching adds the single button, and Update keeps it in step with
 * the slide. A click and the Enter key both end in ButtonReleased, where mReturnExtra picks the
 * destination.
 */
#include "game/screens/MenuCredits.h"
#include "game/screens/MenuCommon.h"

#include "framework/app/KolviAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/screens/GameStart.h"
#include "game/screens/ScreenHost.h"
#include "game/screens/ScreenSetup.h"

#include <array>

namespace Kolvi {

namespace {

// The title must stay first: Draw gives entry 0 its own font and draws the others in a loop from
// 1.
const char* const kTextKeys[CMenuCredits::kTexts]
    = { "credit_tit", "devel_by", "music_by", "devel_on", "sound_by", "copyright" };
const char* const kLogoKeys[CMenuCredits::kLogos] = { "rimo_logo", "tovel_logo", "brask" };

} // namespace

CMenuCredits::CMenuCredits(ScreenHost* host, int slide, const char* tableName, int extra)
    : mReturnExtra(extra)
    , mHost(host)
{
    StartScreenSlide(*this, *host, slide);
    CreateLayout(tableName);
    mButtonImage = GetSharedImage("btn_small");
    GetSharedRect(mButtonRect, "btn_small");
    PlacePoles(*this, *host);
    mPanelImage = GetSharedImage("back_menu");
    GetSharedRect(mPanelRect, "back_menu");
    for (int i = 0; i < kTexts; ++i)
        mTexts[i] = GetRectAndText(mTextRects[i], kTextKeys[i]);
    for (int i = 0; i < kLogos; ++i) {
        // The logo pictures are shared images, but their positions come from this screen's own
        // layout under the same keys.
        mLogos[i] = GetSharedImage(kLogoKeys[i]);
        GetRect(mLogoRects[i], kLogoKeys[i]);
    }
    mFlock.FillRow(mPanelRect, 0);
}

CMenuCredits::~CMenuCredits()
{
    // Detaching only takes the button out of the manager, so it is freed here.
    delete mOkButton;
}

void CMenuCredits::AttachedToManager(WidgetManager* manager)
{
    CBaseMenu::AttachedToManager(manager);
    mOkButton = MakeScreenButton(kOkId, this, mButtonImage);
    manager->AddWidget(mOkButton);
    SetupButton(mOkButton, mOkRect, "ok", FONT_GENERAL, "ok");
    // Key presses go to the focused widget; without this, Enter would not reach KeyChar.
    manager->SetFocus(this);
}

void CMenuCredits::DetachedFromManager(WidgetManager* manager)
{
    DetachScreenAndButton(*this, manager, mOkButton);
}

void CMenuCredits::Update()
{
    CBaseMenu::Update();
    PlaceMenuButton(mOkButton, mOkRect, mSlideX, mButtonRect);
    DisableWhileSliding(*this, std::array<Widget*, 1> { mOkButton });
    MarkDirty();
}

void CMenuCredits::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    const int s = mSlideX;
    if (mPanelImage != nullptr)
        g->DrawImage(mPanelImage, mPanelRect.mX + s, mPanelRect.mY);
    // Shifts a text box by the slide, so the texts move together with the panel and the logos.
    auto rectOf = [s](const LayoutRect& rect) { return Rect(rect.mX + s, rect.mY, rect.mWidth, rect.mHeight); };
    g->SetFont(FONT_GENERAL_BLACK);
    g->SetColor(Color(0, 0, 0));
    if (mTexts[0] != nullptr)
        DrawWordWrapped(g, rectOf(mTextRects[0]), mTexts[0], 0, 0);
    g->SetFont(FONT_STAT_TEXT);
    for (int i = 1; i < kTexts; ++i) {
        if (mTexts[i] != nullptr)
            DrawWordWrapped(g, rectOf(mTextRects[i]), mTexts[i], -1, 0);
    }
    for (int i = 0; i < kLogos; ++i) {
        if (mLogos[i] != nullptr)
            g->DrawImage(mLogos[i], mLogoRects[i].mX + s, mLogoRects[i].mY);
    }
    mFlock.Draw(g, static_cast<float>(s));
}

void CMenuCredits::KeyChar(char c)
{
    EnterReleasesButton(*this, c, kOkId);
}

void CMenuCredits::ButtonReleased(int id)
{
    // Also stops Enter during the slide, since KeyChar gets here without passing through the
    // disabled button.
    if (mSlideX != 0)
        return;
    mHost->PlaySoundEffect(SOUND_BUTTON);
    if (id != kOkId)
        return;
    if (mReturnExtra == -1) {
        mHost->ChangeScreen(SLIDE_LEFT, SCREEN_MAIN_MENU, SCREEN_CREDITS, -1);
        return;
    }
    // Any extra other than -1 returns to the in-game menu. The focus this screen took on attaching
    // is then handed to the game, if there is one.
    mHost->ChangeScreen(SLIDE_LEFT, SCREEN_GAME_MENU, SCREEN_CREDITS, -1);
    if (CGame* game = mHost->GetGame())
        mHost->Base().mWidgetManager->SetFocus(game);
}

} // namespace Kolvi
