/*
 * Gives the application interface its defaults, which report no screens, load nothing and play
 * nothing, and looks up the current stage's art. The art getters check mStage and their own
 * indices before touching a table, so null can mean an empty entry or an index out of range.
 */
#include "game/foundation/GameContext.h"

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

// The default fade is not running, with target stage 0 and alpha 255.
LandscapeFade GameContext::GetLandscapeFade() const
{
    return LandscapeFade();
}

// Zero here means there is no window, so a caller must not divide by it unchecked.
int GameContext::GetWindowWidth() const
{
    return 0;
}

int GameContext::GetWindowHeight() const
{
    return 0;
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

namespace {

    bool InRange(int value, int count)
    {
        // The upper bound is excluded: with a count of 6, 0 to 5 pass while -1 and 6 fail.
        return value >= 0 && value < count;
    }

} // namespace

Image* GameContext::GetTrackPieceImage(int kind)
{
    // mStage is a public field that can change at any time, so it is checked on each call.
    return InRange(mStage, kStageSlots) && InRange(kind, kTrackPieceKinds) ? mTrackPieceImages[mStage][kind]
                                                                            : nullptr;
}

Image* GameContext::GetDeadlineImage()
{
    return InRange(mStage, kStageSlots) ? mDeadlineImages[mStage] : nullptr;
}

Image* GameContext::GetTubeImage(int row, int part) const
{
    // The last valid pair is row 3, part 4. This getter is not virtual, so a subclass changes its
    // result only by filling the table.
    return InRange(mStage, kStageSlots) && InRange(row, kTubeRows) && InRange(part, kTubeParts)
        ? mTubeImages[mStage][row][part]
        : nullptr;
}

Image* GameContext::GetConnectorImage(int kind) const
{
    return InRange(mStage, kStageSlots) && InRange(kind, kConnectorKinds) ? mConnectorImages[mStage][kind]
                                                                           : nullptr;
}

Image* GameContext::GetWarningImage() const
{
    return InRange(mStage, kStageSlots) ? mWarningImages[mStage] : nullptr;
}

Image* GameContext::GetDeadlineConnectorImage() const
{
    return InRange(mStage, kStageSlots) ? mDeadlineConnectorImages[mStage] : nullptr;
}

void GameContext::OpenAddScoreDialog(const AddScoreDialogTexts&, int, int, int, int, int, DialogId) { }

Image* GameContext::CopyScreenImage()
{
    return nullptr;
}

void GameContext::DropScreen(int) { }

void GameContext::PanFinished(int dropScreen)
{
    // Goes through the virtual call, so a subclass that overrides only DropScreen still has its
    // screen dropped when a pan ends.
    DropScreen(dropScreen);
}

void GameContext::FreeStageArt(int) { }

} // namespace Kolvi
