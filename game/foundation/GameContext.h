#pragma once

#include "game/foundation/GameIds.h"

#include <string>

namespace Kolvi {

class CEngineImageBase;
class CEngineResource;
class Image;
class MemoryImage;

constexpr int kStageSlots = 6; // stage art is indexed by stage 0-5
constexpr int kPoleSlots = 6; // pole images per stage, 0-4 used (one per pass)
constexpr int kStageLayerSlots = 5; // landscape layers 0-2, 3 unused, 4 the fade snapshot
constexpr int kStageSnapshotSlot = 4;
constexpr int kTrackPieceKinds = 18; // track sprites 0-17 of a stage
constexpr int kTubeRows = 4; // horizontal, vertical, diagonal 45, diagonal 135
constexpr int kTubeParts = 5; // body, first end, its tip, second end, its tip
constexpr int kConnectorKinds = 8; // a track marker's connector number 0-7

// The landscape's stage cross-fade as the screens see it.
struct LandscapeFade {
    bool mRunning = false;
    int mTargetStage = 0; // the stage fading in
    int mAlpha = 255; // alpha of the old picture, 255 down to 0
};

// The texts of the game-over dialog that enters a high score.
struct AddScoreDialogTexts {
    std::string mGreeting;
    std::string mCaption;
    std::string mScore;
    std::string mVerdict;
};

// What the game's screens, landscape and play objects need of the
// application object: the one way up from these layers. The application
// implements it; the fields are the application's own, the defaults answer
// as an application without screens or files would, so a test or a tool
// overrides only what it uses. The current profile and game mode are not
// asked of it: they are gCurrentProfile and gGameMode (GameGlobals.h).
class GameContext {
public:
    // The stage whose art is loaded and drawn, 0 to 5.
    int mStage = 0;
    // Stage art per stage (not owned here); any entry may be null. Each
    // image is owned by its entry and freed with its stage (FreeStageArt);
    // the landscape stores its fade snapshot in kStageSnapshotSlot.
    Image* mStageLayers[kStageSlots][kStageLayerSlots] = {};
    Image* mStagePoles[kStageSlots][kPoleSlots] = {};
    Image* mPalmLeaf[kStageSlots] = {};
    Image* mPalmLeafsBack[kStageSlots] = {};
    Image* mPalmLeafsFront[kStageSlots] = {};
    Image* mPalmShadow[kStageSlots] = {};
    // The shared layout, filled from the table "game" by the loading thread:
    // read it only once loading is complete.
    CEngineImageBase* mSharedLayout = nullptr;
    // The main data file's header and text table.
    CEngineResource* mEngineResource = nullptr;
    // The two 800 x 600 track images (under and over the chains), made by the
    // loading thread; null until then.
    MemoryImage* mTrackLayer1 = nullptr;
    MemoryImage* mTrackLayer2 = nullptr;
    // The tracks' and the danger line's art per stage, owned like the stage
    // art above; any entry may be null (drawn as nothing).
    Image* mTrackPieceImages[kStageSlots][kTrackPieceKinds] = {};
    Image* mTubeImages[kStageSlots][kTubeRows][kTubeParts] = {};
    Image* mConnectorImages[kStageSlots][kConnectorKinds] = {};
    Image* mWarningImages[kStageSlots] = {};
    Image* mDeadlineImages[kStageSlots] = {};
    Image* mDeadlineConnectorImages[kStageSlots] = {};

    GameContext() = default;
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;
    virtual ~GameContext() = default;

    // A new image from the file path without extension (the image kinds are
    // tried in turn), owned by the caller, with one cel row and column; null
    // when no file loads. Safe on the loading thread.
    virtual MemoryImage* LoadImageFile(const std::string& path, bool commitBits);
    // Whether the game screen exists (SCREEN_GAME).
    virtual bool HasGameScreen() const;
    // Whether the company-logo screen exists (SCREEN_COMPANY_LOGO).
    virtual bool HasCompanyLogoScreen() const;
    virtual LandscapeFade GetLandscapeFade() const;
    // The client size of the window.
    virtual int GetWindowWidth() const;
    virtual int GetWindowHeight() const;

    // Sound effects (ids of the SOUND_ handles) and music by song id; the
    // defaults play nothing.
    virtual void PlaySoundEffect(int id);
    virtual void StopMusic(int songId);
    virtual void FadeInMusic(int songId, int offset, double speed, bool loop);
    // Switches screens: slide direction (1 left, 2 right), the screen to show,
    // the screen to follow it and the screen's extra value.
    virtual void ChangeScreen(int slide, ScreenId screen, ScreenId next, int extra);
    // Whether the in-game menu screen (SCREEN_GAME_MENU) exists.
    virtual bool HasGameMenuScreen() const;
    // Whether the landscape pans or cross-fades; a pan of pages pages in the
    // slide direction with no screen to drop at its end.
    virtual bool IsLandscapeBusy() const;
    virtual void StartLandscapePan(int pages, int slide);

    // The current stage's track sprite of the given kind (0-17) and its
    // danger-line image; null when missing. The defaults read the tables.
    virtual Image* GetTrackPieceImage(int kind);
    virtual Image* GetDeadlineImage();
    // The current stage's tube part (row, part), connector (0-7), warning
    // and danger-line connector images; null when missing or out of range.
    Image* GetTubeImage(int row, int part) const;
    Image* GetConnectorImage(int kind) const;
    Image* GetWarningImage() const;
    Image* GetDeadlineConnectorImage() const;

    // Opens the game-over dialog that enters a high score, at (x, y) with the
    // given size, under the dialog id: the greeting, caption, score and
    // verdict texts and the table row of the new entry.
    virtual void OpenAddScoreDialog(const AddScoreDialogTexts& texts, int row, int x, int y, int width,
        int height, DialogId id);
    // A new copy of the picture on screen, owned by the caller; null without
    // a display.
    virtual Image* CopyScreenImage();
    // Removes and deletes the screen left by a finished pan; the default has
    // no screens.
    virtual void DropScreen(int screenId);
    // The landscape's pan has ended; dropScreen is the ScreenId it was given.
    // The default drops that screen.
    virtual void PanFinished(int dropScreen);
    // Deletes every image of one stage's art and clears its entries; the
    // default holds no stage art of its own.
    virtual void FreeStageArt(int stage);
};

} // namespace Kolvi
