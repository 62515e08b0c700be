/*
 * Supplies the application's methods that need the concrete game screen and score dialog types,
 * plus the lookup of texts by key.
 */
#include "game/app/GameApp.h"
#include "game/foundation/EngineResource.h"
#include "game/play/Game.h"
#include "game/screens/GameDialogs.h"

// The game dialogs the application opens for the layers below the screens.

namespace Kolvi {

void GameApp::OpenAddScoreDialog(
    const AddScoreDialogTexts& texts, int row, int x, int y, int width, int height, DialogId id)
{
    auto* dialog = new CDialogAddScore(texts.mGreeting, texts.mCaption, texts.mScore, texts.mVerdict, this, row);
    dialog->Resize(x, y, width, height);
    AddDialog(id, dialog);
}

CGame* GameApp::MakeGameScreen(int slide)
{
    return new CGame(this, slide, "game_st");
}

std::string GameApp::TextOf(const char* key) const
{
    // No resource and no such key both end as an empty string, since building a std::string from a
    // null pointer is undefined.
    const char* text = mEngineResource != nullptr ? mEngineResource->GetText(key) : nullptr;
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace Kolvi
