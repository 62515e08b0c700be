#include "game/foundation/GameContext.h"

#include "game/foundation/GameGlobals.h"
#include "game/foundation/Profiles.h"

namespace Kolvi {

MemoryImage* GameContext::LoadImageFile(const std::string&, bool)
{
    return nullptr;
}

bool GameContext::HasGameScreen() const
{
    return false;
}

bool GameContext::HasCompanyLogoScreen() const
{
    return false;
}

LandscapeFade GameContext::GetLandscapeFade() const
{
    return LandscapeFade();
}

int GameContext::GetWindowWidth() const
{
    return 0;
}

int GameContext::GetWindowHeight() const
{
    return 0;
}

PlayerProfile* GameContext::GetCurrentProfile()
{
    return HasCurrentProfile() ? &*gCurrentProfile : nullptr;
}

int GameContext::GetGameMode() const
{
    return gGameMode;
}

void GameContext::PlaySoundEffect(int) { }

void GameContext::StopMusic(int) { }

void GameContext::FadeInMusic(int, int, double, bool) { }

void GameContext::ChangeScreen(int, ScreenId, ScreenId, int) { }

bool GameContext::HasGameMenuScreen() const
{
    return false;
}

bool GameContext::IsLandscapeBusy() const
{
    return false;
}

void GameContext::StartLandscapePan(int, int) { }

Image* GameContext::GetTrackPieceImage(int)
{
    return nullptr;
}

Image* GameContext::GetDeadlineImage()
{
    return nullptr;
}

void GameContext::OpenAddScoreDialog(const AddScoreDialogTexts&, int, int, int, int, int, DialogId) { }

Image* GameContext::CopyScreenImage()
{
    return nullptr;
}

void GameContext::DropScreen(int) { }

void GameContext::PanFinished(int dropScreen)
{
    DropScreen(dropScreen);
}

void GameContext::FreeStageArt(int) { }

} // namespace Kolvi
