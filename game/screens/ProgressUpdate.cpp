#include "game/screens/ProgressUpdate.h"

#include "game/foundation/Profiles.h"

#include <cstdint>

namespace Kolvi {

namespace {

constexpr int32_t kLastStage = 5;
constexpr int32_t kLastLevel = 10;
constexpr int32_t kLastPass = 4;

// The fields come from the player's file: steps wrap instead of overflowing,
// and order is compared as unsigned.
void StepUp(int32_t& value)
{
    value = static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
}

bool Below(int32_t a, int32_t b)
{
    return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
}

} // namespace

ProgressResult AdvanceProgress(PlayerProfile& profile, int mode)
{
    ProgressResult result;
    if (mode < 0 || mode >= kModeCount)
        return result;
    int32_t& pass = profile.mPass[mode];
    int32_t& maxPass = profile.mMaxPass[mode];
    int32_t& stage = profile.mStage[mode];
    int32_t& level = profile.mLevel[mode];
    int32_t& maxStage = profile.mMaxStage[mode];
    int32_t& maxLevel = profile.mMaxLevel[mode];

    if (stage == kLastStage && level == kLastLevel) {
        const bool highestPass = maxPass == pass;
        if (highestPass) {
            maxLevel = 1;
            maxStage = 1;
        }
        level = 1;
        stage = 1;
        if (highestPass) {
            if (maxPass == kLastPass) {
                // The whole game is won: the profile stays on its last level.
                result.mGameDone = true;
                maxLevel = kLastLevel;
                maxStage = kLastStage;
                level = kLastLevel;
                stage = kLastStage;
                pass = kLastPass - 1;
            } else {
                result.mPassDone = true;
                StepUp(maxPass);
            }
        }
        StepUp(pass);
        return result;
    }

    if (level == kLastLevel) {
        StepUp(stage);
        level = 1;
    } else {
        StepUp(level);
    }
    // A replayed level of an earlier stage or pass moves no highest mark.
    if (Below(stage, maxStage) || Below(pass, maxPass))
        return result;
    if (Below(maxStage, stage)) {
        result.mStageDone = true;
        maxStage = stage;
        maxLevel = level;
    } else if (Below(maxLevel, level)) {
        maxLevel = level;
    }
    return result;
}

int StageScreenKind(const ProgressResult& result)
{
    if (result.mGameDone)
        return 3;
    if (result.mPassDone)
        return 2;
    if (result.mStageDone)
        return 1;
    return 0;
}

} // namespace Kolvi
