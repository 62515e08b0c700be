/*
 * StageFiles pairs each picture path of a stage with the entry that owns the image; loading and
 * freeing both walk that list, so a picture added there is covered by both. ChangeStage loads the
 * new art and then starts the landscape's fade. While the landscape is busy it only notes the
 * stage in mPendingStage, which StartPendingStage tries again on a later tick. Separately,
 * BuildAdventureDecor refills the shared decoration lists from the level file of the player's
 * current pass and stage.
 */
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/LevelData.h"
#include "game/foundation/Profiles.h"
#include "game/play/PlayGlobals.h"

#include <cstdio>
#include <string>
#include <vector>

// One stage's art: loaded from the stage's folder, freed with the stage, and
// switched through the landscape's cross-fade.

namespace Kolvi {

namespace {

constexpr int kStageLayerFiles = 3;
constexpr int kStagePoleFiles = 5;
constexpr int kLevelFilesPerPass = 5;
constexpr int kLevelFileNumberCount = 26;

// The track pieces in loading order with their table entries.
struct TrackPieceFile {
    const char* mName;
    int mEntry;
};
// The number is the index in mTrackPieceImages, not the position here: "h" is loaded third but
// lands in entry 5. Entries 0 to 17 each occur once; a repeated one would overwrite an image
// pointer and leak the first image.
constexpr TrackPieceFile kTrackPieceFiles[kTrackPieceKinds] = { { "ballss", 0 }, { "ballss_1", 17 },
    { "h", 5 }, { "h_1", 13 }, { "v", 1 }, { "v_1", 9 }, { "part1", 2 }, { "part1_1", 10 }, { "part2", 3 },
    { "part1_2", 11 }, { "part3", 4 }, { "part1_3", 12 }, { "part4", 6 }, { "part1_4", 14 }, { "part5", 7 },
    { "part1_5", 15 }, { "part6", 8 }, { "part1_6", 16 } };

// Rows and columns match the indices of mTubeImages, so reordering names here changes which
// picture a tube part gets.
constexpr const char* kTubeFiles[kTubeRows][kTubeParts] = {
    { "tube_horizontal_c", "tube_horizontal_l", "tube_horizontal_lt", "tube_horizontal_r", "tube_horizontal_rt" },
    { "tube_vertical_c", "tube_vertical_t", "tube_vertical_tt", "tube_vertical_b", "tube_vertical_bt" },
    { "tube_45_c", "tube_45_t", "tube_45_tt", "tube_45_b", "tube_45_bt" },
    { "tube_135_c", "tube_135_t", "tube_135_tt", "tube_135_b", "tube_135_bt" },
};

struct StageImageSlot {
    std::string mPath; // without extension
    Image** mEntry;
    bool mRequired;
};

std::string Formatted(const char* format, int a, int b = 0)
{
    // Longer results are cut to 95 characters. A format with one number simply leaves b unused.
    char text[96];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

// Every file of a stage in loading order.
std::vector<StageImageSlot> StageFiles(GameContext& app, int s)
{
    std::vector<StageImageSlot> slots;
    const std::string folder = Formatted("data/images/layer/stage%d/", s);
    for (int i = 0; i < kStageLayerFiles; ++i)
        slots.push_back({ folder + Formatted("layer%d", i), &app.mStageLayers[s][i], true });
    for (int i = 0; i < kStagePoleFiles; ++i)
        slots.push_back({ folder + Formatted("stolb/stolb%d", i), &app.mStagePoles[s][i], true });
    for (const TrackPieceFile& piece : kTrackPieceFiles)
        slots.push_back({ folder + "el/" + piece.mName, &app.mTrackPieceImages[s][piece.mEntry], true });
    for (int row = 0; row < kTubeRows; ++row) {
        for (int part = 0; part < kTubeParts; ++part)
            slots.push_back({ folder + "el/" + kTubeFiles[row][part], &app.mTubeImages[s][row][part], true });
    }
    // File numbers start at 1 and entries at 0: connector1 goes to entry 0.
    for (int i = 1; i <= kConnectorKinds; ++i)
        slots.push_back({ folder + Formatted("el/connector%d", i), &app.mConnectorImages[s][i - 1], true });
    slots.push_back({ folder + "warning", &app.mWarningImages[s], true });
    slots.push_back({ folder + "deadline", &app.mDeadlineImages[s], true });
    slots.push_back({ folder + "deadline_connector", &app.mDeadlineConnectorImages[s], true });
    // The four palm pictures are optional: a stage without them still loads, with null entries, so
    // their users must expect null.
    slots.push_back({ folder + "palm_leaf", &app.mPalmLeaf[s], false });
    slots.push_back({ folder + "palm_leafs_back", &app.mPalmLeafsBack[s], false });
    slots.push_back({ folder + "palm_leafs_front", &app.mPalmLeafsFront[s], false });
    slots.push_back({ folder + "palm_shadow", &app.mPalmShadow[s], false });
    return slots;
}

bool IsStage(int stage)
{
    return stage >= 0 && stage < kStageSlots;
}

// Taking the pointer by reference lets the entry be nulled, which makes a second call on it
// harmless. FreeStageArt relies on that.
void FreeEntry(Image*& entry)
{
    delete entry;
    entry = nullptr;
}

} // namespace

bool GameApp::LoadStageArt(int stage)
{
    if (!IsStage(stage))
        return false;
    for (const StageImageSlot& slot : StageFiles(*this, stage)) {
        MemoryImage* image = LoadImageFile(slot.mPath, true);
        if (image != nullptr)
            image->Palettize();
        if (image == nullptr && slot.mRequired) {
            // What loaded before stays in its entry and is freed with the stage.
            ReportStartupFailure(slot.mPath);
            return false;
        }
        *slot.mEntry = image;
    }
    return true;
}

void GameApp::FreeStageArt(int stage)
{
    if (!IsStage(stage))
        return;
    // These two loops clear the whole arrays, whatever number of files the list names. The list
    // then meets the same layers and poles again, already null, and frees the remaining kinds.
    for (Image*& entry : mStageLayers[stage])
        FreeEntry(entry);
    for (Image*& entry : mStagePoles[stage])
        FreeEntry(entry);
    for (const StageImageSlot& slot : StageFiles(*this, stage))
        FreeEntry(*slot.mEntry);
}

// Only the latest wish is kept: with stage 1 shown and the landscape busy, asking for 2 and then 3
// leaves 3 pending, and asking for 1 after that leaves none.
void GameApp::ChangeStage(int stage)
{
    if (!IsStage(stage) || mDecor == nullptr)
        return;
    if (mDecor->IsBusy()) {
        // Started as soon as the landscape is idle; asking for the stage
        // already shown forgets the wish.
        mPendingStage = stage == mStage ? -1 : stage;
        return;
    }
    // Cleared before loading, so that a stage whose art fails to load is not tried again on every
    // tick.
    mPendingStage = -1;
    if (stage == mStage)
        return;
    if (LoadStageArt(stage))
        mDecor->StartStageFade(stage);
}

void GameApp::StartPendingStage()
{
    if (mPendingStage >= 0 && !IsLandscapeBusy())
        ChangeStage(mPendingStage);
}

bool GameApp::IsStageReady(int stage) const
{
    // A running pan does not count against readiness; a fade or a waiting stage does.
    return mStage == stage && mPendingStage < 0 && !(mDecor != nullptr && mDecor->mFading);
}

void GameApp::BuildAdventureDecor()
{
    PlayerProfile* profile = CurrentModeProfile();
    const int mode = gGameMode;
    if (profile == nullptr)
        return;
    const int pass = profile->mPass[mode];
    const int stage = profile->mStage[mode];
    // Five file numbers per pass: pass 2, stage 3 gives 2 * 5 + 3 = 13. The last valid index is
    // 25, which is pass 5, stage 0.
    const int index = pass * kLevelFilesPerPass + stage;
    if (index < 0 || index >= kLevelFileNumberCount)
        return;
    const std::string fileName = Formatted("data/levels/adventure/level%d-%d.lev", gLevelFileNumbers[index], 1);
    LevelData level;
    if (!LoadLevel(fileName.c_str(), &level, pass, mWidth, mHeight, false))
        return;
    const LevelVariant& variant = level.mVariants[pass];
    if (variant.mDecor.empty())
        return;
    // Cleared only once the new level is known to have decorations; each earlier return leaves the
    // present ones standing.
    gDecorFront.Clear();
    gDecorBack.Clear();
    for (const DecorEntry& entry : variant.mDecor)
        AddLevelDecoration(mSharedLayout->GetImage(DecorKey(entry).mText), entry, stage);
    // Stored last with release order: a thread that reads the state with acquire and sees
    // DECOR_IN_PLACE also sees the filled lists.
    gDecorState.store(DECOR_IN_PLACE, std::memory_order_release);
}

} // namespace Kolvi
