#pragma once

#include "game/foundation/DecorLayer.h"
#include "game/play/PlayGlobals.h"

#include <atomic>
#include <cstdint>

namespace Kolvi {

// A global that owns what it points to: the reset deletes it and leaves null.
template <typename T>
struct OwnedGlobal {
    T*& mPointer;
};

// A lower layer's global that the state digest covers at this place among
// the play globals; ResetGameGlobals leaves it alone.
template <typename T>
struct KeptGlobal {
    T& mValue;
};

// Every play global once, in the order the state digest writes them, so
// that a global added here is reset and digested alike. Each entry comes as
// visit(name, global, start value) (an array's start value is every
// element's), or as visit(name, OwnedGlobal) or visit(name, KeptGlobal).
// ResetGameGlobals walks it to give each its start value; the digest's
// visitor has one overload per kind of global, so a global of a new kind does
// not build until the digest writes it. The constant gLevelFileNumbers is
// not in it.
template <typename Visitor>
void ForEachPlayGlobal(Visitor& visit)
{
    visit("gCurrentGame", gCurrentGame, nullptr);
    visit("gGameMouseX", gGameMouseX, 0);
    visit("gGameMouseY", gGameMouseY, 0);
    visit("gTotalScore", gTotalScore, 0);
    visit("gStatShots", gStatShots, 0);
    visit("gStatCoins", gStatCoins, 0);
    visit("gStatGems", gStatGems, 0);
    visit("gStatBestCombo", gStatBestCombo, 0);
    visit("gStatChainRecord", gStatChainRecord, 0);
    visit("gStatLostShots", gStatLostShots, 0);
    visit("gStatLongestRun", gStatLongestRun, 0);
    visit("gPlayBounds", gPlayBounds, 0);
    visit("gAimDir", gAimDir, 0.0f);
    visit("gAimPiece", gAimPiece, Piece());
    visit("gNinjaSplitY", gNinjaSplitY, 0);
    visit("gNearestChain", gNearestChain, nullptr);
    visit("gShowCoinEvents", gShowCoinEvents, false);
    visit("gBonusOverlayOffset", gBonusOverlayOffset, 0);
    visit("gTrackPointAngles", gTrackPointAngles, {});
    visit("gMarkedStretches", gMarkedStretches, {});
    visit("gLastRandomIndex", gLastRandomIndex, 0);
    visit("gColorHistory", gColorHistory, 0);
    visit("gColorHistoryPos", gColorHistoryPos, -1);
    visit("gLevelData", gLevelData, LevelData());
    visit("gContinueSavedGame", gContinueSavedGame, false);
    visit("gDrunkDrift", gDrunkDrift, DrunkDrift());
    visit("gPendingColorBomb", gPendingColorBomb, -1);
    visit("gPendingColorBombX", gPendingColorBombX, 0);
    visit("gPendingColorBombY", gPendingColorBombY, 0);
    visit("gGreyScreen", OwnedGlobal<Image> { gGreyScreen });
    visit("gGreyScreenAlpha", gGreyScreenAlpha, 0);
    visit("gGreyScreenFading", gGreyScreenFading, false);
    visit("gBonusTicks", gBonusTicks, 0);
    visit("gCoinEventIndex", gCoinEventIndex, -1);
    visit("gCoinFrame", gCoinFrame, 0);
    visit("gNextChainSlot", gNextChainSlot, 0);
    visit("gNextChainTrack", gNextChainTrack, 0);
    visit("gGridHitCount", gGridHitCount, 0);
    visit("gDecorState", KeptGlobal<std::atomic<uint8_t>> { gDecorState });
    visit("gGameFlyers", gGameFlyers, nullptr);
}

} // namespace Kolvi
