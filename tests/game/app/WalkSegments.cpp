#include "WalkSegments.h"

#include "WalkHarness.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/Slider.h"
#include "game/app/LogoScreens.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/Profiles.h"
#include "game/play/FlyingVorns.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/play/SavedGameName.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuMap.h"
#include "game/screens/MenuScore.h"

#include <filesystem>
#include <map>
#include <sstream>

namespace KolviTest {

using namespace Kolvi;

namespace {

// Update limits of the waits: a slide with its pan takes about 80 updates, a
// dialog's veil 25, a level's intro 500.
constexpr int kBootLimit = 1200;
constexpr int kSlideLimit = 200;
// A level from the loading dialog to the game standing in view.
constexpr int kLoadingLimit = 300;
// The intro of a level, or its win or lose countdown, and a slide.
constexpr int kCountdownLimit = 800;
// A lost life: the intro, the chains running off, the lose countdown.
constexpr int kLifeLimit = 1500;
// The landscape's cross-fade between two stages, then the loading dialog.
constexpr int kCrossFadeLimit = 700;

CMainMenu* MainMenu(Walk& w)
{
    return dynamic_cast<CMainMenu*>(w.App().GetScreen(SCREEN_MAIN_MENU));
}

// The menu flyers in the air, "none" without the set.
std::string MenuFlyers()
{
    const auto* set = dynamic_cast<const FlyingVorns*>(gMenuFlyers);
    if (set == nullptr)
        return "none";
    int flying = 0;
    for (const Flyer& flyer : set->mFlyers)
        flying += flyer.mState != FLYER_FREE ? 1 : 0;
    return std::to_string(flying);
}

std::string CurrentName()
{
    return HasCurrentProfile() ? gCurrentProfile->mName : "";
}

// Clicks the control and waits for the view it leads to.
void Open(Walk& w, int id, const std::string& view, int limit = kSlideLimit)
{
    w.Click(id);
    w.RunUntilView(view, limit);
}

bool LoadingDialogOpen(Walk& w)
{
    return w.Dialogs() == "loading";
}

// The game screen in view with its menu button taking presses: no intro,
// win or lose countdown runs.
bool GameTakesMenu(Walk& w)
{
    CGame* game = w.App().GetGame();
    return w.View() == "game" && game != nullptr && !game->mIntroTimer.IsRunning()
        && !game->mWinTimer.IsRunning() && !game->mLoseTimer.IsRunning();
}

// From the press that asks for a level to the game standing in view; the
// game screen must not move while the loading dialog is open.
void EnterGame(Walk& w)
{
    w.RunUntil("the loading dialog", [&]() { return LoadingDialogOpen(w); }, kCrossFadeLimit);
    bool stood = true;
    w.RunUntil("the game", [&]() {
        CGame* game = w.App().GetGame();
        if (LoadingDialogOpen(w) && (game == nullptr || game->mSlideX != 2 * w.App().mWidth))
            stood = false;
        return w.View() == "game";
    }, kLoadingLimit);
    w.Require(stood, "the game screen moved under the loading dialog");
}

// A mode the profile has not started, from the main menu's start button
// through the difficulty and the help before the first game into the game.
void StartNewMode(Walk& w, int startButton, int difficultyButton)
{
    Open(w, startButton, "difficulty");
    Open(w, difficultyButton, "help(0)");
    w.Click(0);
    EnterGame(w);
}

// The in-game menu through Escape once the game takes it.
void GameMenu(Walk& w)
{
    w.RunUntil("the game taking its menu", [&]() { return GameTakesMenu(w); }, kCountdownLimit);
    w.Escape();
    w.RunUntilView("game_menu", kSlideLimit);
}

// From the in-game menu, the game is left through the quit dialog.
void QuitGame(Walk& w)
{
    Open(w, 3, "game_menu [quit]", 2);
    w.Step();
    Open(w, 0, "main_menu");
}

// A word typed into the game screen, its keys all before the next update.
void TypeWord(Walk& w, const std::string& word)
{
    w.Type(word);
    w.Step();
}

// Moves onto a marker of the map's page shown, presses and releases.
void PickMarker(Walk& w, int marker)
{
    auto* map = dynamic_cast<CMenuMap*>(w.App().GetScreen(SCREEN_MAP));
    w.Require(map != nullptr, "no map");
    const Rect& cel = map->mMarkerSmallCels[0];
    const int x = static_cast<int>(map->mMarkers[map->mPage].mPos[marker][0]) + cel.mWidth / 2;
    const int y = static_cast<int>(map->mMarkers[map->mPage].mPos[marker][1]) + cel.mHeight / 2;
    w.Move(x, y);
    w.Press(x, y);
    w.Release(x, y);
    w.Step();
    w.Require(map->mSelectedMarker == marker, "marker " + std::to_string(marker) + " not selected");
}

// Drags a slider's thumb by dx pixels.
void DragSlider(Walk& w, int id, int dx)
{
    auto& slider = dynamic_cast<Slider&>(w.Control(id));
    const int x = slider.mX + slider.ThumbX() + slider.ThumbWidth() / 2;
    const int y = slider.mY + slider.mHeight / 2;
    w.Move(x, y);
    w.Press(x, y);
    w.Step();
    w.DragTo(x + dx / 2, y);
    w.Step();
    w.DragTo(x + dx, y);
    w.Release(x + dx, y);
    w.Step();
}

// Clicks the line of the list that shows text.
void ClickLine(Walk& w, int id, const std::string& text)
{
    auto& list = dynamic_cast<ListWidget&>(w.Control(id));
    const int line = list.FindLine(text);
    w.Require(line >= 0, "no line " + text);
    const int rowHeight = list.RowHeight();
    const int x = list.mX + list.mWidth / 2;
    const int y = list.mY + 4 + static_cast<int>((line - list.mPosition) * rowHeight) + rowHeight / 2;
    w.Move(x, y);
    w.Press(x, y);
    w.Release(x, y);
    w.Step();
}

std::string ProfileNames()
{
    std::string names;
    for (const PlayerProfile& profile : gProfiles)
        AppendItem(names, profile.mName, ",");
    return names;
}

// The company logo fades in; whether loading was over by then.
void LogoFadeIn(Walk& w)
{
    w.RunUntil("the company logo", [&]() { return w.App().mCompanyLogoScreen != nullptr; }, 1);
    bool loaded = false;
    w.RunUntil("the logo at full alpha", [&]() {
        CLoadingMenu* logo = w.App().mCompanyLogoScreen;
        loaded = IsLoadingComplete();
        return logo == nullptr || logo->mLogoAlpha >= 255;
    }, kBootLimit);
    w.Fact("loaded_before_full_logo", loaded ? "1" : "0");
}

// From the start to the main menu standing in view.
void Boot(Walk& w)
{
    LogoFadeIn(w);
    w.RunUntil("the main menu", [&]() { return w.Screen() == "main_menu"; }, kBootLimit);
    w.Fact("main_menu_update", std::to_string(w.Update()));
    w.Fact("menu_flyers", MenuFlyers());
}

// The exit dialog from the main menu, optionally answered "no" once first.
void Exit(Walk& w, bool noFirst)
{
    w.RunUntilView("main_menu", kSlideLimit);
    if (noFirst) {
        Open(w, 3, "main_menu [exit]", 2);
        w.Step();
        Open(w, 1, "main_menu", 2);
    }
    Open(w, 3, "main_menu [exit]", 2);
    // The player reads the question before answering.
    w.Step();
    w.Click(0);
}

void FirstRun(Walk& w)
{
    LogoFadeIn(w);
    w.RunUntil("the main menu sliding in", [&]() {
        CMainMenu* menu = MainMenu(w);
        return menu != nullptr && menu->mSlideMode != SLIDE_NONE && menu->mButtons[0] != nullptr
            && menu->mButtons[0]->mX > 0 && menu->mButtons[0]->mX + menu->mButtons[0]->mWidth < w.App().mWidth;
    }, kBootLimit);
    // A press while the menu still slides does nothing.
    w.Click(0);
    w.Step();
    w.Require(w.App().GetScreen(SCREEN_OPTIONS) == nullptr, "options opened during the slide");
    w.RunUntil("the main menu", [&]() { return w.Screen() == "main_menu"; }, kSlideLimit);
    const int stood = w.Update();
    w.Fact("main_menu_update", std::to_string(stood));
    w.Fact("menu_flyers", MenuFlyers());
    // The slide has ended, the name dialog is still to open: nor does this.
    w.Click(0);
    w.Step();
    w.Require(w.View() == "main_menu [name]", "no name dialog after the slide: " + w.View());
    w.Fact("name_dialog_update", std::to_string(w.Update()));
    w.Require(w.App().GetScreen(SCREEN_OPTIONS) == nullptr, "options opened before a profile existed");
    w.Require(gProfiles.empty(), "a profile exists before a name was given");

    w.Type("Ann");
    w.Return();
    w.RunUntilView("main_menu", 2);
    w.Fact("current_profile", CurrentName());
    w.Fact("welcome", MainMenu(w)->mWelcomeLine);
    Exit(w, false);
}

void Hub(Walk& w)
{
    Boot(w);
    w.Require(w.View() == "main_menu", "a name dialog with a profile: " + w.View());
    // Options: a window, both volumes lower, the cursor ticked and unticked.
    Open(w, 0, "options");
    w.Click(2);
    w.Step();
    DragSlider(w, 3, -40);
    DragSlider(w, 4, -90);
    w.Click(5);
    w.Step();
    w.Click(5);
    w.Step();
    std::ostringstream options;
    options << int(gCurrentProfile->mFullscreen) << int(gCurrentProfile->mCustomCursor)
            << int(gCurrentProfile->mAcceleration) << " " << gCurrentProfile->mMusicVolume << " "
            << gCurrentProfile->mSoundVolume << " windowed " << w.App().mIsWindowed;
    w.Fact("options", options.str());
    Open(w, 0, "main_menu");
    // Options again, the credits and back to the main menu.
    Open(w, 0, "options");
    Open(w, 1, "credits(-1)");
    Open(w, 1, "main_menu");
    // High scores through every mode, a clear cancelled.
    Open(w, 1, "scores");
    auto* scores = dynamic_cast<CMenuScore*>(w.App().GetScreen(SCREEN_SCORES));
    std::string modes;
    for (int i = 0; i < 3; ++i) {
        w.Click(3);
        w.Step();
        modes += std::to_string(scores->mShownMode);
    }
    w.Fact("score_modes", modes);
    Open(w, 4, "scores [clear_score]", 2);
    w.Step();
    Open(w, 1, "scores", 2);
    Open(w, 1, "main_menu");
    // Help from the menu, the next mode, back.
    Open(w, 2, "help(100)");
    w.Click(2);
    w.Step();
    Open(w, 0, "main_menu");
    // The player list: Bob, Ann refused, Eve made and deleted, Ann chosen.
    Open(w, 8, "player");
    Open(w, 3, "player [name]", 2);
    w.Type("Bob");
    w.Return();
    w.RunUntilView("player", 2);
    Open(w, 3, "player [name]", 2);
    w.Type("Ann");
    w.Return();
    w.RunUntilView("player [name+name_taken]", 2);
    w.Step();
    Open(w, 0, "player [name]", 2);
    Open(w, 1, "player", 2);
    Open(w, 3, "player [name]", 2);
    w.Type("Eve");
    w.Return();
    w.RunUntilView("player", 2);
    w.Fact("profiles_before_delete", ProfileNames() + " current " + CurrentName());
    Open(w, 1, "player [delete]", 2);
    w.Step();
    Open(w, 0, "player", 2);
    w.Fact("profiles_after_delete", ProfileNames() + " current " + CurrentName());
    ClickLine(w, 4, "Ann");
    w.Fact("selected", CurrentName());
    Open(w, 0, "main_menu");
    w.Fact("welcome", MainMenu(w)->mWelcomeLine);
    // The four internet buttons.
    for (int id = 9; id <= 12; ++id) {
        w.Click(id);
        w.Step();
    }
    std::string launched;
    for (const std::string& url : w.Platform().GetFakeUrlOpener().mLaunched)
        AppendItem(launched, url, " ");
    w.Fact("launched", launched);
    Exit(w, false);
}

void Adventure(Walk& w)
{
    Boot(w);
    StartNewMode(w, 5, 3);
    TypeWord(w, "glaspek");
    TypeWord(w, "kubra");
    TypeWord(w, "wimbo");
    w.RunUntilView("next_level", kCountdownLimit);
    w.Return();
    w.RunUntilView("stage(1)", kSlideLimit);
    Open(w, 1, "map");
    PickMarker(w, 0);
    Open(w, 100, "map [map]", 2);
    w.Step();
    Open(w, 1, "map", 2);
    auto* map = dynamic_cast<CMenuMap*>(w.App().GetScreen(SCREEN_MAP));
    PickMarker(w, map->mInitialMarker);
    const int asked = w.Update();
    w.Return();
    w.Step();
    w.Require(w.App().mDecor->mFading, "no cross-fade to the level's stage");
    w.RunUntil("the loading dialog", [&]() { return LoadingDialogOpen(w); }, kCrossFadeLimit);
    w.Fact("crossfade_updates", std::to_string(w.Update() - asked));
    EnterGame(w);
    w.Fact("stage", std::to_string(w.App().mStage) + " profile " + std::to_string(gCurrentProfile->mStage[0]));
    const int track = w.App().mStage + 1;
    w.RunUntil("the stage's game track", [&]() { return w.App().mMusic->IsPlaying(track); }, kCountdownLimit);
    w.Fact("game_track", std::to_string(track));
    // The in-game menu: its help and credits come back to it, resume to the
    // game; then the game is left.
    GameMenu(w);
    Open(w, 2, "help(4)");
    Open(w, 0, "game_menu");
    Open(w, 1, "credits(1)");
    Open(w, 1, "game_menu");
    Open(w, 0, "game");
    GameMenu(w);
    QuitGame(w);
    const std::string saved = gCurrentProfile->mSavedGame[MODE_ADVENTURE];
    w.Fact("saved_game", saved + " exists " + std::to_string(std::filesystem::exists(SavedGamePath(saved))));
    Exit(w, false);
}

void Continue(Walk& w)
{
    Boot(w);
    Open(w, 5, "continue");
    Open(w, 2, "continue [del_score]", 2);
    w.Step();
    Open(w, 1, "continue", 2);
    w.Click(1);
    w.Step();
    // Asked for, then taken by the level start.
    const bool asked = gContinueSavedGame;
    EnterGame(w);
    const PlayerProfile& p = *gCurrentProfile;
    w.Fact("continued", std::to_string(asked) + " then " + std::to_string(gContinueSavedGame) + " at "
            + std::to_string(p.mStage[0]) + "-" + std::to_string(p.mLevel[0]) + " score "
            + std::to_string(gTotalScore));
    GameMenu(w);
    QuitGame(w);
    Exit(w, false);
}

void Arcade(Walk& w)
{
    Boot(w);
    StartNewMode(w, 6, 1);
    TypeWord(w, "nibsol");
    w.Fact("arcade_lost", std::to_string(w.App().GetGame()->mLost));
    GameMenu(w);
    QuitGame(w);
    Exit(w, false);
}

void Action(Walk& w)
{
    Boot(w);
    StartNewMode(w, 7, 2);
    TypeWord(w, "glaspek");
    int lives = 0;
    while (w.Dialogs().empty()) {
        TypeWord(w, "nibsol");
        ++lives;
        w.Require(lives <= 10, "the game does not end");
        w.RunUntil("the level again or the game's end", [&]() {
            CGame* game = w.App().GetGame();
            return !w.Dialogs().empty() || (game != nullptr && !game->mLost);
        }, kLifeLimit);
    }
    w.Fact("lives_lost", std::to_string(lives));
    w.RunUntilView("game [add_score]", 2);
    w.Step();
    Open(w, 0, "scores");
    auto* scores = dynamic_cast<CMenuScore*>(w.App().GetScreen(SCREEN_SCORES));
    w.Fact("score_row", std::to_string(scores->mHighlight));
    Open(w, 1, "main_menu");
    Exit(w, false);
}

// A won level of a profile at the last level of a pass, from the continue
// screen's map to the stage screen.
void WinLastLevel(Walk& w, bool withScore, const std::string& stageView)
{
    Open(w, 5, "continue");
    Open(w, 1, "map");
    w.Click(100);
    EnterGame(w);
    if (withScore)
        TypeWord(w, "glaspek");
    TypeWord(w, "wimbo");
    w.RunUntilView("next_level", kCountdownLimit);
    w.Return();
    w.RunUntilView(stageView, kSlideLimit);
    const PlayerProfile& p = *gCurrentProfile;
    std::ostringstream progress;
    progress << "pass " << p.mPass[0] << " stage " << p.mStage[0] << " level " << p.mLevel[0] << " max "
             << p.mMaxPass[0] << " " << p.mMaxStage[0] << " " << p.mMaxLevel[0];
    w.Fact("progress", progress.str());
}

void FixturePass(Walk& w)
{
    Boot(w);
    WinLastLevel(w, false, "stage(2)");
    Open(w, 1, "map");
    Open(w, 101, "game_menu");
    QuitGame(w);
    Exit(w, false);
}

void FixtureWon(Walk& w)
{
    Boot(w);
    Open(w, 8, "player");
    ClickLine(w, 4, "Gus");
    Open(w, 0, "main_menu");
    WinLastLevel(w, true, "stage(3)");
    Open(w, 1, "scores");
    auto* scores = dynamic_cast<CMenuScore*>(w.App().GetScreen(SCREEN_SCORES));
    w.Fact("score_row", std::to_string(scores->mHighlight));
    Open(w, 1, "main_menu");
    Exit(w, true);
}

// Waits for a view that never comes: the walk must fail at its limit and
// the program still end cleanly.
void Stuck(Walk& w)
{
    w.RunUntilView("nowhere", 50);
}

} // namespace

WalkSegment FindWalkSegment(const std::string& name)
{
    static const std::map<std::string, WalkSegment> segments = {
        { "first", FirstRun },
        { "hub", Hub },
        { "adventure", Adventure },
        { "continue", Continue },
        { "arcade", Arcade },
        { "action", Action },
        { "fixture_pass", FixturePass },
        { "fixture_won", FixtureWon },
        { "stuck", Stuck },
    };
    auto it = segments.find(name);
    return it != segments.end() ? it->second : WalkSegment();
}

} // namespace KolviTest
