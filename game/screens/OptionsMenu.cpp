/*
 * Runs the options screen and the in-game menu with one shared body. An OptionsScreenKind supplies
 * the title, the control ids and the button keys; COptionsMenu builds and places the controls, and
 * CGameMenu replaces only what the buttons do. Each change takes effect at once and is also
 * written to the current profile if there is one, so there is nothing to confirm or undo. The
 * handlers ignore input until the slide offset is 0.
 */
#include "game/screens/OptionsMenu.h"

#include "framework/app/KolviAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/screens/HubDialogs.h"
#include "game/screens/GameStart.h"
#include "game/screens/ScreenHost.h"
#include "game/screens/ScreenSetup.h"

#include <array>
#include <cstdint>

namespace Kolvi {

namespace {

// Buttons take their ids from 0 up, so the sliders and boxes are numbered after them: 2 to 6 here
// after two buttons, 4 to 8 in the game menu after four. The handlers tell the boxes, and likewise
// the sliders, apart by these ids alone.
const OptionsScreenKind kOptionsKind = { "options", 2, 5, 6, 3, 4, 2, { "ok", "credits" }, { "ok", "credits" } };
// The first list names layout rectangles, the second label texts: the "ok" place carries the
// "resume" label, and "quit" carries "quit_game".
const OptionsScreenKind kGameMenuKind
    = { "game_m_tit", 4, 7, 8, 5, 6, 4, { "ok", "credits", "help", "quit" }, { "resume", "credits", "help", "quit_game" } };

constexpr double kMenuMusicFadeOut = 0.004;
constexpr double kGameMusicFadeIn = 0.001;
// These values go out as the last argument of ChangeScreen, where the options screen passes -1 for
// the credits.
constexpr int kHelpReturnToGameMenu = 4;
constexpr int kCreditsReturnToGameMenu = 1;
constexpr int kMapFromGameMenu = 1;

// Rounds down, so 45 gives 22. The value must not be negative: the conversion to unsigned would
// turn -2 into 2147483647.
uint32_t Half(int32_t value)
{
    return static_cast<uint32_t>(value) >> 1;
}

} // namespace

// Sets the option and the profile together so that they cannot drift apart. Without a profile only
// the option changes.
void KeepFullscreenChoice(bool fullscreen, PlayerProfile* profile)
{
    gOptionFullscreen = fullscreen ? 1 : 0;
    if (profile != nullptr)
        profile->mFullscreen = gOptionFullscreen;
}

COptionsMenu::COptionsMenu(ScreenHost* host, int slide, const char* tableName)
    : COptionsMenu(host, slide, tableName, kOptionsKind)
{
}

COptionsMenu::COptionsMenu(ScreenHost* host, int slide, const char* tableName, const OptionsScreenKind& kind)
    : mHost(host)
    , mKind(kind)
{
    StartScreenSlide(*this, *host, slide);
    CreateLayout(tableName);
    mBackImage = GetSharedImage("back_menu");
    GetSharedRect(mBackRect, "back_menu");
    mButtonImage = GetSharedImage("btn_small");
    GetSharedRect(mButtonRect, "btn_small");
    // The order fixes which slot of mCaptions and mCaptionRects a caption gets; only the title in
    // slot 1 differs between the two screens.
    const char* const captionKeys[kCaptions]
        = { "disp_mode", kind.mTitleKey, "sound", "music", "custom_cursor", "accelerator" };
    for (int i = 0; i < kCaptions; ++i)
        mCaptions[i] = GetRectAndText(mCaptionRects[i], captionKeys[i]);

    KolviAppBase& app = host->Base();
    mMusicSlider = new Slider(GetImage("slider"), GetImage("center"), kind.mMusicId, this);
    // Starts from the volume in force, not from the one stored in the profile.
    mMusicSlider->SetValue(app.GetMusicVolume());
    GetRect(mMusicRect, "music_sl");
    mSoundSlider = new Slider(GetImage("slider"), GetImage("center"), kind.mSoundId, this);
    mSoundSlider->SetValue(app.GetSfxVolume());
    GetRect(mSoundRect, "sound_sl");

    PlacePoles(*this, *host);
    mFlock.FillRow(mBackRect, 0);
}

// Slots that were never filled are null, which delete accepts.
COptionsMenu::~COptionsMenu()
{
    delete mMusicSlider;
    delete mSoundSlider;
    for (ButtonWidget* button : mButtons)
        delete button;
    delete mFullscreenBox;
    delete mCursorBox;
    delete mAccelerationBox;
}

// One image serves both states, with the unchecked box in its left half and the checked box in its
// right: an image 60 wide is split at 30. Needs mCheckImage to be loaded and the screen to be
// attached, since the box is added through mWidgetManager.
Checkbox* COptionsMenu::MakeCheckbox(int id, const LayoutRect& rect, bool checked)
{
    auto* box = new Checkbox(mCheckImage, mCheckImage, id, this);
    const int half = static_cast<int>(Half(mCheckImage->GetWidth()));
    box->mUncheckedRect = Rect(0, 0, half, rect.mHeight);
    box->mCheckedRect = Rect(half, 0, half, rect.mHeight);
    // The layout rectangle spans both halves of the image, so the box takes half its width.
    box->Resize(rect.mX + mSlideX, rect.mY, static_cast<int>(Half(rect.mWidth)), rect.mHeight);
    box->mChecked = checked;
    mWidgetManager->AddWidget(box);
    return box;
}

void COptionsMenu::AttachedToManager(WidgetManager* manager)
{
    // Has to come first: MakeCheckbox uses mWidgetManager and not the parameter.
    CBaseMenu::AttachedToManager(manager);
    manager->AddWidget(mMusicSlider);
    manager->AddWidget(mSoundSlider);
    mCheckImage = GetImage("check_box");
    if (mCheckImage == nullptr) {
        PlaceControls();
        return;
    }
    GetRect(mFullscreenRect, "check_box");
    GetRect(mCursorRect, "custom_chk");
    GetRect(mAccelerationRect, "accel_chk");

    for (int i = 0; i < mKind.mButtonCount; ++i) {
        mButtons[i] = MakeScreenButton(i, this, mButtonImage);
        manager->AddWidget(mButtons[i]);
        SetupButton(mButtons[i], mButtonRects[i], mKind.mButtonRectKeys[i], FONT_GENERAL, mKind.mButtonLabelKeys[i]);
    }

    // The box shows the real window mode, whatever the option said.
    KeepFullscreenChoice(!mHost->Base().mIsWindowed, CurrentProfile());
    mFullscreenBox = MakeCheckbox(mKind.mFullscreenId, mFullscreenRect, gOptionFullscreen != 0);
    mCursorBox = MakeCheckbox(mKind.mCursorId, mCursorRect, gOptionCustomCursor != 0);
    mAccelerationBox = MakeCheckbox(mKind.mAccelerationId, mAccelerationRect, gOptionAcceleration != 0);
    PlaceControls();
}

void COptionsMenu::DetachedFromManager(WidgetManager* manager)
{
    CBaseMenu::DetachedFromManager(manager);
    RemoveControls(manager, Controls());
}

// Entries can be null: the options screen has two buttons, so its last two are, and so is any box
// that has not been made. Code that walks this list has to allow for that.
std::array<Widget*, 9> COptionsMenu::Controls() const
{
    return { mMusicSlider, mSoundSlider, mFullscreenBox, mCursorBox, mAccelerationBox, mButtons[0], mButtons[1],
        mButtons[2], mButtons[3] };
}

// Puts each control at its layout position plus the slide offset. It runs on attach as well as on
// each update, so new controls do not wait a tick for their place.
void COptionsMenu::PlaceControls()
{
    const int s = mSlideX;
    mMusicSlider->Resize(mMusicRect.mX + s, mMusicRect.mY, mMusicRect.mWidth, mMusicRect.mHeight);
    mSoundSlider->Resize(mSoundRect.mX + s, mSoundRect.mY, mSoundRect.mWidth, mSoundRect.mHeight);
    const std::array<std::pair<Checkbox*, const LayoutRect*>, 3> boxes
        = { { { mFullscreenBox, &mFullscreenRect }, { mCursorBox, &mCursorRect },
            { mAccelerationBox, &mAccelerationRect } } };
    for (const auto& [box, rect] : boxes) {
        if (box != nullptr)
            box->Resize(rect->mX + s, rect->mY, static_cast<int>(Half(rect->mWidth)), rect->mHeight);
    }
    // Covers all the slots, not just the kind's buttons, so PlaceMenuButton is also given null
    // ones.
    for (int i = 0; i < OptionsScreenKind::kMaxButtons; ++i)
        PlaceMenuButton(mButtons[i], mButtonRects[i], s, mButtonRect);
}

void COptionsMenu::Update()
{
    PlaceControls();
    // The window mode can change behind the screen (Alt+Enter, a demo's
    // recorded mode): the box follows it, and so do the option and the
    // profile, so that the next start keeps what was showing.
    const bool fullscreen = !mHost->Base().mIsWindowed;
    // Acts only on a difference, so the option and profile are not rewritten on each tick. Setting
    // mChecked directly does not go through CheckboxToggled, so there is no click sound and no
    // second mode change.
    if (mFullscreenBox != nullptr && mFullscreenBox->mChecked != fullscreen) {
        mFullscreenBox->mChecked = fullscreen;
        KeepFullscreenChoice(fullscreen, CurrentProfile());
        mFullscreenBox->MarkDirty();
    }
    CBaseMenu::Update();
    // The controls are switched off as a group during the slide, in line with the mSlideX checks
    // in the handlers.
    DisableWhileSliding(*this, Controls());
    MarkDirty();
}

void COptionsMenu::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    const int s = mSlideX;
    if (mBackImage != nullptr)
        g->DrawImage(mBackImage, mBackRect.mX + s, mBackRect.mY);
    g->SetFont(FONT_GENERAL_BLACK);
    g->SetColor(Color(0, 0, 0));
    for (int i = 0; i < kCaptions; ++i) {
        // A caption without a text is left out and the others keep their places.
        if (mCaptions[i] != nullptr)
            g->DrawString(mCaptions[i], mCaptionRects[i].mX + s, mCaptionRects[i].mY);
    }
    mFlock.Draw(g, static_cast<float>(s));
}

void COptionsMenu::CheckboxToggled(int id, bool checked)
{
    if (mSlideX != 0)
        return;
    mHost->PlaySoundEffect(SOUND_BUTTON);
    const uint8_t on = checked ? 1 : 0;
    PlayerProfile* profile = CurrentProfile();
    KolviAppBase& app = mHost->Base();
    if (id == mKind.mFullscreenId) {
        // Must come before the mode change, which reads gOptionFullscreen. The first argument
        // there is the opposite of the option: a ticked box stores 1 and passes false.
        KeepFullscreenChoice(checked, profile);
        app.ChangeScreenMode(gOptionFullscreen == 0, gOptionAcceleration != 0, false);
        mHost->RefreshWindow();
    } else if (id == mKind.mCursorId) {
        // The cursor choice is only stored here; unlike the other two boxes it needs no change of
        // screen mode.
        gOptionCustomCursor = on;
        if (profile != nullptr)
            profile->mCustomCursor = on;
    } else if (id == mKind.mAccelerationId) {
        gOptionAcceleration = on;
        if (profile != nullptr)
            profile->mAcceleration = on;
        // Applies the new acceleration setting while keeping the window mode as it is.
        app.ChangeScreenMode(gOptionFullscreen == 0, gOptionAcceleration != 0, false);
        mHost->RefreshWindow();
    }
}

void COptionsMenu::SliderMoved(int id, double value)
{
    if (mSlideX != 0)
        return;
    PlayerProfile* profile = CurrentProfile();
    KolviAppBase& app = mHost->Base();
    if (id == mKind.mMusicId) {
        // The volume follows the slider as it moves; the profile keeps it in single precision.
        app.SetMusicVolume(value);
        if (profile != nullptr)
            profile->mMusicVolume = static_cast<float>(value);
    } else if (id == mKind.mSoundId) {
        app.SetSfxVolume(value);
        if (profile != nullptr)
            profile->mSoundVolume = static_cast<float>(value);
    }
}

void COptionsMenu::ButtonReleased(int id)
{
    if (mSlideX != 0)
        return;
    mHost->PlaySoundEffect(SOUND_BUTTON);
    if (id == 0)
        mHost->ChangeScreen(SLIDE_LEFT, SCREEN_MAIN_MENU, SCREEN_OPTIONS, -1);
    else if (id == 1)
        mHost->ChangeScreen(SLIDE_RIGHT, SCREEN_CREDITS, SCREEN_OPTIONS, -1);
}

CGameMenu::CGameMenu(ScreenHost* host, int slide, const char* tableName, int returnValue)
    : COptionsMenu(host, slide, tableName, kGameMenuKind)
    , mReturnValue(returnValue)
{
}

// Replaces the base handler completely, so the slide check and the sound are repeated here. Ids 0
// and 1 exist in both screens but lead elsewhere: 0 resumes, and 1 opens the credits with a
// different return value.
void CGameMenu::ButtonReleased(int id)
{
    if (mSlideX != 0)
        return;
    mHost->PlaySoundEffect(SOUND_BUTTON);
    switch (id) {
    case 0:
        Resume();
        break;
    case 1:
        mHost->ChangeScreen(SLIDE_RIGHT, SCREEN_CREDITS, SCREEN_GAME_MENU, kCreditsReturnToGameMenu);
        break;
    case 2:
        mHost->ChangeScreen(SLIDE_RIGHT, SCREEN_HELP, SCREEN_GAME_MENU, kHelpReturnToGameMenu);
        break;
    case 3:
        OpenQuitDialog(*this, *mHost);
        break;
    default:
        break;
    }
}

void CGameMenu::Resume()
{
    CGame* game = mHost->GetGame();
    // A return value of -1 stands for going back to the running game; any other value leads to the
    // map. A missing game also goes to the map, because the code below writes to it.
    if (mReturnValue != -1 || game == nullptr) {
        mHost->ChangeScreen(SLIDE_LEFT, SCREEN_MAP, SCREEN_GAME_MENU, kMapFromGameMenu);
        return;
    }
    MusicInterface* music = mHost->Base().mMusicInterface;
    // The game's music is started only if channel 0 is still playing; otherwise the music is left
    // as it is. Stage 0 uses channel 1, so the stages stay clear of channel 0.
    if (music != nullptr && music->IsPlaying(0)) {
        music->FadeOut(0, true, kMenuMusicFadeOut);
        music->FadeIn(mHost->mStage + 1, 0, kGameMusicFadeIn, false);
    }
    // The game object already exists, so its input and slide are set here and SCREEN_NONE closes
    // the menu without opening another screen.
    game->mInputOn = true;
    game->mSlideMode = SLIDE_LEFT;
    game->mStopAtZero = true;
    game->mStopAtFar = true;
    mHost->ChangeScreen(SLIDE_LEFT, SCREEN_NONE, SCREEN_GAME_MENU, -1);
}

} // namespace Kolvi
