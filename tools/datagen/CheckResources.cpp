/*
 * Checks the resource manifest by loading it the way the game does and keeps the loaded fonts for
 * later use. CheckManifest compares the declared ids of both groups with the expected lists, loads
 * "Loading" and then "Game", has the game take its handles and reads the fonts back from them. The
 * recording sound manager and the inspecting resource manager supply what a plain load would hide:
 * which sounds failed and which ids a group declares.
 */
#include "tools/datagen/ManifestLoad.h"

#include "framework/sound/SoundFiles.h"
#include "game/foundation/ResourceHandles.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/FontStyles.h"
#include "tools/datagen/ResourceIds.h"

#include <algorithm>

namespace Kolvi::Datagen {

// Decodes the file to prove that it can be read. The name is noted before decoding, so mLoaded
// also holds files that then fail; an id above 255 is refused without any note.
bool RecordingSoundManager::LoadSound(int id, const std::string& name)
{
    if (id > 255)
        return false;
    mLoaded.push_back(name);
    DecodedSound sound;
    if (!ReadGameSound(name, sound)) {
        mProblems.push_back(name + ": no WAV, Ogg Vorbis or AU file the game reads");
        return false;
    }
    if (sound.mPcm.empty()) {
        mProblems.push_back(name + ": no samples");
        return false;
    }
    return true;
}

// CheckManifest compares the result directly with sorted lists, so it relies on the map giving its
// ids in ascending order. An unknown group gives an empty list.
std::vector<std::string> InspectingResourceManager::Ids(Kind kind, const std::string& group) const
{
    const ResourceMap& map = kind == IMAGES ? mImages : kind == SOUNDS ? mSounds : mFonts;
    std::vector<std::string> ids;
    for (const auto& [id, record] : map)
        if (record->mGroup == group)
            ids.push_back(id);
    return ids;
}

namespace {

// The game's font handle of a manifest id; null when the game has none.
Font** FontHandle(const std::string& id)
{
    // The table holds the addresses of the handles, not their values, so CheckManifest can clear a
    // handle through it and later read what the game stored there. A new font needs a row here, or
    // it is reported as having no font.
    static const std::pair<const char*, Font**> handles[] = { { "FONT_GENERAL", &FONT_GENERAL },
        { "FONT_GENERAL_BLACK", &FONT_GENERAL_BLACK }, { "FONT_MINI_SCORE", &FONT_MINI_SCORE },
        { "FONT_NUMBER_SMALL", &FONT_NUMBER_SMALL }, { "FONT_STAGE", &FONT_STAGE },
        { "FONT_STAGE_NAME", &FONT_STAGE_NAME }, { "FONT_STAT_SCORES_BIG", &FONT_STAT_SCORES_BIG },
        { "FONT_STAT_TEXT", &FONT_STAT_TEXT }, { "FONT_STAT_WHITE", &FONT_STAT_WHITE },
        { "FONT_STAT_YELOW", &FONT_STAT_YELOW }, { "FONT_TUTORIAL", &FONT_TUTORIAL } };
    for (const auto& [name, handle] : handles)
        if (id == name)
            return handle;
    return nullptr;
}

} // namespace

// The reference points into load, which must outlive its use.
const LoadedFonts& FontsOf(const ManifestLoad& load)
{
    return load.mFonts;
}

// The result is never null. If the manifest cannot be read it comes back early, before any font
// has been entered. The caller should hold on to it as long as it uses the fonts, since they were
// loaded by the manager inside.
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
        // Takes its list by value, so sorting leaves the caller's order alone.
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    std::vector<std::string> fonts;
    for (const FontStyle& style : FontStyles())
        fonts.push_back(style.mId);
    using M = InspectingResourceManager;
    // Exactly one sound and nothing else: an extra image or font is reported just like a missing
    // or different sound.
    if (!manager.Ids(M::IMAGES, "Loading").empty() || !manager.Ids(M::FONTS, "Loading").empty()
        || manager.Ids(M::SOUNDS, "Loading") != std::vector<std::string> { kLoadingSoundId })
        report.Problem("manifest: the group Loading holds more than the start sound");
    if (!manager.Ids(M::IMAGES, "Game").empty() || manager.Ids(M::FONTS, "Game") != sorted(fonts)
        || manager.Ids(M::SOUNDS, "Game") != sorted(GameSoundIds()))
        report.Problem("manifest: the group Game does not hold exactly the 11 fonts and 51 sounds");

    // Loaded and taken as the game does: "Loading" whole, then "Game" item by
    // item, and the handles by id.
    if (!manager.LoadGroup("Loading"))
        report.Problem("manifest: the group Loading does not load: " + manager.ErrorText());
    if (!TakeLoadingResourceIds(&manager))
        report.Problem("manifest: the game cannot take the loading sound");
    // The group has to be begun before its items can be fetched. The loop ends both when the items
    // run out and when one fails, and only HasFailed tells the two apart.
    manager.BeginGroupLoad("Game");
    int items = 0;
    while (manager.LoadNextItem())
        ++items;
    if (manager.HasFailed())
        report.Problem("manifest: the group Game fails to load: " + manager.ErrorText());
    // A handle left from an earlier check must not pass for a taken one.
    for (const FontStyle& style : FontStyles())
        if (Font** handle = FontHandle(style.mId))
            *handle = nullptr;
    // Must follow the clearing above: a handle still null afterwards was not taken in this run.
    if (!TakeGameResourceIds(&manager))
        report.Problem("manifest: the game cannot take every font and sound of the group Game");
    for (const FontStyle& style : FontStyles()) {
        Font** handle = FontHandle(style.mId);
        Font* font = handle == nullptr ? nullptr : *handle;
        if (font == nullptr)
            report.Problem(std::string("manifest: no font for the game's handle ") + style.mId);
        else
            load->mFonts[style.mId] = font;
    }
    // These were gathered by the host while the groups loaded, so they can be read only after both
    // loads.
    for (const std::string& problem : load->mHost.mSounds.mProblems)
        report.Problem("sound " + problem);
    for (const std::string& error : load->mHost.mFonts.mErrors)
        report.Problem("font error box: " + error);
    // The added one is the loading sound, which was not counted by the loop: 11 fonts and 51
    // sounds give 62 items, reported as 63.
    report.Checked("resources", items + 1);
    return load;
}

} // namespace Kolvi::Datagen
