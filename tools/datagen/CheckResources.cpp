#include "tools/datagen/ManifestLoad.h"

#include "tools/datagen/DataSet.h"
#include "tools/datagen/FontStyles.h"
#include "tools/datagen/ResourceIds.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace Kolvi::Datagen {

namespace {

uint32_t Word(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8
        | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16
        | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// Empty when the file is RIFF WAVE with a PCM "fmt " chunk, then a non-empty
// "data" chunk inside the file.
std::string WavProblem(const std::string& bytes)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return "not a RIFF WAVE file";
    bool format = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = Word(bytes, at + 4);
        if (size > bytes.size() - at - 8)
            return "a chunk runs past the end";
        if (id == "fmt ")
            format = size >= 16 && (Word(bytes, at + 8) & 0xFFFF) == 1;
        else if (id == "data")
            return format && size > 0 ? std::string() : "no PCM format before the data, or no data";
        at += 8 + size;
    }
    return "no data chunk";
}

} // namespace

bool RecordingSoundManager::LoadSound(int id, const std::string& name)
{
    if (id > 255)
        return false;
    mLoaded.push_back(name);
    std::ifstream in(name + ".wav", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string problem = in ? WavProblem(bytes) : "missing";
    if (!problem.empty())
        mProblems.push_back(name + ".wav: " + problem);
    return problem.empty();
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
