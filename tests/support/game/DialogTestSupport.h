#pragma once

#include "game/play/Game.h"
#include "support/game/GameAppTestSupport.h"

#include <string>
#include <vector>

namespace KolviTest {

// The application with what the game dialogs ask of it written down, in
// order, as text: "ChangeScreen 2 2 10 -1", "DropScreen 7", "ChangeStage 2",
// "RefreshPlayerList", "RefreshWelcome", "RefreshScores 1", "StartFromMap",
// "Shutdown", and from its game screen "StartLevel 0 0" and "SaveGame". Screen
// changes are carried out after they are written down, drops before (with
// " (dialog open)" while a dialog is open under DIALOG_CONFIRM).
class DialogTestApp : public TestGameApp {
public:
    std::vector<std::string> mCalls;
    // What the game screen's StartLevel answers.
    bool mStartLevelResult = true;

    void ChangeScreen(int slide, Kolvi::ScreenId newScreen, Kolvi::ScreenId oldScreen, int extra) override;
    void DropScreen(int screenId) override;
    void ChangeStage(int stage) override;
    void RefreshPlayerList() override;
    void RefreshWelcome() override;
    void RefreshScores(int mode) override;
    void StartFromMap() override;
    void Shutdown() override;
    Kolvi::CGame* MakeGameScreen(int slide) override;
};

// A game screen whose level start and save only write themselves down in
// the application's calls.
class RecordingGame : public Kolvi::CGame {
public:
    explicit RecordingGame(DialogTestApp* app);
    bool StartLevel(int mode, bool restart) override;
    void SaveGame() override;

private:
    DialogTestApp* mRecorder;
};

// A started and loaded DialogTestApp on a fresh data tree.
class DialogFixture : public GameAppFixture {
public:
    DialogFixture();
    DialogTestApp& App() { return *mDialogApp; }
    // Presses and releases the left button at the window point, one tick
    // between (a click the widget manager delivers).
    void Click(int x, int y);

private:
    DialogTestApp* mDialogApp;
};

} // namespace KolviTest
