/*
 * Each screen sits in a field reached through its table row's mGet and mSet. ShowScreen replaces
 * what the row holds, while ChangeScreen brings in the new screen first and then starts the old
 * one's slide and books its deletion. A booked screen goes in one of two ways: through mPanDrop
 * when the landscape pan it left with ends, or through mPendingDrops when a tick finds it outside
 * the window. DeleteScreen clears the pointer from the rows and from both bookings before it frees
 * the screen. The game screen takes a longer way, through the loading dialog.
 */
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/LogoScreens.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/screens/DialogLoading.h"
#include "platform/Window.h"

#include <algorithm>

// Changing screens over the panning landscape: every screen is made by its
// row of the screen table, slides in and out with the landscape's pan and is
// dropped once the pan that sent it away has ended.

namespace Kolvi {

namespace {

constexpr int kPanPages = 2;
constexpr double kGameMusicFadeOut = 0.004;
constexpr double kMenuMusicFadeIn = 0.001;
constexpr double kMenuMusicFadeOut = 0.02;

bool IsScreenId(int id)
{
    return id >= 0 && id < kScreenCount;
}

// Fully outside the window: nothing of the screen's own drawing shows.
bool IsOffScreen(const CBaseMenu& screen, int width)
{
    // Both edges count as outside: with a width of 800, slides of 800 and -800 pass, while 799
    // still shows one column.
    return screen.mSlideX >= width || screen.mSlideX <= -width;
}

} // namespace

void GameApp::FillScreenRows()
{
    // Every row first gets a plain slot in mUntypedScreens. The BindScreenField calls must come
    // after this loop, or it would overwrite their accessors and typed fields such as mGame would
    // no longer follow their rows.
    for (int id = 0; id < kScreenCount; ++id) {
        ScreenRow& row = mScreenRows[id];
        row.mGet = [id](GameApp& app) { return app.mUntypedScreens[id]; };
        row.mSet = [id](GameApp& app, CBaseMenu* screen) { app.mUntypedScreens[id] = screen; };
    }
    ScreenRow& company = mScreenRows[SCREEN_COMPANY_LOGO];
    BindScreenField<&GameApp::mCompanyLogoScreen>(company);
    company.mCreate = [](GameApp& app, int, int) -> CBaseMenu* { return new CLoadingMenu(&app, "comp_l"); };

    ScreenRow& gameLogo = mScreenRows[SCREEN_GAME_LOGO];
    BindScreenField<&GameApp::mGameLogoScreen>(gameLogo);
    gameLogo.mCreate
        = [](GameApp& app, int slide, int) -> CBaseMenu* { return new CLoadingMenuGame(&app, slide, "game_l"); };

    BindScreenField<&GameApp::mGame>(mScreenRows[SCREEN_GAME]);
    // The Fill calls below set only mCreate and mRefreshWelcome, so these hooks survive them.
    mScreenRows[SCREEN_MAIN_MENU].mBeforeCreate = [](GameApp& app) { app.RestoreMenuMusic(); };
    mScreenRows[SCREEN_GAME_MENU].mBeforeCreate = [](GameApp& app) { app.RestoreMenuMusic(); };
    FillHubRows();
    FillStartRows();
    FillResultRows();
}

CBaseMenu* GameApp::GetScreen(int screenId)
{
    // An id outside 0 to 14 gives null, so callers may pass an id that stands for no screen.
    if (!IsScreenId(screenId))
        return nullptr;
    const ScreenRow& row = mScreenRows[screenId];
    return row.mGet ? row.mGet(*this) : nullptr;
}

void GameApp::ChangeScreen(int slide, ScreenId newScreen, ScreenId oldScreen, int extra)
{
    if (newScreen != SCREEN_GAME_LOGO)
        PlaySoundEffect(SOUND_SLIDE);

    // Read before anything is made: a main menu created by this very call is not taken for a kept
    // one, and gets no welcome refresh further down.
    CBaseMenu* mainMenu = GetScreen(SCREEN_MAIN_MENU);
    if (newScreen == SCREEN_MAIN_MENU && mainMenu != nullptr) {
        // The kept main menu slides back and stops in view.
        mainMenu->mStopAtFar = true;
        mainMenu->mStopAtZero = true;
        mainMenu->mSlideMode = static_cast<SlideMode>(slide);
        // The menu may still be booked for deletion from the time it was sent away. Both bookings
        // are cancelled, or it would be deleted while in view.
        mPendingDrops.remove(mainMenu);
        if (mPanDrop == mainMenu)
            mPanDrop = nullptr;
    } else if (newScreen == SCREEN_GAME) {
        // The loading dialog finishes the change once the level has loaded.
        OpenGameScreen(slide, oldScreen);
        return;
    } else if (newScreen >= SCREEN_GAME_LOGO && newScreen < kScreenCount) {
        // The result is ignored: when the row makes no screen, the old one is still sent away.
        ShowScreen(newScreen, slide, extra);
    }

    CBaseMenu* old = GetScreen(oldScreen);
    if (old == nullptr)
        return;
    if (oldScreen == SCREEN_PLAYER && mainMenu != nullptr && mScreenRows[SCREEN_MAIN_MENU].mRefreshWelcome)
        mScreenRows[SCREEN_MAIN_MENU].mRefreshWelcome(mainMenu);
    old->mStopAtFar = true;
    // A screen sent away before it had arrived must not stop in view.
    old->mStopAtZero = false;
    old->mSlideMode = static_cast<SlideMode>(slide);
    // The main menu left for a screen that returns to it stays alive.
    const bool drop = !(oldScreen == SCREEN_MAIN_MENU && extra != -1);
    const int dropId = drop ? static_cast<int>(oldScreen) : static_cast<int>(SCREEN_NONE);

    // mPanDrop has room for one screen, so it is used only when this change starts the pan itself.
    // While another pan runs, the old screen joins mPendingDrops instead, once at most, and
    // DropOffScreenPending deletes it.
    if (mDecor != nullptr && !mDecor->IsBusy()) {
        mDecor->mPanPages = kPanPages;
        mDecor->mPagesDone = 0;
        mDecor->mDropScreen = dropId;
        mDecor->mPanDirection = static_cast<int8_t>(slide);
        mPanDrop = drop ? old : nullptr;
    } else if (drop && std::find(mPendingDrops.begin(), mPendingDrops.end(), old) == mPendingDrops.end()) {
        // No pan of its own: it goes once it has slid off.
        mPendingDrops.push_back(old);
    }
}

// Returns false for an id out of range, a row without mCreate, or a factory that gives null. In
// the last case the former screen of this id is already gone and the row stays empty.
bool GameApp::ShowScreen(int screenId, int slide, int extra)
{
    if (!IsScreenId(screenId) || !mScreenRows[screenId].HasScreen())
        return false;
    ScreenRow& row = mScreenRows[screenId];
    // A screen of this id still sliding out gives way to the new one.
    HideScreen(screenId);
    if (row.mBeforeCreate)
        row.mBeforeCreate(*this);
    CBaseMenu* screen = row.mCreate(*this, slide, extra);
    if (screen == nullptr)
        return false;
    row.mSet(*this, screen);
    screen->Resize(0, 0, mWidth, mHeight);
    mWidgetManager->AddWidget(screen);
    return true;
}

void GameApp::HideScreen(int screenId)
{
    CBaseMenu* screen = GetScreen(screenId);
    if (screen == nullptr)
        return;
    mScreenRows[screenId].mSet(*this, nullptr);
    DeleteScreen(screen);
}

void GameApp::DeleteScreen(CBaseMenu* screen)
{
    // The search goes by pointer because PanFinished and DropOffScreenPending know the screen but
    // not its id. A row that holds another screen is left alone.
    for (int id = 0; id < kScreenCount; ++id) {
        if (GetScreen(id) == screen)
            mScreenRows[id].mSet(*this, nullptr);
    }
    mPendingDrops.remove(screen);
    if (mPanDrop == screen)
        mPanDrop = nullptr;
    // The widget manager has to let go of the screen before it is freed, or it would keep a
    // dangling pointer.
    mWidgetManager->RemoveWidget(screen);
    delete screen;
}

void GameApp::DropScreen(int screenId)
{
    if (IsScreenId(screenId))
        HideScreen(screenId);
}

void GameApp::PanFinished(int)
{
    // The screen sent away when this pan started, never a newer one of the
    // same id.
    if (mPanDrop != nullptr)
        DeleteScreen(mPanDrop);
}

// Pans the landscape without sending a screen away. A request made while a pan or fade keeps the
// landscape busy is dropped, not queued.
void GameApp::StartLandscapePan(int pages, int slide)
{
    if (mDecor == nullptr || mDecor->IsBusy())
        return;
    mDecor->mPanPages = static_cast<int8_t>(pages);
    mDecor->mPagesDone = 0;
    mDecor->mDropScreen = SCREEN_NONE;
    mDecor->mPanDirection = static_cast<int8_t>(slide);
    mPanDrop = nullptr;
}

bool GameApp::IsLandscapeBusy() const
{
    return mDecor != nullptr && mDecor->IsBusy();
}

bool GameApp::HasGameMenuScreen() const
{
    // GetScreen is not const because the row's mGet takes a mutable GameApp; the getters set up
    // here only read.
    return const_cast<GameApp*>(this)->GetScreen(SCREEN_GAME_MENU) != nullptr;
}

void GameApp::UpdateTick()
{
    KolviAppBase::UpdateTick();
    // The exchange takes and clears the request in one step, so one raised just afterwards is kept
    // for the next tick. It is also used up when there is no company logo to mark.
    if (mLogoDirtyRequest.exchange(false, std::memory_order_acquire) && mCompanyLogoScreen != nullptr)
        mCompanyLogoScreen->MarkDirty();
    DropOffScreenPending();
    StartPendingStage();
}

void GameApp::DropOffScreenPending()
{
    // Collected first, because DeleteScreen removes the screen from mPendingDrops and would
    // invalidate the iterator of the loop above it.
    std::vector<CBaseMenu*> gone;
    for (CBaseMenu* screen : mPendingDrops) {
        if (IsOffScreen(*screen, mWidth))
            gone.push_back(screen);
    }
    for (CBaseMenu* screen : gone)
        DeleteScreen(screen);
}

bool GameApp::ShowGameLogo(int slide)
{
    return ShowScreen(SCREEN_GAME_LOGO, slide, -1);
}

bool GameApp::ShowMainMenu(int slide)
{
    return ShowScreen(SCREEN_MAIN_MENU, slide, -1);
}

bool GameApp::ShowGameMenu(int slide, int extra)
{
    return ShowScreen(SCREEN_GAME_MENU, slide, extra);
}

void GameApp::HideCompanyLogo()
{
    HideScreen(SCREEN_COMPANY_LOGO);
}

void GameApp::HideGameLogo()
{
    HideScreen(SCREEN_GAME_LOGO);
}

void GameApp::HideGame()
{
    HideScreen(SCREEN_GAME);
}

void GameApp::OpenGameScreen(int slide, int oldScreen)
{
    mMusicInterface->FadeOut(0, true, kMenuMusicFadeOut);
    // HideScreen finds the former game through mGame, so it must run before the assignment;
    // afterwards it would delete the new game.
    HideScreen(SCREEN_GAME);
    mGame = MakeGameScreen(slide);
    mGame->Resize(0, 0, mWidth, mHeight);
    mWidgetManager->AddWidget(mGame);
    // The dialog starts the level, then slides the game in and sends the
    // old screen away.
    auto* loading = new CDialogLoading(TextOf("loading"), TextOf("wait"), this, oldScreen);
    AddCentredDialog(*this, loading, DIALOG_LOADING);
}

// The first of tracks 1 to 5 found playing is faded out and track 0 faded in. When none of them
// plays nothing happens, so menu music that is already running is not started again.
void GameApp::RestoreMenuMusic()
{
    for (int track = 1; track <= 5; ++track) {
        if (mMusicInterface->IsPlaying(track)) {
            mMusicInterface->FadeOut(track, true, kGameMusicFadeOut);
            mMusicInterface->FadeIn(0, 0, kMenuMusicFadeIn, false);
            return;
        }
    }
}

bool GameApp::ShowDecor()
{
    mDecor = new CDecorParallax(this, mStage);
    mDecor->Resize(0, 0, mWidth, mHeight);
    mWidgetManager->AddWidget(mDecor);
    // A newly added landscape must go behind the screens that already exist, or it would cover
    // them.
    mWidgetManager->MoveToBack(mDecor);
    return true;
}

void GameApp::HideDecor()
{
    // Done before the null test, since the stage's art can be loaded without a landscape to show
    // it.
    FreeStageArt(mStage);
    if (mDecor == nullptr)
        return;
    mWidgetManager->RemoveWidget(mDecor);
    delete mDecor;
    mDecor = nullptr;
}

void GameApp::GotFocus()
{
    if (mGame != nullptr)
        mGame->SetFrozen(false);
}

void GameApp::LostFocus()
{
    if (mGame != nullptr)
        mGame->SetFrozen(true);
}

void GameApp::RefreshWindow()
{
    if (gOptionFullscreen != 0 || !mHWnd)
        return;
    mHWnd->Show(SHOW_MINIMIZE);
    mHWnd->Show(SHOW_NORMAL);
}

} // namespace Kolvi
