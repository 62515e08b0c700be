/*
 * Lets tests check what the game dialogs ask of the application by reading the texts in mCalls.
 * DialogTestApp adds its own calls, and the RecordingGame it makes adds to the same list, so the
 * order between application and game screen is kept. DialogFixture puts this application in place
 * of the plain one and loads it.
 */
#include "support/game/DialogTestSupport.h"

#include "framework/widgets/WidgetManager.h"

namespace KolviTest {

using namespace Kolvi;

void DialogTestApp::ChangeScreen(int slide, ScreenId newScreen, ScreenId oldScreen, int extra)
{
    mCalls.push_back("ChangeScreen " + std::to_string(slide) + " " + std::to_string(newScreen) + " "
        + std::to_string(oldScreen) + " " + std::to_string(extra));
    TestGameApp::ChangeScreen(slide, newScreen, oldScreen, extra);
}

void DialogTestApp::DropScreen(int screenId)
{
    // The drop comes first, so the note tells whether the dialog is still open after it.
    TestGameApp::DropScreen(screenId);
    mCalls.push_back("DropScreen " + std::to_string(screenId)
        + (GetDialog(DIALOG_CONFIRM) != nullptr ? " (dialog open)" : ""));
}

void DialogTestApp::ChangeStage(int stage)
{
    mCalls.push_back("ChangeStage " + std::to_string(stage));
    TestGameApp::ChangeStage(stage);
}

void DialogTestApp::RefreshPlayerList()
{
    mCalls.push_back("RefreshPlayerList");
}

void DialogTestApp::RefreshWelcome()
{
    mCalls.push_back("RefreshWelcome");
}

void DialogTestApp::RefreshScores(int mode)
{
    mCalls.push_back("RefreshScores " + std::to_string(mode));
}

void DialogTestApp::StartFromMap()
{
    mCalls.push_back("StartFromMap");
}

void DialogTestApp::Shutdown()
{
    mCalls.push_back("Shutdown");
    TestGameApp::Shutdown();
}

CGame* DialogTestApp::MakeGameScreen(int)
{
    return new RecordingGame(this);
}

RecordingGame::RecordingGame(DialogTestApp* app)
    : CGame(app, 1, "game_st")
    , mRecorder(app)
{
}

bool RecordingGame::StartLevel(int mode, bool restart)
{
    mRecorder->mCalls.push_back("StartLevel " + std::to_string(mode) + " " + std::to_string(restart));
    // No level is started; a test sets mStartLevelResult to false to take the dialogs through a
    // failed start.
    return mRecorder->mStartLevelResult;
}

void RecordingGame::SaveGame()
{
    mRecorder->mCalls.push_back("SaveGame");
}

DialogFixture::DialogFixture()
{
    auto app = std::make_unique<DialogTestApp>();
    mDialogApp = app.get();
    // This has to come before Start, whose Make creates a plain TestGameApp when mApp is empty.
    // mDialogApp keeps the derived type within reach.
    mApp = std::move(app);
    Start();
    Load();
}

void DialogFixture::Click(int x, int y)
{
    WidgetManager* manager = mDialogApp->mWidgetManager;
    manager->MouseMove(x, y);
    manager->MouseDown(x, y, 1);
    Tick();
    manager->MouseUp(x, y, 1);
}

} // namespace KolviTest
