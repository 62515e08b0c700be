#include "tools/datagen/ManifestLoad.h"

#include "framework/sound/SoundFiles.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/FontStyles.h"
#include "tools/datagen/ResourceIds.h"

#include <algorithm>

namespace Kolvi::Datagen {

bool RecordingSoundManager::LoadSound(int id, const std::string& name)
{
    if (id > 255)
        return false;
    mLoaded.push_back(name);
    DecodedSound sound;
    if (!ReadWavSound(name + ".wav", sound)) {
        mProblems.push_back(name + ".wav: missing or not a WAV file the game reads");
        return false;
    }
    if (sound.mFormat.mChannels != 1 || sound.mFormat.mBitsPerSample != 16 || sound.mPcm.empty()) {
        mProblems.push_back(name + ".wav: not 16-bit mono with samples");
        return false;
    }
    return true;
}

std::vector<std::string> InspectingResourceManager::Ids(Kind kind, const std::string& group) const
{
    const ResourceMap& map = kind == IMAGES ? mImages : kind == SOUNDS ? mSounds : mFonts;
    std::vector<std::string> ids;
    for (const auto& [id, record] : map)
        if (record->mGroup == group)
            ids.push_back(id);
    return ids;
}

const LoadedFonts& FontsOf(const ManifestLoad& load)
{
    return load.mFonts;
}

std::unique_ptr<ManifestLoad> CheckManifest(CheckReport& report)
{
    auto load = std::make_unique<ManifestLoad>();
    InspectingResourceManager& manager = load->mManager;
    if (!manager.ReadManifestFile(kManifestFile)) {
        report.Problem(std::string(kManifestFile) + ": " + manager.ErrorText());
        return load;
    }
    // What each group declares, exactly.
    auto sorted = [](std::vector<std::string> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    std::vector<std::string> fonts;
    for (const FontStyle& style : FontStyles())
        fonts.push_back(style.mId);
    using M = InspectingResourceManager;
    if (!manager.Ids(M::IMAGES, "Loading").empty() || !manager.Ids(M::FONTS, "Loading").empty()
        || manager.Ids(M::SOUNDS, "Loading") != std::vector<std::string> { kLoadingSoundId })
        report.Problem("manifest: the group Loading holds more than the start sound");
    if (!manager.Ids(M::IMAGES, "Game").empty() || manager.Ids(M::FONTS, "Game") != sorted(fonts)
        || manager.Ids(M::SOUNDS, "Game") != sorted(GameSoundIds()))
        report.Problem("manifest: the group Game does not hold exactly the 11 fonts and 51 sounds");

    if (!manager.LoadGroup("Loading"))
        report.Problem("manifest: the group Loading does not load: " + manager.ErrorText());
    try {
        manager.RequireSound(kLoadingSoundId);
    } catch (const ResourceManagerException& e) {
        report.Problem(std::string("manifest: ") + e.what());
    }
    manager.BeginGroupLoad("Game");
    int items = 0;
    while (manager.LoadNextItem())
        ++items;
    if (manager.HasFailed())
        report.Problem("manifest: the group Game fails to load: " + manager.ErrorText());
    // The game takes the fonts, then the sounds, in its order; the first
    // missing one ends the taking.
    try {
        for (const std::string& id : fonts)
            load->mFonts[id] = manager.RequireFont(id);
        for (const std::string& id : GameSoundIds())
            manager.RequireSound(id);
    } catch (const ResourceManagerException& e) {
        report.Problem(std::string("manifest: ") + e.what());
    }
    for (const std::string& problem : load->mHost.mSounds.mProblems)
        report.Problem("sound " + problem);
    for (const std::string& error : load->mHost.mFonts.mErrors)
        report.Problem("font error box: " + error);
    report.Checked("resources", items + 1);
    return load;
}

} // namespace Kolvi::Datagen
