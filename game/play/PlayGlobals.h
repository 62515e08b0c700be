#pragma once

#include "game/foundation/LevelData.h"
#include "game/play/Vorn.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kolvi {

class CGame;
class GameFlyerSet;
class Image;
struct Chain;

// Each global below has its line in PlayGlobalTable.h, which the reset and
// the state digest walk.

// The running game screen: set when a level starts, cleared by its destructor.
extern CGame* gCurrentGame;
// The last mouse position on the game screen.
extern int32_t gGameMouseX;
extern int32_t gGameMouseY;

// The running game's statistics, in this order.
extern int32_t gTotalScore;
extern int32_t gStatShots;
extern int32_t gStatCoins;
extern int32_t gStatGems;
extern int32_t gStatBestCombo;
extern int32_t gStatChainRecord;
extern int32_t gStatLostShots;
extern int32_t gStatLongestRun;

// The play bounds shots bounce between, with two words that stay 0 (a saved
// game stores the block of four).
extern int32_t gPlayBounds[4];
inline int32_t& gPlayLeft = gPlayBounds[0];
inline int32_t& gPlayRight = gPlayBounds[1];

// Unit vector from the gun's pivot towards the mouse at the last accepted aim.
extern float gAimDir[2];
// The ghost copy of the loaded piece that the aim guide flies.
extern Piece gAimPiece;
// The height at which a fired ninja splits.
extern int32_t gNinjaSplitY;
// The chain nearest its track's end, or null.
extern Chain* gNearestChain;
// Coin spots drawn as rectangles (developer switch).
extern bool gShowCoinEvents;
// Offset of bonus rings and kind images: 6 in arcade mode, 0 otherwise.
extern int32_t gBonusOverlayOffset;

// Per track point of a track: its angle in radians and whether the track runs
// to the left there.
struct TrackPointAngle {
    float mAngle = 0;
    bool mFlip = false;
};
extern std::vector<std::vector<TrackPointAngle>> gTrackPointAngles;
// Per track, the marked stretches as (start, end) track positions.
extern std::vector<std::vector<std::pair<int32_t, int32_t>>> gMarkedStretches;

// The level being played: its variants, tracks and record score.
extern LevelData gLevelData;
// The first number of a level file's name: by pass x 5 + stage in the chain
// modes, by stage in arcade mode.
extern const int32_t gLevelFileNumbers[26];
// Set by the continue screen: the level start restores the saved game.
extern bool gContinueSavedGame;

// The drunk bomb's drift and its direction (set: the drift is subtracted).
struct DrunkDrift {
    float mX = 0;
    float mY = 0;
    bool mBackwards = false;
};
extern DrunkDrift gDrunkDrift;
// A colour to remove at the next tick (-1: none) and where its pop-up shows.
extern int32_t gPendingColorBomb;
extern int32_t gPendingColorBombX;
extern int32_t gPendingColorBombY;
// The grey copy of the screen of a lost arcade level (owned), its alpha and
// whether it fades out.
extern Image* gGreyScreen;
extern int32_t gGreyScreenAlpha;
extern bool gGreyScreenFading;
// Ticks since the last bonus placement.
extern int32_t gBonusTicks;
// The coin spot (LevelEvent index) where a coin shows, -1 for none, and its cel.
extern int32_t gCoinEventIndex;
extern int32_t gCoinFrame;
// Adventure launches: the next chain slot and track.
extern int32_t gNextChainSlot;
extern int32_t gNextChainTrack;
// Arcade: pieces on the flood fill's hit list.
extern int32_t gGridHitCount;
// The game's flying vorns (released grid pieces); null while the
// application's sets do not exist.
extern GameFlyerSet* gGameFlyers;

// Colour supply: the index of the latest level draw, and the ring of the last
// three indices drawn at the beginner difficulty (never reset by the game).
extern int32_t gLastRandomIndex;
extern int32_t gColorHistory[3];
extern int32_t gColorHistoryPos;

// Every global of the table in PlayGlobalTable.h (all above) back to its
// start value. Only a test harness calls it, between runs; the game itself
// lets the colour history run on.
void ResetGameGlobals();

// The running screen's update count (0 without one): "every n ticks" steps on it.
int32_t CurrentGameTick();

} // namespace Kolvi
