#pragma once

#include "framework/graphics/MemoryImage.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/GameContext.h"
#include "game/play/testing/LayoutBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace Kolvi {

struct PlayerProfile;

// The application as a headless game sees it: an 800 x 600 window with its
// two track images in memory, the game screen present, the play images and a
// few texts, the current profile of gProfiles, and one ordered log of every
// sound, music, screen and dialog call.
class PlayContext : public GameContext {
public:
    PlayContext();
    ~PlayContext() override;
    PlayContext(const PlayContext&) = delete;
    PlayContext& operator=(const PlayContext&) = delete;

    int GetWindowWidth() const override { return mWidth; }
    int GetWindowHeight() const override { return mHeight; }
    bool HasGameScreen() const override { return true; }
    bool HasGameMenuScreen() const override { return mGameMenu; }
    void PlaySoundEffect(int id) override;
    void StopMusic(int songId) override;
    void FadeInMusic(int songId, int offset, double speed, bool loop) override;
    void ChangeScreen(int slide, ScreenId screen, ScreenId next, int extra) override;
    void StartLandscapePan(int pages, int slide) override;
    void OpenAddScoreDialog(const AddScoreDialogTexts& texts, int row, int x, int y, int width, int height,
        DialogId id) override;

    Image* GetTrackPieceImage(int kind) override;
    Image* GetDeadlineImage() override { return &mDeadline; }

    // The only profile, made current, with the play fields of one mode.
    PlayerProfile& Profile();
    // For drawn runs: the looks the play logic never reads (bodies, flight
    // and rolling looks, the gun's parts, the HUD, the stage's tubes,
    // connectors and danger-line ends), and every image painted with a
    // pattern of its own so that a frame shows what it draws.
    void AddDrawingArt();

    int mWidth = 800;
    int mHeight = 600;
    bool mGameMenu = false;
    std::vector<std::string> mLog;

private:
    std::unique_ptr<CEngineResource> mTexts;
    std::unique_ptr<LayoutBuilder> mImages;
    MemoryImage mLayer1;
    MemoryImage mLayer2;
    MemoryImage mDeadline; // 40 x 20
    MemoryImage mTrackPieces[18]; // 24 x 24, "v" 24 x 30 and "h" 30 x 24
    std::vector<std::unique_ptr<MemoryImage>> mStageArt; // of AddDrawingArt
};

// Numbers every sound handle of the game 1, 2, ... in declaration order, so
// that a log names which sound played.
void NumberGameSounds();

} // namespace Kolvi
