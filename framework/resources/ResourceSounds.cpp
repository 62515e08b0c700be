// Loading the sound records of the manifest through the sound manager.

#include "framework/resources/ResourceHost.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/StringUtil.h"

namespace Kolvi {

bool ResourceManager::LoadNextSoundItem()
{
    if (mHasFailed)
        return false;
    for (; mNextSound != mSounds.end(); ++mNextSound) {
        auto& res = static_cast<SoundRes&>(*mNextSound->second);
        if ((!mGroup.empty() && res.mGroup != mGroup) || res.mProgramSupplied || res.mSoundId != -1)
            continue;

        SoundManager* sounds = mHost->GetSoundManager();
        // The path has no extension: the sound manager tries its own list.
        if (sounds == nullptr || !sounds->LoadSound(mSoundIdCounter, res.mPath))
            return RecordError(FormatString("Failed to load sound: %s", res.mPath.c_str()));
        if (res.mVolume >= 0)
            sounds->SetBaseVolume(mSoundIdCounter, res.mVolume);
        if (res.mPan != 0)
            sounds->SetBasePan(mSoundIdCounter, res.mPan);
        // Ids are never reused: a group loaded again takes new ones.
        res.mSoundId = mSoundIdCounter++;
        return true;
    }
    return false;
}

} // namespace Kolvi
