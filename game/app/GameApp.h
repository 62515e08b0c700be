#pragma once

#include "framework/app/KolviAppBase.h"
#include "framework/display/DDImage.h"
#include "game/app/ScreenTable.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/screens/ScreenHost.h"

#include <array>
#include <atomic>
#include <list>
#include <memory>
#include <string>

namespace Kolvi {

class CBaseMenu;
class CDecorParallax;
class CGame;
class CLoadingMenu;
class CLoadingMenuGame;
class Cursor;
class DDImage;
class ProgramFlyers;

// The game's one application object: the main data file and its texts, the
// shared layout, the current stage's art, the cursors, the screens and the
// landscape behind them, the start-up sequence and the loading body, and the
// release of all of it at exit.
class GameApp : public KolviAppBase, public ScreenHost {
public:
    // Screens of the logos and of play; the other screens live in the screen
    // table's rows only (ScreenTable.h).
    CLoadingMenu* mCompanyLogoScreen = nullptr;
    CLoadingMenuGame* mGameLogoScreen = nullptr;
    CGame* mGame = nullptr;
    CDecorParallax* mDecor = nullptr;
    // One row per ScreenId: how the screen is made, where it is held and what
    // runs before it is made.
    std::array<ScreenRow, kScreenCount> mScreenRows;
    // Where a row without a typed field of its own holds its screen.
    std::array<CBaseMenu*, kScreenCount> mUntypedScreens {};
    // Cursors made from the cursor files; gWindowsCursors points into them
    // (or at the system arrow).
    std::array<std::unique_ptr<Cursor>, kCursorKinds> mCursorFiles;
    // The exit status of the run: 1 once a fatal start-up error was met.
    std::atomic<int> mExitStatus { 0 };
    // The loading thread asks for the company logo to be redrawn; the main
    // thread takes the request on its next update.
    std::atomic<bool> mLogoDirtyRequest { false };
    // The entry point has already changed to the program's folder.
    bool mProgramFolderSet = false;
    // The three flyer sets, made before any screen and deleted at exit.
    std::unique_ptr<ProgramFlyers> mFlyers;

    GameApp();
    ~GameApp() override;

    // Start-up (application object).
    void Init() override;
    bool OpenCompanyLogo();
    void LoadingThreadProc() override;
    void LoadingFinished() override;
    void UpdateTick() override;
    // Any change of the window mode (Alt+Enter, the options' box, a mode the
    // display refused) is kept as the full-screen option and in the current
    // profile, so that the next start comes up as this run ended.
    void ChangeScreenMode(bool windowed, bool is3D, bool force) override;
    bool SkipChangeDirectory(const std::string& folder) override;
    // The profiles, with the window mode the run ends in.
    void WriteExitFiles() override;
    // The profile's acceleration off, on the disk.
    void AccelerationDeclined() override;

    // Stage art.
    bool LoadStageArt(int stage);
    void FreeStageArt(int stage) override;
    // Switches to another stage through the landscape's cross-fade; a call
    // while the landscape is busy is kept and carried out once it is idle.
    void ChangeStage(int stage) override;
    // Stage s is current, no cross-fade runs and no change waits.
    bool IsStageReady(int stage) const override;
    void BuildAdventureDecor();
    // The stage a ChangeStage waits to start, or -1.
    int mPendingStage = -1;

    // Screen switching.
    void ChangeScreen(int slide, ScreenId newScreen, ScreenId oldScreen, int extra) override;
    void DropScreen(int screenId) override;
    void PanFinished(int dropScreen) override;
    // Makes the screen of the row (after the row's before-creating step),
    // sizes it to the window and adds it; a screen of that id still alive is
    // hidden first. False for a row without a screen.
    bool ShowScreen(int screenId, int slide, int extra);
    void HideScreen(int screenId);
    // The screen of that id while it exists, else null.
    CBaseMenu* GetScreen(int screenId) override;
    bool ShowGameLogo(int slide);
    bool ShowMainMenu(int slide);
    bool ShowGameMenu(int slide, int extra);
    void HideCompanyLogo();
    void HideGameLogo();
    void HideGame() override;
    CGame* GetGame() override { return mGame; }
    KolviAppBase& Base() override { return *this; }
    // Makes the game screen behind the loading dialog.
    virtual void OpenGameScreen(int slide, int oldScreen);
    // A new game screen for a change with this slide.
    virtual CGame* MakeGameScreen(int slide);
    // The text of key in the text table; empty without one.
    std::string TextOf(const char* key) const;
    bool ShowDecor();
    void HideDecor();
    void ApplyCursor() override;
    // The game's own cursor, from a successful Init until the application
    // goes.
    void SetGameCursorPos(int x, int y) override;
    void DrawGameCursor(Graphics* g) override;
    void GotFocus() override;
    void LostFocus() override;
    void RefreshWindow() override;
    void RefreshPlayerList() override;
    void RefreshWelcome() override;
    void RefreshScores(int mode) override;
    void StartFromMap() override;
    // The game music back to the menu music: the first game track playing
    // fades out and track 0 fades in.
    void RestoreMenuMusic();
    // Screens sliding out that no pan will drop (a change made while the
    // landscape was busy); each goes once it is fully off screen.
    const std::list<CBaseMenu*>& PendingDrops() const { return mPendingDrops; }

    // What the game's lower layers ask of the application.
    DDImage* LoadImageFile(const std::string& path, bool commitBits) override;
    bool HasGameScreen() const override;
    bool HasCompanyLogoScreen() const override;
    LandscapeFade GetLandscapeFade() const override;
    int GetWindowWidth() const override;
    int GetWindowHeight() const override;
    void PlaySoundEffect(int id) override;
    void StopMusic(int songId) override;
    void FadeInMusic(int songId, int offset, double speed, bool loop) override;
    bool HasGameMenuScreen() const override;
    bool IsLandscapeBusy() const override;
    void StartLandscapePan(int pages, int slide) override;
    DDImage* CopyScreenImage() override;
    void OpenAddScoreDialog(const AddScoreDialogTexts& texts, int row, int x, int y, int width, int height,
        DialogId id) override;

protected:
    // A fatal start-up error: shown in a "FATAL ERROR" box, the run ends with
    // status 1 and shutdown is requested.
    void ReportStartupFailure(const std::string& text);

private:
    void FillScreenRows();
    // The rows of the hub screens (main menu, options, in-game menu, high
    // scores, player list, credits), of the screens that start a game
    // (difficulty, continue, map, help) and of the screens after a won level
    // (statistics, stage complete).
    void FillHubRows();
    void FillStartRows();
    void FillResultRows();
    void LoadCursors();
    void CreateTrackLayers();
    void LoadMusicTracks();
    // Removes and deletes one screen instance and forgets it everywhere.
    void DeleteScreen(CBaseMenu* screen);
    void DropOffScreenPending();
    void StartPendingStage();
    // Empties what outlives the application and points at its images.
    void ForgetImageUsers();

    std::list<CBaseMenu*> mPendingDrops;
    // The screen the running pan drops when it ends; null for none.
    CBaseMenu* mPanDrop = nullptr;
    bool mGameCursorOn = false;
};

// The application object, stored by GameApp::Init.
extern GameApp* gGameApp;
// Set with gLoadingComplete, just before it; read by the company logo.
extern std::atomic<bool> gLoadingCompleteLogo;
// The cursor per cursor kind; null where the kind has none.
extern Cursor* gWindowsCursors[kCursorKinds];

inline bool IsLoadingCompleteLogo()
{
    return gLoadingCompleteLogo.load(std::memory_order_acquire);
}

} // namespace Kolvi
