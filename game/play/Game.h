#pragma once

#include "game/foundation/BaseMenu.h"
#include "game/foundation/DataRecords.h"
#include "game/foundation/LevelData.h"
#include "game/foundation/TickTimer.h"
#include "game/play/Chain.h"
#include "game/play/Gun.h"
#include "game/play/Vorn.h"
#include "game/play/PlayRecords.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace Kolvi {

class ByteReader;
class ByteWriter;
struct SaveHeader;
class ButtonWidget;
class Image;
class ParticleEmitter;
struct PlayerProfile;

// One spark of the run-out runner's trail.
struct RunOutTrail {
    float mX = 0;
    float mY = 0;
    float mTrackPos = 0;
    float mSpeed = 0;
};

// The screen a level is played on, in every mode. One exists at a time; the
// running one is gCurrentGame once its level has started.
class CGame : public CBaseMenu {
public:
    static constexpr size_t kGridMarkEntries = 160;
    static constexpr size_t kGridHitEntries = 60;

    ButtonWidget* mMenuButton = nullptr; // owned
    Gun mGun;
    Piece mRunOutRunner;
    // Per track (one entry per possible track).
    float mRunOutTarget[20] = {};
    RunOutTrail mRunOutTrails[6];
    uint8_t mRunOutTracksLeft = 0;
    // The arcade grid's lists: 160 and 60 entries, growing when a drop or a
    // group is larger (gGridHitCount is the hit list's fill count).
    std::vector<Piece*> mGridMarks = std::vector<Piece*>(kGridMarkEntries);
    std::vector<Piece*> mGridHits = std::vector<Piece*>(kGridHitEntries);
    Chain* mLastSegment[20] = {};
    char mStageTitle[16] = {};
    Banner mBanner;
    std::vector<int32_t> mLevelColors;
    std::vector<int32_t> mColorsPresent;
    std::vector<int32_t> mPreferredColors;
    std::vector<int32_t> mBonusKinds;
    int32_t mMode = 0;
    TickTimer mBackTimer;
    TickTimer mSlowTimer;
    TickTimer mStopTimer;
    TickTimer mGuideTimer;
    TickTimer mDrunkTimer;
    TickTimer mIntroTimer;
    TickTimer mWinTimer;
    TickTimer mLoseTimer;
    TickTimer mCoinShownTimer;
    TickTimer mCoinPauseTimer;
    TickTimer mWobbleTimer;
    TickTimer mFullBarTimer;
    LayoutRect mProgressRect; // "progr_game"
    LayoutRect mProgressFullRect; // "progr_final"
    LayoutRect mStatLeftRect;
    LayoutRect mStatRightRect;
    LayoutRect mMenuRect;
    LayoutRect mBannerArea;
    LayoutRect mGoldRect;
    LayoutRect mStageRect;
    LayoutRect mLivesRect;
    LayoutRect mScoresRect;
    int32_t mAlarmSparkX = 0;
    int32_t mAlarmSparkY = 0;
    // Built once per level start at its final size (chains never move).
    std::vector<Chain> mChains;
    std::vector<Piece> mShots;
    std::vector<PiecePos> mRemoveNodes;
    std::vector<Chain*> mRemoveChains;
    HexGrid mGrid;
    int32_t mGridLastColumn = 0;
    uint32_t mGridRowsMade = 0;
    int32_t mGridMaxRows = 0;
    int32_t mGridZeroWord = 0; // always 0; stored with the grid words
    std::vector<Piece> mFenixRunners;
    Chain* mFenixTarget = nullptr;
    int32_t mFenixCount = 0;
    int32_t mSpotArrowFrame = 0;
    // Images of the shared layout; not owned.
    Image* mStatLeftImage = nullptr;
    Image* mStatRightImage = nullptr;
    Image* mProgressImage = nullptr;
    Image* mProgressFullImage = nullptr;
    Image* mMenuButtonImage = nullptr;
    Image* mFinalTargetImage = nullptr;
    Image* mFinalEyeImage = nullptr;
    Image* mEyeAlarmImage = nullptr;
    float mProgressShown = 0;
    float mProgressTarget = 0;
    float mProgressPixels = 0;
    float mLevelScore = 0;
    const char* mPauseText = nullptr;
    char mLivesText[8] = {};
    char mCoinsText[8] = {};
    std::vector<FallingGem> mGems;
    // A drawing point of the tracks: a sprite's reference corner and kind.
    struct TrackPoint {
        float mX = 0;
        float mY = 0;
        int32_t mKind = 0;
    };
    // 0 connectors, 1 track sprites, 2 tube bodies and outer caps, 3 inner caps.
    std::vector<TrackPoint> mTrackPoints[4];
    std::vector<EyeMarker> mEyeMarkers;
    int32_t mOverlayAlpha = 0;
    int32_t mAlarmSparkFrame = 0;
    int32_t mAlarmGlowAlpha = 0;
    ScorePopups mPopups;
    std::list<Piece> mCarriedPieces;
    int32_t mCombo = 0;
    std::string mScoreText;
    bool mLost = false;
    bool mInputOn = false;
    bool mAlarmGlowFalling = false;
    bool mFrozen = false;
    bool mComplete = false;
    bool mWinSoundPlayed = false;

    // The unused int is kept for the screens' common constructor shape.
    CGame(GameContext* app, int32_t unused, const char* tableName);
    ~CGame() override;
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void KeyChar(char c) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseWheel(int delta) override;
    void ButtonReleased(int id) override;
    // One frame in its layers; changes no state and draws no Rand.
    void Draw(Graphics* g) override;
    // The pause veil and its text, queued by Draw.
    void DrawOverlay(Graphics* g) override;
    // Flies a copy of gAimPiece and dots its path.
    void DrawAimGuide(Graphics& g) const;

    void SetFrozen(bool frozen) { mFrozen = frozen; }
    void GoToNextLevel();
    // Rebuilds the colours present and preferred, then checks the gun's.
    void RefreshColorLists();

    // One tick of the level.
    void Update() override;
    // Prepares the level the current profile points to; false (the screen is
    // to be discarded) when its file cannot be read or is refused. A restart
    // keeps the level read by the fresh start.
    virtual bool StartLevel(int mode, bool restart);
    // The drawing points and tube stretches of one track of gLevelData.
    void BuildTrackPoints(int track);

    // Scoring, lives and coins.
    void AddScore(int32_t points);
    void UpdateScoreText();
    void UpdateLivesText();
    void UpdateCoinsText();
    void EndLostLevel();
    void CollectCoin(int32_t x, int32_t y);
    void SpawnFallingGem(int32_t x, int32_t y);
    void PuffAt(int32_t x, int32_t y);
    // The first falling gem within reach of the shot is caught; true when
    // one was (the tick then ends). A plain shot is used up and erased from
    // mShots: the caller's position is then no longer valid.
    bool CatchGem(std::vector<Piece>::iterator shot);

    // Play logic of the chains, the grid, the drawing and the saved games.
    void LaunchFenix(int32_t kind);
    uint32_t RemoveColor(uint32_t colour);
    // Adventure: a new chain on the track in the next free slot; false (the
    // caller asks again later) when all slots hold live segments.
    bool LaunchChain(int32_t track, bool reinforcement);
    void BuildStartChain(int32_t track);
    void FeedChain(int32_t track);
    void MergeSegments(Chain* chain);
    // The shot at index shot of mShots (kShotGhost: the aim ghost, which only
    // tests) against the segment; true when something happened.
    bool HitChains(Chain& segment, int32_t shot);
    static constexpr int32_t kShotGhost = -100;
    int32_t CheckMatch(Chain& segment, PiecePos piece);
    void PopRun(Chain& segment, PiecePos first, PiecePos last);
    void ActivateBonus(const Piece& piece);
    int32_t BombBlast(const Piece& bomb);
    void SplitNinja(int32_t shot);
    void LoadDrunkBomb();
    // Through the application, when there is one.
    void PlaySound(int32_t id);
    // Pays a rocket's or fenix runner's count x 100 at its carried copy (at
    // itself when the copy is absent) and drops the copy.
    void PayCarried(Piece& carrier, int32_t count);
    // The arcade grid. Cell states: 0 outside, 1 occupied, 2 free. Row types:
    // 1 shifted 16 px right, 2 unshifted.
    uint8_t GridCellState(int32_t row, int32_t column) const;
    int32_t FloodCountSameColor(int32_t row, int32_t column, int32_t type);
    void MarkConnectedToTop(int32_t row, int32_t column, int32_t type);
    // The side the shot joins the hit piece on: 1 left, 4 right, 2 lower
    // left, 3 lower right; 0 for unordered coordinates.
    int32_t AttachSide(int32_t row, int32_t column, const Piece& shot) const;
    // Releases every occupied cell not marked as connected; the count of
    // pieces sent flying (falling coins are not counted).
    int32_t DropLoosePieces();
    // True when the shot is used up (the caller removes it from mShots).
    bool AttachShotToGrid(int32_t row, int32_t column, Piece& shot);
    // With fill, the level's first 8 rows; without, a new top row.
    void AddGridRows(bool fill);
    void PrerenderTrack();
    void LoadGame();
    // Saved games: written when the player leaves through the quit dialog,
    // restored over a freshly started level.
    virtual void SaveGame();
    // Writes the file whole or not at all; false when it was not written.
    bool WriteSaveFile(const char* path);
    // The file's bytes after the magic.
    std::string SavePayload();
    // Restores the file over this freshly started level; false (the level
    // untouched) for a missing, damaged or refused file.
    bool ReadSaveFile(const char* path);
    bool ReadSavePayload(const uint8_t* data, size_t size);
    static int32_t GlobalsBlockSize();
    void WriteGlobalsBlock(ByteWriter& out) const;
    void ReadGlobalsBlock(ByteReader& in);
    // Fills header words 4 to 31; the size of the field block.
    int32_t FieldBlockSize(SaveHeader& header);
    void WriteFieldBlock(ByteWriter& out, const SaveHeader& header);
    void ReadFieldBlock(ByteReader& in, const SaveHeader& header);
    void PlaceBonus(int32_t kind);

    // The level variant in play: gLevelData's for the profile's pass of
    // gGameMode (variant 0 without a profile).
    static LevelVariant& CurrentVariant();

    // Whether the intro has run at least ticks ticks.
    bool IntroRan(uint32_t ticks) const;
    // Whether this game takes play input (the gun's aim, shots, swaps and
    // slides): it is not lost, input is on and its intro has run 250 ticks.
    bool IsPlaying() const;

private:
    // The mode's own part of the tick; true when it ended the tick.
    bool UpdateChains();
    bool StepShots();
    bool StepShotAfterHit(size_t index);
    void UpdateSegments();
    bool StepFenixRunner();
    void StepRunOutRunner();
    void StepEyeMarker(EyeMarker& marker, int32_t track);
    // An alarmed marker's eyes step back one cel every frame period.
    void BlinkAlarmedEyes(EyeMarker& marker);
    void ShowLoseBanner();
    // Whether a segment was active when the chains were updated this tick.
    bool mChainActive = false;
    bool UpdateArcade();
    // Arcade tick parts; true when the tick ends.
    void WobbleGrid();
    void StepArcadeShots();
    float GridDescentSpeed() const;
    bool StepGridCells(float speed, bool& bottomRowHeld);
    bool MeetShots(int32_t row, int32_t column);
    int32_t DangerDistance() const;
    void LoseAtDangerLine();
    void StepDangerMarker(int32_t distance);
    void StepArcadeWin();
    // Arcade grid helpers.
    float GridOriginX() const;
    GridRow MakeGridRow(float y, float shift);
    void GridBonusTest(size_t row, bool tint);
    void AddGridHit(Piece* piece);
    void ReconnectAndDrop();
    void ShakeAround(int32_t row, int32_t column, const Piece& shot);
    void BurstGridHits();
    void RecolorAround(int32_t row, int32_t column, int32_t type, uint32_t colour);
    // Nulls every hit and mark entry that points into the row.
    void ForgetGridRow(const GridRow& row);
    void StepCoins();
    void StepGems();
    void StepAimGhost();
    void StepProgressBar();
    void StartFullBarEmitters();
    bool StartFresh(int mode);
    void StartChainMode(bool restart);
    void StartArcade(bool restart);
    void BuildTrackData(int track, bool restart);
    // The variant's landscape decorations become the current ones; the
    // current ones move to the previous layers.
    void TakeLevelDecorations(const LevelVariant& variant, int32_t stage);
    // gLevelData's variant for the profile's pass of mMode.
    LevelVariant& ModeVariant() const;
    bool HandleCodeWord();
    void LoseAtOnce();
    void MakeFirstPlacedPieceFenix();
    // The layers of Draw.
    void DrawDangerLine(Graphics& g) const;
    void DrawGrid(Graphics& g) const;
    void DrawTracks(Graphics& g) const;
    void DrawTrackEyes(Graphics& g) const;
    void DrawRunOut(Graphics& g) const;
    void DrawFieldItems(Graphics& g) const;
    void DrawHud(Graphics* g);
    void DrawGems(Graphics& g) const;
    // Whether the guide's ghost, at a dotted step, ends the guide; a
    // deflector turns it.
    bool GuideStops(Piece& ghost) const;
};

// A shot that stuck in the grid becomes a grid piece: placed, squashed
// towards 32 px high, no track or links, unarmed.
void MakeGridPiece(Piece& shot);
// Every pixel (0xAARRGGBB) turned grey by its brightness, alpha kept: the
// lost arcade level's copy of the screen.
void GreyPixels(uint32_t* pixels, size_t count);

} // namespace Kolvi
