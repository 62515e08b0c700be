/*
 * Carries out the player's decision in each dialog's Answer: id 0 performs the action, and another
 * id just closes the dialog. The actions work on the shared profile and high score globals first
 * and then tell the host which screen or list to show. Where a mode's progress is given up, its
 * score is recorded before the reset.
 */
#include "framework/app/KolviAppBase.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/Profiles.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/ScreenHost.h"

#include <cstring>

// The six yes-or-no questions of the game.

namespace Kolvi {

CDialogExit::CDialogExit(const std::string& header, const std::string& lines, ScreenHost* host)
    : CGameDialog(header, lines, host, DIALOG_CONFIRM)
{
}

void CDialogExit::Answer(int id)
{
    if (id == 0) {
        // The program closes with the dialog still open.
        mHost->Base().Shutdown();
        return;
    }
    Close();
}

CDialogQuit::CDialogQuit(const std::string& header, const std::string& lines, ScreenHost* host)
    : CGameDialog(header, lines, host, DIALOG_CONFIRM)
{
}

void CDialogQuit::Answer(int id)
{
    // Saving comes first, while the game screen still exists; the screen is dropped only after the
    // change to the main menu has been asked for.
    if (id == 0) {
        // The game in progress is the running one.
        if (mHost->HasGameScreen() && gCurrentGame != nullptr)
            gCurrentGame->SaveGame();
        mHost->ChangeScreen(2, SCREEN_MAIN_MENU, SCREEN_GAME_MENU, -1);
        mHost->DropScreen(SCREEN_GAME);
    }
    Close();
}

CDialogClearScore::CDialogClearScore(const std::string& header, const std::string& lines, ScreenHost* host, int mode)
    : CGameDialog(header, lines, host, DIALOG_CONFIRM)
    , mMode(mode)
{
    mButtons[0].mLabelKey = "clear";
    mButtons[1].mLabelKey = "cancel";
}

void CDialogClearScore::Answer(int id)
{
    if (id == 0) {
        // A mode outside the tables clears nothing, yet the save and the refresh below still run.
        if (mMode >= 0 && static_cast<size_t>(mMode) < gHighScores.size())
            gHighScores[mMode].clear();
        // Written even when the table was empty already.
        SaveHighScores();
        mHost->RefreshScores(mMode);
    }
    Close();
}

CDialogDelete::CDialogDelete(const std::string& header, const std::string& lines, ScreenHost* host)
    : CGameDialog(header, lines, host, DIALOG_CONFIRM)
{
    SetInsets(30, 40, 30, 20, 3);
    mButtons[0].mLabelKey = "delete";
    mButtons[1].mLabelKey = "back";
}

void CDialogDelete::Answer(int id)
{
    if (id == 0) {
        // Without a current profile nothing is deleted, but the list is refreshed all the same.
        if (HasCurrentProfile()) {
            // A copy: the name goes with the profile.
            char name[sizeof(gCurrentProfile->mName) + 1] = {};
            // The buffer is one byte longer than mName and zeroed, so the copy ends in a zero even
            // when the name fills its field.
            std::memcpy(name, gCurrentProfile->mName, sizeof(gCurrentProfile->mName));
            DeleteProfile(name);
        }
        mHost->RefreshPlayerList();
    }
    Close();
}

CDialogDelScore::CDialogDelScore(const std::string& header, const std::string& lines, ScreenHost* host, int mode)
    : CGameDialog(header, lines, host, DIALOG_CONFIRM)
    , mMode(mode)
{
    SetInsets(30, 40, 30, 20, 10);
}

void CDialogDelScore::Answer(int id)
{
    if (id == 0) {
        // The given-up game's score enters the table before it is cleared.
        AddHighScore(mMode);
        ResetProfileMode(gProfiles, gCurrentProfile, mMode);
        // mMode indexes the per-mode arrays, so it is checked before the mode is put back to its
        // first level.
        if (HasCurrentProfile() && IsModeIndex(mMode)) {
            gCurrentProfile->mStage[mMode] = 1;
            gCurrentProfile->mLevel[mMode] = 1;
            gCurrentProfile->mPass[mMode] = 0;
        }
        mHost->ChangeScreen(1, SCREEN_DIFFICULTY, SCREEN_CONTINUE, -1);
    }
    Close();
}

CDialogMap::CDialogMap(const std::string& header, const std::string& lines, ScreenHost* host, int levelNumber,
    int pass, int mode)
    : CGameDialog(header, lines, host, DIALOG_CONFIRM)
    , mLevelNumber(levelNumber)
    , mPass(pass)
    , mMode(mode)
{
}

void CDialogMap::Answer(int id)
{
    if (id == 0) {
        const bool haveProfile = HasCurrentProfile() && IsModeIndex(mMode);
        // Read before the reset, to be put back after it.
        const int32_t difficulty = haveProfile ? gCurrentProfile->mDifficulty[mMode] : 0;
        // Starting from the map gives up the mode's current progress, so the order is the same as
        // in CDialogDelScore: score first, then reset.
        AddHighScore(mMode);
        ResetProfileMode(gProfiles, gCurrentProfile, mMode);
        // Level numbers count from 0 with ten to a stage, while the profile counts from 1: number
        // 37 is stage 4, level 8. The host's mStage counts from 0 again, hence the stage - 1
        // below.
        const int stage = mLevelNumber / 10 + 1;
        const int level = mLevelNumber % 10 + 1;
        if (haveProfile) {
            gCurrentProfile->mStage[mMode] = stage;
            gCurrentProfile->mLevel[mMode] = level;
            gCurrentProfile->mPass[mMode] = mPass;
            // The reset does not choose the difficulty.
            gCurrentProfile->mDifficulty[mMode] = difficulty;
        }
        // Deferred by the application while the landscape is busy.
        if (stage - 1 != mHost->mStage)
            mHost->ChangeStage(stage - 1);
        // Comes after the profile holds the chosen stage, level, pass and difficulty.
        mHost->StartFromMap();
    }
    Close();
}

} // namespace Kolvi
