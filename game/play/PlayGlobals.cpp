/*
 * Holds the storage and start values of the play globals and puts them back between runs.
 * ResetGameGlobals hands a visitor to the table walk, and the kind of each entry selects what
 * happens: plain values are assigned, arrays filled, the owned pointer deleted, the kept value
 * passed over. A start value here and its twin in the table must agree, or a reset run would begin
 * differently from a fresh process.
 */
#include "game/play/PlayGlobals.h"

#include "framework/graphics/Image.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobalTable.h"

#include <cstddef>
#include <type_traits>

namespace Kolvi {

CGame* gCurrentGame = nullptr;
int32_t gGameMouseX = 0;
int32_t gGameMouseY = 0;

int32_t gTotalScore = 0;
int32_t gStatShots = 0;
int32_t gStatCoins = 0;
int32_t gStatGems = 0;
int32_t gStatBestCombo = 0;
int32_t gStatChainRecord = 0;
int32_t gStatLostShots = 0;
int32_t gStatLongestRun = 0;

int32_t gPlayBounds[4] = {};
float gAimDir[2] = {};
Piece gAimPiece;
int32_t gNinjaSplitY = 0;
Chain* gNearestChain = nullptr;
bool gShowCoinEvents = false;
int32_t gBonusOverlayOffset = 0;
std::vector<std::vector<TrackPointAngle>> gTrackPointAngles;
std::vector<std::vector<std::pair<int32_t, int32_t>>> gMarkedStretches;

LevelData gLevelData;
const int32_t gLevelFileNumbers[26]
    = { 0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 3, 1, 4, 5, 2 };
bool gContinueSavedGame = false;
DrunkDrift gDrunkDrift;
int32_t gPendingColorBomb = -1;
int32_t gPendingColorBombX = 0;
int32_t gPendingColorBombY = 0;
Image* gGreyScreen = nullptr;
int32_t gGreyScreenAlpha = 0;
bool gGreyScreenFading = false;
int32_t gBonusTicks = 0;
int32_t gCoinEventIndex = -1;
int32_t gCoinFrame = 0;
int32_t gNextChainSlot = 0;
int32_t gNextChainTrack = 0;
int32_t gGridHitCount = 0;
GameFlyerSet* gGameFlyers = nullptr;

int32_t gLastRandomIndex = 0;
int32_t gColorHistory[3] = {};
int32_t gColorHistoryPos = -1;

namespace {

    struct ResetVisitor {
        // std::type_identity_t keeps the start value out of deduction, so T comes from the global
        // alone and nullptr or {} converts to it.
        template <typename T>
        void operator()(const char*, T& global, const std::type_identity_t<T>& start)
        {
            global = start;
        }
        // Arrays land here: gColorHistory gets the single start value 0 in its three places.
        template <typename T, size_t N>
        void operator()(const char*, T (&global)[N], const std::type_identity_t<T>& start)
        {
            for (T& element : global)
                element = start;
        }
        template <typename T>
        void operator()(const char*, OwnedGlobal<T> owned)
        {
            // The delete needs the complete Image type, hence the include of Image.h; on null it
            // does nothing.
            delete owned.mPointer;
            owned.mPointer = nullptr;
        }
        template <typename T>
        void operator()(const char*, KeptGlobal<T>)
        {
        }
    };

} // namespace

void ResetGameGlobals()
{
    ResetVisitor reset;
    ForEachPlayGlobal(reset);
}

int32_t CurrentGameTick()
{
    return gCurrentGame != nullptr ? gCurrentGame->mUpdateCount : 0;
}

} // namespace Kolvi
