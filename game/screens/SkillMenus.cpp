/*
 * Runs two menus on a common base: one starts a mode over at a chosen difficulty, the other
 * resumes a saved game or offers a new start. A derived constructor passes its button keys to the
 * base, adds its texts and ends with FinishConstruction; the buttons are made on attaching and
 * follow the slide offset in Update. A button's id is its position in the key list, so the keys
 * must keep the order of the enums. Both menus act on the mode in gGameMode and the profile from
 * CurrentModeProfile. Resuming takes more than the press itself: it sets a pending flag, and
 * Update opens the game once it is ready.
 */
#include "game/screens/SkillMenus.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/FixedText.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/PlayGlobals.h"
#include "game/play/SavedGameCheck.h"
#include "game/play/SavedGameName.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/GameStart.h"
#include "game/screens/ScreenHost.h"
#include "game/screens/ScreenSetup.h"

#include <cstdio>

namespace Kolvi {

namespace {

// Id 0 is the back button in both menus; the base gives that position the small picture and every
// later one the big picture.
enum DiffButton { DIFF_BACK = 0, DIFF_EXPERT = 1, DIFF_ADVANCED = 2, DIFF_BEGINNER = 3 };
enum ContinueButton { CONTINUE_BACK = 0, CONTINUE_SAVED = 1, CONTINUE_ANEW = 2 };

const Color kBlack(0, 0, 0);
const Color kWhite(255, 255, 255);

// Keeps null away from the %s of snprintf, where it would be undefined behaviour.
const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

// A value outside 0-2 gives null, and the continue menu then skips formatting its difficulty line.
const char* DifficultyKey(int difficulty)
{
    switch (difficulty) {
    case 0:
        return "beginner";
    case 1:
        return "advanced";
    case 2:
        return "expert";
    default:
        return nullptr;
    }
}

CSkillMenuBase::CSkillMenuBase(ScreenHost* host, int slide, const char* layoutName, std::vector<ButtonKeys> keys)
    : mHost(host)
    , mKeys(std::move(keys))
{
    StartScreenSlide(*this, *host, slide);
    CreateLayout(layoutName);

    mSmallImage = GetSharedImage("btn_small");
    GetSharedRect(mSmallRect, "btn_small");
    mBigImage = GetSharedImage("btn_big_diff");
    GetSharedRect(mBigRect, "btn_big_diff");
    PlacePoles(*this, *host);
    mPanelImage = GetSharedImage("back_menu");
    GetSharedRect(mPanelRect, "back_menu");
    // One rectangle for each key has to exist before attaching, which indexes this vector by
    // button id.
    mButtonRects.resize(mKeys.size());
}

CSkillMenuBase::~CSkillMenuBase()
{
    for (ButtonWidget* button : mButtons)
        delete button;
    mButtons.clear();
}

// A null text adds no entry, so Draw never meets one. The font is kept as the address of its
// global pointer and read at each Draw, so a font assigned later is picked up.
void CSkillMenuBase::AddText(const char* rectKey, const char* text, Font** font, const Color& color)
{
    if (text == nullptr)
        return;
    ShownText shown { {}, text, font, color };
    GetRect(shown.mRect, rectKey);
    mTexts.push_back(std::move(shown));
}

// Must run after the base constructor's body, because the flock's row is laid out from the
// mPanelRect read there.
void CSkillMenuBase::FinishConstruction()
{
    mFlock.mApp = mApp;
    mFlock.FillRow(mPanelRect, 0);
}

void CSkillMenuBase::AttachedToManager(WidgetManager* manager)
{
    CBaseMenu::AttachedToManager(manager);
    for (size_t i = 0; i < mKeys.size(); ++i) {
        ButtonWidget* button = MakeScreenButton(static_cast<int>(i), this, i == 0 ? mSmallImage : mBigImage);
        mButtons.push_back(button);
        manager->AddWidget(button);
    }
    for (size_t i = 0; i < mKeys.size(); ++i)
        SetupButton(mButtons[i], mButtonRects[i], mKeys[i].mLayoutKey, FONT_GENERAL, mKeys[i].mLabelKey);
}

void CSkillMenuBase::DetachedFromManager(WidgetManager* manager)
{
    CBaseMenu::DetachedFromManager(manager);
    // The pointers stay in mButtons, since the destructor still has to delete the buttons.
    for (ButtonWidget* button : mButtons)
        manager->RemoveWidget(button);
}

void CSkillMenuBase::Update()
{
    CBaseMenu::Update();
    for (size_t i = 0; i < mButtons.size(); ++i) {
        const LayoutRect& face = i == 0 ? mSmallRect : mBigRect;
        // The face is one third of the picture's width: a 360 wide picture gives a 120 wide
        // button. The stored rectangle supplies only the position and is not changed, so offsets
        // do not add up from call to call.
        mButtons[i]->Resize(mButtonRects[i].mX + mSlideX, mButtonRects[i].mY, face.mWidth / 3, face.mHeight);
    }
    MarkDirty();
}

void CSkillMenuBase::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    if (mPanelImage != nullptr)
        g->DrawImage(mPanelImage, mPanelRect.mX + mSlideX, mPanelRect.mY);
    for (const ShownText& text : mTexts) {
        g->SetFont(*text.mFont);
        g->SetColor(text.mColor);
        const Rect rect(text.mRect.mX + mSlideX, text.mRect.mY, text.mRect.mWidth, text.mRect.mHeight);
        DrawWordWrapped(g, rect, text.mText, 0, 0);
    }
    // Drawn last, so the flock lies over the panel and the texts.
    mFlock.Draw(g, static_cast<float>(mSlideX));
}

// Besides answering, this plays the button sound, so a handler calls it once for a press. While
// the screen slides it returns false and stays silent.
bool CSkillMenuBase::TakePress()
{
    if (mSlideX != 0)
        return false;
    mHost->PlaySoundEffect(SOUND_BUTTON);
    return true;
}

CDiffMenu::CDiffMenu(ScreenHost* host, int slide, const char* layoutName)
    : CSkillMenuBase(host, slide, layoutName,
          { { "ok", "back" }, { "expert", "expert" }, { "advanced", "advanced" }, { "beginner", "beginner" } })
{
    AddText("skill_tit", GetText("skill_tit"), &FONT_GENERAL_BLACK, kBlack);
    FinishConstruction();
}

void CDiffMenu::ButtonReleased(int id)
{
    if (!TakePress())
        return;
    if (id == DIFF_BACK) {
        mHost->ChangeScreen(SLIDE_RIGHT, SCREEN_MAIN_MENU, SCREEN_DIFFICULTY, -1);
        return;
    }
    if (id < DIFF_EXPERT || id > DIFF_BEGINNER)
        return;
    const int mode = gGameMode;
    PlayerProfile* profile = CurrentModeProfile();
    if (profile == nullptr)
        return;
    // The score is entered before ResetProfileMode starts the mode over. Difficulty and started
    // flag are written after it, so the reset cannot undo them.
    AddHighScore(mode);
    ResetProfileMode(gProfiles, gCurrentProfile, mode);
    // Ids run opposite to difficulties: beginner is 3 - 3 = 0, advanced 3 - 2 = 1 and expert 3 - 1
    // = 2, the values DifficultyKey expects.
    profile->mDifficulty[mode] = DIFF_BEGINNER - id;
    profile->mModeStarted[mode] = 1;
    // Help comes first only while its flag is unset and the highest marks stand at pass 0, stage
    // 1, level 1; a highest level of 2 is enough to go straight to the map.
    const bool firstGame = profile->mHelpFlag[mode] == 0 && profile->mMaxPass[mode] == 0
        && profile->mMaxStage[mode] == 1 && profile->mMaxLevel[mode] == 1;
    if (firstGame)
        mHost->ChangeScreen(SLIDE_LEFT, SCREEN_HELP, SCREEN_DIFFICULTY, 0);
    else
        mHost->ChangeScreen(SLIDE_LEFT, SCREEN_MAP, SCREEN_DIFFICULTY, -1);
}

CContinueMenu::CContinueMenu(ScreenHost* host, int slide, const char* layoutName)
    : CSkillMenuBase(host, slide, layoutName, { { "back", "back" }, { "cont_sav", "cont_sav" }, { "start_new", "start_new" } })
{
    const int mode = gGameMode;
    const PlayerProfile* profile = CurrentModeProfile();
    // Stands in when there is no current profile, so the lines below can be formatted without
    // further null checks.
    const PlayerProfile empty;
    const PlayerProfile& p = profile != nullptr ? *profile : empty;

    std::snprintf(mStageLine, sizeof(mStageLine), "%s %d - %d", TextOrEmpty(GetText("stage")), p.mStage[mode],
        p.mLevel[mode]);
    char nameKey[64];
    // The key counts passes from 1 while the profile counts from 0: stage 2, level 3 on pass 0
    // looks up "name_stage_2_3_1".
    std::snprintf(nameKey, sizeof(nameKey), "name_stage_%d_%d_%d", p.mStage[mode], p.mLevel[mode], p.mPass[mode] + 1);
    const char* difficulty = DifficultyKey(p.mDifficulty[mode]);
    if (difficulty != nullptr) {
        std::snprintf(mDifficultyLine, sizeof(mDifficultyLine), "%s %s", TextOrEmpty(GetText("diff_text")),
            TextOrEmpty(GetText(difficulty)));
    }
    char score[32];
    FormatDigitGroups(p.mScore[mode], score, sizeof(score));

    AddText("cont_tit", GetText("cont_tit"), &FONT_GENERAL_BLACK, kBlack);
    AddText("want_cont", GetText("want_cont"), &FONT_STAT_YELOW, kWhite);
    AddText("stage_text", mStageLine, &FONT_STAT_WHITE, kWhite);
    AddText("name_text", GetText(nameKey), &FONT_STAT_YELOW, kWhite);
    AddText("diff_text", mDifficultyLine, &FONT_STAT_WHITE, kWhite);
    AddText("score_text", GetText("score_text"), &FONT_STAT_YELOW, kWhite);
    AddText("score_numb", score, &FONT_STAT_SCORES_BIG, kWhite);
    FinishConstruction();
    mPendingStart = false;
}

void CContinueMenu::Update()
{
    CSkillMenuBase::Update();
    // Asked again at every Update until it reports true; clearing the flag then keeps the game
    // from being opened twice.
    if (mPendingStart && OpenGameWhenReady(*mHost, SCREEN_CONTINUE))
        mPendingStart = false;
}

bool CContinueMenu::CanContinue()
{
    const int mode = gGameMode;
    const PlayerProfile* profile = CurrentModeProfile();
    if (profile == nullptr)
        return false;
    // Only the saver's own name: it keeps every file inside the save folder.
    const std::string name = SavedGameName(*profile, mode);
    // Empty is refused first, because an empty computed name would equal an empty stored one and
    // pass the comparison.
    if (name.empty() || name != FixedTextView(profile->mSavedGame[mode], sizeof(profile->mSavedGame[mode])))
        return false;
    const std::string path = SavedGamePath(name);
    return !path.empty() && CheckSaveFile(path.c_str());
}

void CContinueMenu::ButtonReleased(int id)
{
    // The pending flag is tested before TakePress, so a press during a pending start does not even
    // sound.
    if (mPendingStart || !TakePress())
        return;
    switch (id) {
    case CONTINUE_BACK:
        mHost->ChangeScreen(SLIDE_RIGHT, SCREEN_MAIN_MENU, SCREEN_CONTINUE, -1);
        break;
    case CONTINUE_SAVED: {
        // Without a usable save the button leads to the map instead. Past this point the profile
        // is not null, as CanContinue has checked it.
        if (!CanContinue()) {
            mHost->ChangeScreen(SLIDE_LEFT, SCREEN_MAP, SCREEN_CONTINUE, -1);
            break;
        }
        const int mode = gGameMode;
        const PlayerProfile* profile = CurrentModeProfile();
        // Only the stage change is requested here; the screen stays until Update finds the game
        // ready to open.
        ChangeToProfileStage(*mHost, profile->mStage[mode]);
        mPendingStart = true;
        gContinueSavedGame = true;
        break;
    }
    case CONTINUE_ANEW:
        OpenStartAnewDialog();
        break;
    default:
        break;
    }
}

// Nothing is reset here: the dialog is handed the host and the mode now in force, and this menu
// remains behind it.
void CContinueMenu::OpenStartAnewDialog()
{
    AddCentredDialog(*mHost,
        new CDialogDelScore(
            TextOrEmpty(*this, "new_game"), TextOrEmpty(*this, "new_game_start"), mHost, gGameMode),
        DIALOG_CONFIRM);
}

} // namespace Kolvi
