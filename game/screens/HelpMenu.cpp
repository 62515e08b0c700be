/*
 * Shows the rules of a mode on a sliding screen around a running HelpDemo. The constructor reads
 * the layout, attaching creates the controls, and Update then moves them with the slide, advances
 * the animations and copies the profile's help flag into the checkbox. mExtra says where the
 * screen was opened from and so decides whether modes can be browsed and where the ok button
 * leads. Before a game that button only asks for the stage art and sets mStarting; Update keeps
 * trying to open the game until it succeeds.
 */
#include "game/screens/HelpMenu.h"
#include "game/screens/MenuCommon.h"

#include "framework/app/KolviAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/util/Random.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/screens/GameStart.h"
#include "game/screens/ScreenHost.h"

#include <algorithm>
#include <cstdio>

namespace Kolvi {

namespace {

// Values of mExtra that are treated apart; with others the ok button goes back to the main menu.
constexpr int kExtraBeforeGame = 0;
constexpr int kExtraFromGameMenu = 4;
constexpr int kIconFramePeriod = 7;
constexpr int kSleepColours[3] = { 1, 3, 5 };
constexpr int kBonusKinds[3] = { KIND_BONUS_RAINBOW, KIND_BONUS_BOMB, KIND_BONUS_ROCKET };
constexpr int kTextLineSpacing = 12;

Image* SleepingImage(int colour)
{
    return gGameImages.mIndexes[colour].mSleeping;
}

const char* FirstTextKey(int mode)
{
    return mode == MODE_ARCADE ? "help_txt_1_2" : mode == MODE_ACTION ? "help_txt_1_3" : "help_txt_1";
}

Rect Moved(const LayoutRect& rect, int dx)
{
    return Rect(rect.mX + dx, rect.mY, rect.mWidth, rect.mHeight);
}

} // namespace

CHelpMenu::CHelpMenu(ScreenHost* host, int slide, const char* layoutName, int extra)
    : mHost(host)
{
    StartScreenSlide(*this, *host, slide);
    CreateLayout(layoutName);

    mButtonImage = GetSharedImage("btn_small");
    GetSharedRect(mButtonRect, "btn_small");
    mPicture1 = GetSharedImage("img_how1");
    GetSharedRect(mPictureRect1, "img_how1");
    mPicture2 = GetSharedImage("img_how2");
    GetSharedRect(mPictureRect2, "img_how2");
    PlacePoles(*this, *host);
    GetRect(mCoinRect, "monetka");
    GetRect(mBonusRects[0], "bonus1");
    GetRect(mBonusRects[1], "bonus2");
    GetRect(mBonusRects[2], "bonus3");
    mPanelImage = GetSharedImage("back_menu");
    GetSharedRect(mPanelRect, "back_menu");
    mExtra = extra;
    GetRect(mTitleRect, "mode_tit");
    mTitle = extra == kExtraBeforeGame ? GetText("how_play") : nullptr;

    // A copy, so that browsing with the arrow buttons leaves the mode in play alone.
    mShownMode = gGameMode;
    SetModeTexts(mShownMode);

    LayoutRect gun1;
    LayoutRect gun2;
    GetRect(gun1, "gun1");
    GetRect(gun2, "gun2");
    mDemo.Start(host, gun1.mX, gun1.mY, gun2.mX, gun2.mY);
    mCoinFrame = mBonusFrame = 0;

    // The rectangle always comes from help_txt_1; other modes only replace the words. This
    // overwrites the text SetModeTexts may have just put in, so the mode's own is chosen again
    // below.
    mTexts[0] = GetRectAndText(mTextRects[0], "help_txt_1");
    if (mShownMode != MODE_ADVENTURE)
        mTexts[0] = GetText(FirstTextKey(mShownMode));
    for (int i = 1; i < kTexts; ++i) {
        char key[24];
        std::snprintf(key, sizeof(key), "help_txt_%d", i + 1);
        mTexts[i] = GetRectAndText(mTextRects[i], key);
    }
    const int sleepRows = CelRowsOrOne(SleepingImage(0));
    // Random starts can put the sleeping pieces out of step; Update advances them together, so the
    // differences last.
    for (int& frame : mSleepFrames)
        frame = Rand() % sleepRows;

    mDontShowText = GetRectAndText(mDontShowRect, "dont_show");
    mFlock.mApp = mApp;
    mFlock.FillRow(mPanelRect, 0);
    mStarting = false;
}

CHelpMenu::~CHelpMenu()
{
    // Controls not created for this kind of opening are null here. The rest were only removed from
    // the manager on detach, not deleted, so that falls to the destructor.
    delete mOkButton;
    delete mPrevButton;
    delete mNextButton;
    delete mShowCheckbox;
    mOkButton = mPrevButton = mNextButton = nullptr;
    mShowCheckbox = nullptr;
    mPanelImage = nullptr;
    mDemo.mSwapTimer.mRemaining = 0;
    mDemo.mFireTimer.mRemaining = 0;
}

void CHelpMenu::SetModeTexts(int mode)
{
    // Before a game the title and text stay as the constructor chose them.
    if (mExtra == kExtraBeforeGame)
        return;
    static const char* const kTitles[kModeCount] = { "adventure", "arcade", "actions" };
    // Checked before indexing kTitles; an unknown mode loses its title but keeps the text it had.
    if (mode < 0 || mode >= kModeCount) {
        mTitle = nullptr;
        return;
    }
    mTitle = GetText(kTitles[mode]);
    mTexts[0] = GetText(FirstTextKey(mode));
}

void CHelpMenu::AttachedToManager(WidgetManager* manager)
{
    CBaseMenu::AttachedToManager(manager);
    mOkButton = MakeScreenButton(BUTTON_OK, this, mButtonImage);
    manager->AddWidget(mOkButton);
    // The arrow buttons have no face image and show a plain character instead. Before a game they
    // are left out, so the player reads the help of the mode about to start.
    if (mExtra != kExtraBeforeGame) {
        SetupButton(mOkButton, mOkRect, "ok", FONT_GENERAL, "back");
        mPrevButton = MakeScreenButton(BUTTON_PREV, this, nullptr);
        mPrevButton->mLabel.assign(1, '<');
        manager->AddWidget(mPrevButton);
        SetupButton(mPrevButton, mPrevRect, "<", FONT_GENERAL, nullptr);
        mNextButton = MakeScreenButton(BUTTON_NEXT, this, nullptr);
        mNextButton->mLabel.assign(1, '>');
        manager->AddWidget(mNextButton);
        SetupButton(mNextButton, mNextRect, ">", FONT_GENERAL, nullptr);
    } else {
        SetupButton(mOkButton, mOkRect, "ok", FONT_GENERAL, "ok");
    }
    mCheckImage = GetImage("check_box");
    if (mCheckImage != nullptr) {
        GetRect(mCheckRect, "check_box");
        mShowCheckbox = new Checkbox(mCheckImage, mCheckImage, CHECKBOX_DONT_SHOW, this);
        // The picture holds both states side by side, unchecked on the left, so the widget takes
        // half the layout width: 60 becomes 30.
        const int half = mCheckImage->GetWidth() / 2;
        mShowCheckbox->mUncheckedRect = Rect(0, 0, half, mCheckImage->GetHeight());
        mShowCheckbox->mCheckedRect = Rect(half, 0, half, mCheckImage->GetHeight());
        mShowCheckbox->Resize(mCheckRect.mX + mSlideX, mCheckRect.mY, mCheckRect.mWidth / 2, mCheckRect.mHeight);
        manager->AddWidget(mShowCheckbox);
    }
    manager->SetFocus(this);
}

void CHelpMenu::DetachedFromManager(WidgetManager* manager)
{
    CBaseMenu::DetachedFromManager(manager);
    for (Widget* control : { static_cast<Widget*>(mOkButton), static_cast<Widget*>(mPrevButton),
             static_cast<Widget*>(mNextButton), static_cast<Widget*>(mShowCheckbox) }) {
        if (control != nullptr)
            manager->RemoveWidget(control);
    }
}

void CHelpMenu::Update()
{
    CBaseMenu::Update();
    const int tick = mUpdateCount;
    const PlayerProfile* profile = CurrentModeProfile();
    if (mShowCheckbox != nullptr) {
        // The controls are placed in window coordinates, so each has to follow mSlideX by itself
        // every tick.
        mShowCheckbox->Resize(mCheckRect.mX + mSlideX, mCheckRect.mY, mCheckRect.mWidth / 2, mCheckRect.mHeight);
        if (profile != nullptr && mShownMode >= 0 && mShownMode < kModeCount) {
            // Read anew each tick, so the box follows a change of the shown mode as well as one of
            // the profile. Nothing is set when it already agrees.
            const bool on = profile->mHelpFlag[mShownMode] != 0;
            if (mShowCheckbox->IsChecked() != on)
                mShowCheckbox->SetChecked(on, false);
        }
    }
    // The btn_small sheet holds three cels side by side, so the button is a third of its width.
    if (mOkButton != nullptr)
        mOkButton->Resize(mOkRect.mX + mSlideX, mOkRect.mY, mButtonRect.mWidth / 3, mButtonRect.mHeight);
    if (mPrevButton != nullptr)
        mPrevButton->Resize(mPrevRect.mX + mSlideX, mPrevRect.mY, mPrevRect.mWidth, mPrevRect.mHeight);
    if (mNextButton != nullptr)
        mNextButton->Resize(mNextRect.mX + mSlideX, mNextRect.mY, mNextRect.mWidth, mNextRect.mHeight);

    mDemo.Step(tick);
    // One frame every 7 ticks. The modulo uses the row count, which is at least 1 even without a
    // picture.
    if (tick % kIconFramePeriod == 0) {
        mCoinFrame = (mCoinFrame + 1) % CelRowsOrOne(gGameImages.mCoin);
        mBonusFrame = (mBonusFrame + 1) % CelRowsOrOne(gGameImages.mKinds[KIND_BONUS_RAINBOW]);
        const int sleepRows = CelRowsOrOne(SleepingImage(0));
        for (int& frame : mSleepFrames)
            frame = (frame + 1) % sleepRows;
    }
    // Tried each tick until the art is there; clearing mStarting prevents a second opening.
    if (mStarting && OpenGameWhenReady(*mHost, SCREEN_HELP))
        mStarting = false;
    MarkDirty();
}

void CHelpMenu::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    if (mPanelImage != nullptr)
        g->DrawImage(mPanelImage, mPanelRect.mX + mSlideX, mPanelRect.mY);
    Image* picture = mShownMode == MODE_ARCADE ? mPicture2 : mPicture1;
    const LayoutRect& pictureRect = mShownMode == MODE_ARCADE ? mPictureRect2 : mPictureRect1;
    if (picture != nullptr)
        g->DrawImage(picture, pictureRect.mX + mSlideX, pictureRect.mY);
    if (mTitle != nullptr) {
        g->SetFont(FONT_GENERAL_BLACK);
        g->SetColor(Color(0, 0, 0));
        DrawWordWrapped(g, Moved(mTitleRect, mSlideX), mTitle, 0, 0);
    }
    mDemo.DrawDemoGuns(g, mSlideX);
    DrawIcons(g);

    g->SetFont(FONT_TUTORIAL);
    g->SetColor(Color(255, 255, 255));
    for (int i = 0; i < kTexts; ++i) {
        if (mTexts[i] != nullptr)
            DrawWordWrapped(g, Moved(mTextRects[i], mSlideX), mTexts[i], kTextLineSpacing, 0);
    }
    if (mDontShowText != nullptr) {
        g->SetFont(FONT_STAT_WHITE);
        DrawWordWrapped(g, Moved(mDontShowRect, mSlideX), mDontShowText, -1, 0);
    }
    // Last, so the flock passes over panel, demo and texts.
    mFlock.Draw(g, static_cast<float>(mSlideX));
}

void CHelpMenu::DrawIcons(Graphics* g)
{
    if (gGameImages.mCoin != nullptr)
        g->DrawImageCel(gGameImages.mCoin, mCoinRect.mX + mSlideX, mCoinRect.mY, mCoinFrame);
    for (int k = 0; k < 3; ++k) {
        const int x = mBonusRects[k].mX + mSlideX;
        const int y = mBonusRects[k].mY;
        // The sleeping picture starts 7 pixels up and left of the bonus, which is drawn over it.
        if (Image* sleeping = SleepingImage(kSleepColours[k]))
            g->DrawImageCel(sleeping, x - 7, y - 7, mSleepFrames[k]);
        if (Image* bonus = gGameImages.mKinds[kBonusKinds[k]])
            g->DrawImageCel(bonus, x, y, mBonusFrame);
    }
}

void CHelpMenu::KeyChar(char c)
{
    EnterReleasesButton(*this, c, BUTTON_OK);
}

void CHelpMenu::ButtonReleased(int id)
{
    // Clicks are dropped until the slide has stopped at 0, and after ok while the game is being
    // opened.
    if (mSlideX != 0 || mStarting)
        return;
    mHost->PlaySoundEffect(SOUND_BUTTON);
    if (id == BUTTON_NEXT || id == BUTTON_PREV) {
        // Indexed by the shown mode: next goes 0, 1, 2, 0 and previous 0, 2, 1, 0.
        static const int kNext[kModeCount] = { 1, 2, 0 };
        static const int kPrev[kModeCount] = { 2, 0, 1 };
        if (mShownMode >= 0 && mShownMode < kModeCount)
            mShownMode = id == BUTTON_NEXT ? kNext[mShownMode] : kPrev[mShownMode];
        SetModeTexts(mShownMode);
        return;
    }
    if (id != BUTTON_OK)
        return;
    if (mExtra == kExtraBeforeGame) {
        if (mHost->HasGameScreen())
            return;
        const int mode = gGameMode;
        // Asked for before mStarting is set, so that the polling in Update waits for the profile's
        // stage. Without a profile the current stage serves.
        if (const PlayerProfile* profile = CurrentModeProfile())
            ChangeToProfileStage(*mHost, profile->mStage[mode]);
        mStarting = true;
    } else if (mExtra == kExtraFromGameMenu) {
        mHost->ChangeScreen(SLIDE_LEFT, SCREEN_GAME_MENU, SCREEN_HELP, -1);
        if (CGame* game = mHost->GetGame())
            mHost->Base().mWidgetManager->SetFocus(game);
    } else {
        mHost->ChangeScreen(SLIDE_LEFT, SCREEN_MAIN_MENU, SCREEN_HELP, -1);
    }
}

void CHelpMenu::CheckboxToggled(int id, bool checked)
{
    mHost->PlaySoundEffect(SOUND_BUTTON);
    if (id != CHECKBOX_DONT_SHOW || mShownMode < 0 || mShownMode >= kModeCount)
        return;
    // Stored under the shown mode, so each mode keeps its own flag; Update then finds box and
    // profile in agreement.
    if (PlayerProfile* profile = CurrentModeProfile())
        profile->mHelpFlag[mShownMode] = checked ? 1 : 0;
}

} // namespace Kolvi
