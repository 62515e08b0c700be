/*
 * Benchmarks three pieces of game data code: stepping pieces along a track, loading a level file
 * and adding a high score. The cases that use files work in a BenchFolder, which makes a fresh
 * directory and removes it with its contents at the end of the scope. WindingTrack supplies the
 * curve for the track and level cases. The high score case works on global profile and score
 * tables, which it resets when done.
 */
#include "game/foundation/DataWriters.h"
#include "game/foundation/FixedText.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/LevelData.h"
#include "game/foundation/Profiles.h"
#include "platform/UserFilePaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Kolvi;

namespace {

// A short folder of its own: the game refuses paths over 63 characters.
class BenchFolder {
public:
    BenchFolder()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/kolvi-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            std::abort();
        mPath = folder;
    }
    ~BenchFolder()
    {
        // With an error_code, remove_all reports a file system error there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    std::string File(const char* name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// A winding track of count points about 4 pixels apart.
TrackData WindingTrack(int count)
{
    TrackData track;
    float x = 100.0f;
    float y = 100.0f;
    for (int i = 0; i < count; ++i) {
        // The heading turns 0.02 radians per point, a full circle in about 314 points. Halving the
        // y step flattens the loops, so steps shrink from 4 pixels along x to 2 along y.
        const float angle = static_cast<float>(i) * 0.02f;
        x += 4.0f * std::cos(angle);
        y += 4.0f * std::sin(angle) * 0.5f;
        track.mPoints.push_back({ x, y });
    }
    track.mPointCount = static_cast<uint32_t>(count);
    track.mBaseSpeed = 25;
    track.mSpeed = 0.25f;
    return track;
}

void BM_TrackStepAndSpeed(benchmark::State& state)
{
    constexpr int kPieces = 1000000;
    const TrackData track = WindingTrack(800);
    std::vector<TrackPiece> pieces(kPieces);
    for (int i = 0; i < kPieces; ++i) {
        // Positions run from -10 to 809 on a track of 800 points, so pieces before the start and
        // past the end are measured too.
        pieces[static_cast<size_t>(i)].mTrackPos = static_cast<float>(i % 820) - 10.0f;
        pieces[static_cast<size_t>(i)].mSpeed = 0.0f;
    }
    for (auto _ : state) {
        for (TrackPiece& piece : pieces) {
            piece.mSpeed = track.SpeedAt(piece) * 0.0f; // keeps the pieces in place
            benchmark::DoNotOptimize(track.StepPiece(piece));
        }
        benchmark::ClobberMemory();
    }
    // Rate and inversion together turn this into seconds per piece: an iteration of 5 ms shows as
    // 5 ns.
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(kPieces),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrackStepAndSpeed)->Unit(benchmark::kMillisecond);

void BM_LoadLevel(benchmark::State& state)
{
    BenchFolder folder;
    LevelData level;
    for (LevelVariant& variant : level.mVariants) {
        variant.mDecor.resize(20);
        for (size_t i = 0; i < variant.mDecor.size(); ++i) {
            SetFixedText(variant.mDecor[i].mImageKey, "palm_" + std::to_string(i));
            variant.mDecor[i].mX = static_cast<int32_t>(40 * i);
            variant.mDecor[i].mY = static_cast<int32_t>(500 - 10 * i);
        }
        variant.mSpots.resize(2);
        variant.mEvents.resize(6);
    }
    level.mVariants[2].mMirrorMode = 1;
    for (int t = 0; t < 3; ++t) {
        TrackData track = WindingTrack(800);
        track.mMarkers.resize(40);
        track.mExtraPoints.resize(10);
        level.mTracks.push_back(track);
    }
    const std::string path = folder.File("level1-1.lev");
    if (!SaveLevel(path, level))
        std::abort();
    // One object takes every load, so from the second iteration on it still holds the previous
    // level when LoadLevel starts.
    LevelData loaded;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadLevel(path.c_str(), &loaded, 2, 800, 600, false));
    }
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMicrosecond);

void BM_AddHighScoreWithItsSave(benchmark::State& state)
{
    BenchFolder folder;
    SetUserFileFolder(USER_FOLDER_DATA, folder.File(""), true);
    LoadProfiles();
    LoadHighScores();
    CreateProfile("Bench");
    int32_t score = 1000;
    for (auto _ : state) {
        gCurrentProfile->mScore[0] = ++score; // always first: an insert and a save
        benchmark::DoNotOptimize(AddHighScore(0));
    }
    // Clearing the list invalidates the current-profile iterator, so it is moved to end() right
    // after.
    gProfiles.clear();
    gCurrentProfile = gProfiles.end();
    gProfileHeader = ProfileFileHeader();
    gHighScores.assign(3, HighScoreTable());
    SetUserFileFolder(USER_FOLDER_DATA, "", true);
}
BENCHMARK(BM_AddHighScoreWithItsSave)->Unit(benchmark::kMicrosecond);

} // namespace
