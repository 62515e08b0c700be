// The game's file readers. The first byte chooses the reader and its options;
// the rest is the file. Each reader's result is then used as the game would
// use it, written back with the game's writers and read again.

#include "UnsyncedFileOps.h"
#include "game/foundation/DataWriters.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/LevelData.h"
#include "game/foundation/LevelRecords.h"
#include "game/foundation/Profiles.h"
#include "platform/UserFilePaths.h"
#include "platform/system/headless/HeadlessPlatform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace Kolvi;

namespace {

UnsyncedFileOps gOps;
// A short folder of our own: the game refuses paths over 63 characters.
std::string gFolder;

// The path of a file in that folder.
std::string P(const std::string& name)
{
    return gFolder + "/" + name;
}
CEngineResource* gLayouts = nullptr;
int gLayoutName = 0;

void Put(const std::string& name, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(P(name).c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Walks a probe along every track as the chains do.
void WalkTracks(const LevelData& level)
{
    for (const TrackData& track : level.mTracks) {
        TrackPiece probe;
        probe.mTrackPos = -2.0f;
        probe.mSpeed = 0.75f;
        for (int step = 0; step < 64 && !track.IsAtEnd(probe); ++step) {
            track.StepPiece(probe);
            probe.mSpeed = track.SpeedAt(probe) + 0.5f;
            (void)track.IsNearEnd(probe);
            (void)track.IsBeyondFraction(probe);
        }
    }
}

void FuzzLevel(uint8_t options, const uint8_t* data, size_t size)
{
    const int variant = options % 6; // 5 is out of range
    const bool keepExtraPoints = (options / 6) % 2 == 1;
    Put("f.lev", data, size);
    LevelData level;
    if (!LoadLevel(P("f.lev").c_str(), &level, variant, 800, 600, keepExtraPoints)) {
        Check(level.mTracks.empty());
        return;
    }
    WalkTracks(level);
    std::string bytes;
    Check(EncodeLevel(level, bytes));
    Put("g.lev", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    LevelData again;
    Check(LoadLevel(P("g.lev").c_str(), &again, 0, 800, 600, true));
    Check(again.mTracks.size() == level.mTracks.size());
    UpdateLevelRecord(P("g.lev").c_str(), &again, again.mRecordScore + 1);
}

void FuzzDataFiles(uint8_t options, const uint8_t* data, size_t size)
{
    if (options % 2 == 0) {
        // The input is the main data file; its text table, if it names "t",
        // is empty.
        const uint8_t emptyTable[8] = { 'V', 'O', 'R', 'N', 0, 0, 0, 0 };
        Put("vorns.ddm", data, size);
        Put("t.ddt", emptyTable, sizeof(emptyTable));
    } else {
        DataFileHeader header;
        std::strcpy(header.mTextTableName, "t");
        SaveDataFile(P("vorns.ddm"), header);
        Put("t.ddt", data, size);
    }
    CEngineResource resource(P("vorns.ddm").c_str());
    for (const TextEntry& entry : resource.mTexts)
        Check(resource.GetText(entry.mKey) != nullptr && std::strlen(entry.mText) < sizeof(entry.mText));
    (void)std::strlen(resource.mHeader.mProductName);
    (void)std::strlen(resource.mHeader.mKeyPrefix);
    std::string bytes;
    Check(EncodeTextTable(resource.mTexts, bytes));
}

void FuzzLayout(const uint8_t* data, size_t size)
{
    // A new name each time, so the table is read and not reused.
    const std::string name = "l" + std::to_string(gLayoutName++ % 2);
    Put((name + ".ddi").c_str(), data, size);
    std::vector<LayoutEntry> entries;
    if (!gLayouts->LoadLayoutTable(name.c_str(), entries))
        return;
    Check(entries.size() <= static_cast<size_t>(kMaxLayoutEntries));
    for (const LayoutEntry& entry : entries)
        Check(std::strlen(entry.mKey) < sizeof(entry.mKey)
            && std::strlen(entry.mImagePath) < sizeof(entry.mImagePath));
    std::string bytes;
    Check(EncodeLayoutTable(entries, bytes));
}

void FuzzPlayers(bool profiles, const uint8_t* data, size_t size)
{
    // Nothing of an earlier run may be read: the fuzzed file alone is there.
    for (const char* name : { "profile.dat", "highscore.dat", "profile.dat.bak", "highscore.dat.bak" })
        unlink(P(name).c_str());
    Put(profiles ? "profile.dat" : "highscore.dat", data, size);
    gProfiles.clear();
    gCurrentProfile = gProfiles.end();
    gProfileHeader = ProfileFileHeader();
    LoadProfiles();
    LoadHighScores();
    if (!profiles)
        CreateProfile("fuzz");
    Check(gProfiles.empty() || HasCurrentProfile());
    if (HasCurrentProfile()) {
        gCurrentProfile->mScore[1] = 1234;
        AddHighScore(1);
        char text[17];
        for (const HighScoreTable& table : gHighScores) {
            for (const ScoreEntry& entry : table) {
                FormatDigitGroups(entry.mScore, text, sizeof(text));
                Check(std::strlen(text) < sizeof(text) && std::strlen(entry.mName) < sizeof(entry.mName));
            }
        }
        const std::string first = gProfiles.front().mName;
        CreateProfile("second");
        DeleteProfile(first.c_str());
        Check(gProfiles.empty() || HasCurrentProfile());
    }
    const size_t count = gProfiles.size();
    SaveProfiles();
    if (count > 0) {
        Check(LoadProfiles());
        Check(gProfiles.size() == count);
    }
}

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // In memory where the system offers it: replacing files on a disk waits
    // for the disk on every run.
    char folder[] = "/dev/shm/kolvi-fuzz-XXXXXX";
    char fallback[] = "/tmp/kolvi-fuzz-XXXXXX";
    if (mkdtemp(folder) != nullptr)
        gFolder = folder;
    else if (mkdtemp(fallback) != nullptr)
        gFolder = fallback;
    else
        std::abort();
    std::atexit(RemoveFolder);
    // The readers open their files through the platform's files axis.
    InstallHeadlessPlatform();
    // The player's files are the folder's.
    SetUserFileFolder(USER_FOLDER_DATA, gFolder, true);
    SetAtomicFileOps(&gOps);
    gLayouts = new CEngineResource(P("vorns.ddm").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    switch (choice % 5) {
    case 0:
        FuzzLevel(choice / 5, data, size);
        break;
    case 1:
        FuzzDataFiles(choice / 5, data, size);
        break;
    case 2:
        FuzzLayout(data, size);
        break;
    case 3:
        FuzzPlayers(true, data, size);
        break;
    default:
        FuzzPlayers(false, data, size);
        break;
    }
    return 0;
}
