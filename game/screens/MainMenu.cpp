/*
 * Runs the hub menu from which the other screens, the game modes and the shortcut files are
 * reached. The constructor loads pictures, rectangles and the greeting; attaching then creates the
 * buttons, which PlaceButtons moves along with the slide on each update. Draw adds the plates,
 * greeting and footer at the same slide offset. A button press comes back through ButtonReleased,
 * which uses the button id both to choose a case and to compute table indexes.
 */
#include "game/screens/MainMenu.h"

#include "framework/app/KolviAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/HubDialogs.h"
#include "game/screens/GameStart.h"
#include "game/screens/ScreenHost.h"
#include "game/screens/ScreenSetup.h"

#include <cstdio>
#include <cstring>

namespace Kolvi {

namespace {

// The values are slots in mButtons and mButtonRects, and they are also used in arithmetic: the
// start ids must stay consecutive in game mode order, and the four from MAIN_MORE_GAMES on must
// keep the order of kShortcutFiles. Renumbering one breaks those lookups without a compile error.
enum MainButton {
    MAIN_OPTIONS = 0,
    MAIN_SCORES = 1,
    MAIN_HELP = 2,
    MAIN_EXIT = 3,
    MAIN_START_ADVENTURE = 5,
    MAIN_START_ARCADE = 6,
    MAIN_START_ACTION = 7,
    MAIN_PLAYER = 8,
    MAIN_MORE_GAMES = 9,
    MAIN_SUBSCRIBE = 10,
    MAIN_TELL_A_FRIEND = 11,
    MAIN_WEBSITE = 12,
};

constexpr int kStartLabelOffsetY = 9;
constexpr int kWelcomeWidth = 500;
// The main menu's label colour 0 is a little more opaque than elsewhere.
constexpr int kMainLabelAlpha = 235;
constexpr int kKeptMenuExtra = 100;

// Indexed directly by button id, MAIN_OPTIONS to MAIN_EXIT.
const char* const kMediumKeys[4] = { "options", "highscore", "help", "exit" };
// Each key names both the button's picture and its layout entry, in the order of the start ids.
const char* const kStartKeys[3] = { "start_adv", "start_arc", "start_act" };
const char* const kWebKeys[3] = { "more_games", "subscribe", "tell_a_frend" };
const char* const kWebImages[3] = { "btn_moreg", "btn_subscr", "btn_tell" };
// Internet shortcut files beside the program, for buttons 9 to 12.
const char* const kShortcutFiles[4] = { "moregames.url", "subscribe.url", "tellafriend.url", "website.url" };

// A labelled button of the main menu: the common look with the label colour
// 0 at alpha 235 and no hand cursor.
ButtonWidget* MakeMainButton(int id, ButtonListener* listener, Image* face)
{
    ButtonWidget* button = MakeScreenButton(id, listener, face);
    button->SetColor(0, Color(255, 255, 255, kMainLabelAlpha));
    button->mDoFinger = false;
    return button;
}

// An unlabelled picture button: no frame, no label, no hand cursor.
ButtonWidget* MakePictureButton(int id, ButtonListener* listener, Image* face)
{
    auto* button = new ButtonWidget(id, listener);
    button->mFrameNoDraw = true;
    button->mButtonImage = face;
    return button;
}

// High scores, the player list, the exit and the shortcut buttons are left out, so they work
// without a profile; the player list has to, or nobody could get there to pick one.
bool NeedsProfile(int id)
{
    return id == MAIN_OPTIONS || id == MAIN_HELP || id == MAIN_START_ADVENTURE || id == MAIN_START_ARCADE
        || id == MAIN_START_ACTION;
}

} // namespace

CMainMenu::CMainMenu(ScreenHost* host, int slide, const char* tableName)
    : mHost(host)
{
    StartScreenSlide(*this, *host, slide);
    mButtonImage = GetSharedImage("btn_medium");
    GetSharedRect(mButtonMediumRect, "btn_medium");
    mBigBackImage = GetSharedImage("btn_big_back");
    GetSharedRect(mBigBackRect, "btn_big_back");
    // The layout has to exist before the GetImage, GetRect and GetRectAndText calls below, which
    // read this screen's own entries.
    CreateLayout(tableName);
    mLayout->SetVisible("menu_logo", true);
    mFooterImage = GetImage("copyright");
    GetRect(mFooterRect, "copyright");
    PlacePoles(*this, *host);
    mWelcomeText = GetRectAndText(mWelcomeRect, "welcome");
    // Needs mWelcomeText from the line above; called earlier, it would build the greeting from an
    // empty text.
    UpdateWelcome();
    // Only noted here. Update opens the dialog later, when the slide has ended.
    mAskName = !HasCurrentProfile();
    mFlock.FillMainMenuRows();
}

CMainMenu::~CMainMenu()
{
    // Slots without a button, such as the unused 4, are null, and deleting null does nothing. The
    // images are not deleted here.
    for (ButtonWidget*& button : mButtons) {
        delete button;
        button = nullptr;
    }
    mButtonImage = nullptr;
}

void CMainMenu::AttachedToManager(WidgetManager* manager)
{
    CBaseMenu::AttachedToManager(manager);
    for (int id = MAIN_OPTIONS; id <= MAIN_EXIT; ++id) {
        mButtons[id] = MakeMainButton(id, this, mButtonImage);
        manager->AddWidget(mButtons[id]);
        SetupButton(mButtons[id], mButtonRects[id], kMediumKeys[id], FONT_GENERAL, nullptr);
    }
    // Start buttons take their face from this screen's own images instead of the shared medium
    // one, so they are made without a face and get it afterwards.
    for (int i = 0; i < 3; ++i) {
        const int id = MAIN_START_ADVENTURE + i;
        ButtonWidget* button = MakeMainButton(id, this, nullptr);
        mButtons[id] = button;
        manager->AddWidget(button);
        button->mButtonImage = GetImage(kStartKeys[i]);
        button->mTextOffsetY = kStartLabelOffsetY;
        SetupButton(button, mButtonRects[id], kStartKeys[i], FONT_GENERAL, "start");
    }
    // One rectangle gives the size of all three start buttons; their positions still come from
    // their own entries in mButtonRects.
    GetRect(mStartRect, "start_adv");

    ButtonWidget* player = MakePictureButton(MAIN_PLAYER, this, GetImage("is_not_you"));
    mButtons[MAIN_PLAYER] = player;
    GetRect(mButtonRects[MAIN_PLAYER], "is_not_you");
    // The picture holds three cels side by side: normal, over and down. A picture 90 wide gives
    // cels of 30 starting at 0, 30 and 60; with 91 the cels are still 30 wide and the last column
    // is never shown.
    if (player->mButtonImage != nullptr) {
        const int w = player->mButtonImage->GetWidth() / 3;
        const int h = player->mButtonImage->GetHeight();
        player->mNormalRect = Rect(0, 0, w, h);
        player->mOverRect = Rect(w, 0, w, h);
        player->mDownRect = Rect(2 * w, 0, w, h);
    }
    manager->AddWidget(player);

    for (int i = 0; i < 3; ++i) {
        const int id = MAIN_MORE_GAMES + i;
        ButtonWidget* button = MakeMainButton(id, this, mButtonImage);
        mButtons[id] = button;
        manager->AddWidget(button);
        button->mButtonImage = GetSharedImage(kWebImages[i]);
        SetupButton(button, mButtonRects[id], kWebKeys[i], FONT_GENERAL, nullptr);
    }

    ButtonWidget* website = MakePictureButton(MAIN_WEBSITE, this, GetImage("copyright1"));
    mButtons[MAIN_WEBSITE] = website;
    GetRect(mButtonRects[MAIN_WEBSITE], "copyright1");
    if (website->mButtonImage != nullptr)
        website->mNormalRect = Rect(0, 0, website->mButtonImage->GetWidth(), website->mButtonImage->GetHeight());
    manager->AddWidget(website);
    // Gives the buttons their place at once instead of leaving them unplaced until the first
    // Update.
    PlaceButtons();
}

void CMainMenu::DetachedFromManager(WidgetManager* manager)
{
    CBaseMenu::DetachedFromManager(manager);
    RemoveControls(manager, mButtons);
}

void CMainMenu::PlaceButtons()
{
    // Layout positions are for the menu at rest, so the slide is added to x only. A button laid
    // out at 40 sits at -760 while mSlideX is -800.
    const int s = mSlideX;
    auto place = [&](int id, int width, int height) {
        if (mButtons[id] != nullptr)
            mButtons[id]->Resize(mButtonRects[id].mX + s, mButtonRects[id].mY, width, height);
    };
    // The shared picture has three cels, so a button is a third of its width: 360 gives 120.
    for (int id = MAIN_OPTIONS; id <= MAIN_EXIT; ++id)
        place(id, mButtonMediumRect.mWidth / 3, mButtonMediumRect.mHeight);
    for (int id = MAIN_START_ADVENTURE; id <= MAIN_START_ACTION; ++id)
        place(id, mStartRect.mWidth / 3, mStartRect.mHeight);
    // A missing picture leaves its button without size: nothing to hit.
    Image* notYou = mButtons[MAIN_PLAYER] != nullptr ? mButtons[MAIN_PLAYER]->mButtonImage : nullptr;
    place(MAIN_PLAYER, notYou != nullptr ? notYou->GetWidth() / 3 : 0,
        notYou != nullptr ? mButtonRects[MAIN_PLAYER].mHeight : 0);
    // The first shortcut button's picture stands for all three: its height is used for each, and
    // if it is missing all three get no size.
    Image* moreGames = mButtons[MAIN_MORE_GAMES] != nullptr ? mButtons[MAIN_MORE_GAMES]->mButtonImage : nullptr;
    for (int id = MAIN_MORE_GAMES; id <= MAIN_TELL_A_FRIEND; ++id) {
        if (moreGames != nullptr)
            place(id, mButtonMediumRect.mWidth / 3, moreGames->GetHeight());
        else
            place(id, 0, 0);
    }
    Image* website = mButtons[MAIN_WEBSITE] != nullptr ? mButtons[MAIN_WEBSITE]->mButtonImage : nullptr;
    place(MAIN_WEBSITE, website != nullptr ? website->GetWidth() : 0, website != nullptr ? website->GetHeight() : 0);
}

void CMainMenu::Update()
{
    // Waiting for the slide to end keeps the dialog from appearing over a menu still moving in.
    if (mAskName && mSlideMode == SLIDE_NONE)
        AskForName();
    PlaceButtons();
    CBaseMenu::Update();
    DisableWhileSliding(*this, mButtons);
    MarkDirty();
}

void CMainMenu::AskForName()
{
    // Cleared before the dialog opens, so the next Update doesn't open a second one.
    mAskName = false;
    Kolvi::OpenNameDialog(*this, *mHost);
}

void CMainMenu::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    const int s = mSlideX;
    if (mBigBackImage != nullptr) {
        // The plate's rectangle is used as an offset back from the button: with a button at 300
        // and an offset of 20, the plate starts at 280. The plates are drawn for all start
        // buttons, pressed or not.
        for (int id = MAIN_START_ADVENTURE; id <= MAIN_START_ACTION; ++id)
            g->DrawImage(mBigBackImage, mButtonRects[id].mX + s - mBigBackRect.mX, mButtonRects[id].mY - mBigBackRect.mY);
    }
    g->SetFont(FONT_GENERAL);
    g->SetColor(Color(255, 255, 255));
    const int fontHeight = FONT_GENERAL != nullptr ? FONT_GENERAL->GetHeight() : 0;
    // The box starts one layout width left of the layout's x and one player button height above
    // its y, but is always 500 wide. With x 400 and width 150 it covers 250 to 750. Without a font
    // its height is 0.
    const Rect welcome(mWelcomeRect.mX - mWelcomeRect.mWidth + s, mWelcomeRect.mY - mButtonRects[MAIN_PLAYER].mHeight,
        kWelcomeWidth, fontHeight);
    DrawWordWrapped(g, welcome, mWelcomeLine, 0, 0);
    if (mFooterImage != nullptr) {
        // The footer's layout point is its centre, so half the picture's size is taken off: a
        // picture 200 wide placed at 400 starts at 300.
        g->DrawImage(mFooterImage, mFooterRect.mX + s - (mFooterImage->GetWidth() >> 1),
            mFooterRect.mY - (mFooterImage->GetHeight() >> 1));
    }
    mFlock.Draw(g, static_cast<float>(s));
}

void CMainMenu::UpdateWelcome()
{
    const char* text = mWelcomeText != nullptr ? mWelcomeText : "";
    if (!HasCurrentProfile()) {
        std::snprintf(mWelcomeLine, sizeof(mWelcomeLine), "%s", text);
        return;
    }
    // A name read from a file need not be terminated.
    const char* name = gCurrentProfile->mName;
    // The length is capped at the size of the name array and passed as the precision, so snprintf
    // reads no further than the array. snprintf also cuts the whole greeting to the 63 characters
    // that fit before the terminator.
    const int length = static_cast<int>(strnlen(name, sizeof(gCurrentProfile->mName)));
    std::snprintf(mWelcomeLine, sizeof(mWelcomeLine), "%s %.*s", text, length, name);
}

void CMainMenu::ButtonReleased(int id)
{
    // While the menu is off its resting place a press is dropped before the sound, so a second
    // press can't start another screen change midway.
    if (mSlideX != 0)
        return;
    mHost->PlaySoundEffect(SOUND_BUTTON);
    // Every screen behind these buttons works on the current profile.
    if (NeedsProfile(id) && !HasCurrentProfile())
        return;
    switch (id) {
    case MAIN_OPTIONS:
        mHost->ChangeScreen(SLIDE_RIGHT, SCREEN_OPTIONS, SCREEN_MAIN_MENU, kKeptMenuExtra);
        break;
    case MAIN_SCORES:
        mHost->ChangeScreen(SLIDE_RIGHT, SCREEN_SCORES, SCREEN_MAIN_MENU, kKeptMenuExtra);
        break;
    case MAIN_HELP:
        mHost->ChangeScreen(SLIDE_RIGHT, SCREEN_HELP, SCREEN_MAIN_MENU, kKeptMenuExtra);
        break;
    case MAIN_PLAYER:
        mHost->ChangeScreen(SLIDE_RIGHT, SCREEN_PLAYER, SCREEN_MAIN_MENU, kKeptMenuExtra);
        break;
    case MAIN_EXIT:
        OpenExitDialog(*this, *mHost);
        break;
    case MAIN_START_ADVENTURE:
    case MAIN_START_ARCADE:
    case MAIN_START_ACTION:
        // The id gives the mode: MAIN_START_ARCADE is 6, less 5 makes mode 1. It must be stored
        // first, as the choice between the difficulty and the continue screen reads it.
        gGameMode = id - MAIN_START_ADVENTURE;
        mHost->ChangeScreen(SLIDE_LEFT, IsModeNotStarted(gGameMode) ? SCREEN_DIFFICULTY : SCREEN_CONTINUE,
            SCREEN_MAIN_MENU, -1);
        break;
    case MAIN_MORE_GAMES:
    case MAIN_SUBSCRIBE:
    case MAIN_TELL_A_FRIEND:
    case MAIN_WEBSITE:
        // Ids 9 to 12 become indexes 0 to 3.
        mHost->Base().OpenURL(kShortcutFiles[id - MAIN_MORE_GAMES], false);
        break;
    default:
        break;
    }
}

} // namespace Kolvi
