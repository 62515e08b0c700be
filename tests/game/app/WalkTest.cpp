#include "ProgramRun.h"
#include "WalkHarness.h"
#include "WalkSegments.h"

#include "game/foundation/HighScores.h"
#include "game/foundation/Profiles.h"
#include "platform/UserFilePaths.h"
#include "platform/fake/FakePlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

// The whole game from its entry point: each segment is one start of the
// program, in a child process of this test program, against one program
// folder whose player files carry over from one start to the next.

namespace {

using namespace KolviTest;
namespace fs = std::filesystem;

const char kSegmentVariable[] = "KOLVI_WALK_SEGMENT";
const char kWalkFolderVariable[] = "KOLVI_WALK_FOLDER";
const char kLogVariable[] = "KOLVI_WALK_LOG";

// Frames drawn: one in every kDrawEvery updates, and each new view.
constexpr int kDrawEvery = 9;

// Generous: only a walk that hangs gets near it.
constexpr int kSegmentSeconds = 600;

std::string SelfPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return "";
    path[length] = '\0';
    return path;
}

// A program folder as the build leaves it beside the program: the data
// folder (the test music and sounds read no sound files) and the internet
// shortcut files, no player files.
void FillProgramFolder(const std::string& folder)
{
    const fs::path from = BaseDataTree();
    fs::create_directories(fs::path(folder) / "data");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from / "data")) {
        const fs::path relative = entry.path().lexically_relative(from / "data");
        if (*relative.begin() == "sound")
            continue;
        const fs::path to = fs::path(folder) / "data" / relative;
        if (entry.is_directory())
            fs::create_directories(to);
        else
            fs::copy_file(entry.path(), to);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (entry.is_regular_file() && entry.path().extension() == ".url")
            fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename());
    }
}

struct SegmentRun {
    int mStatus = -1;
    std::vector<std::string> mViews; // "segment update view"
    std::vector<std::string> mFacts; // "name value"
    std::vector<std::string> mFailures;
    std::string mStderr;

    std::string Fact(const std::string& name) const
    {
        for (const std::string& fact : mFacts) {
            if (fact.compare(0, name.size() + 1, name + " ") == 0)
                return fact.substr(name.size() + 1);
        }
        return "(none)";
    }
};

SegmentRun RunSegment(const std::string& folder, const std::string& segment, const TempDir& scratch)
{
    SegmentRun run;
    const std::string log = scratch.File(segment + ".log");
    const std::string err = scratch.File(segment + ".err");
    ProgramRun child(SelfPath(), { "--gtest_filter=WalkHelper.Segment" },
        { std::string(kSegmentVariable) + "=" + segment, std::string(kWalkFolderVariable) + "=" + folder,
            std::string(kLogVariable) + "=" + log },
        err);
    if (!child.Started()) {
        run.mFailures.push_back("the child did not start");
        return run;
    }
    run.mStatus = child.Wait(kSegmentSeconds);
    run.mStderr = child.Stderr();
    std::istringstream lines(ReadFileBytes(log));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (kind == "view")
            run.mViews.push_back(segment + " " + rest);
        else if (kind == "fact")
            run.mFacts.push_back(rest);
        else
            run.mFailures.push_back(line);
    }
    return run;
}

} // namespace

// The child's part: one segment, only when the walk test started it.
TEST(WalkHelper, Segment)
{
    const char* segment = std::getenv(kSegmentVariable);
    const char* folder = std::getenv(kWalkFolderVariable);
    const char* log = std::getenv(kLogVariable);
    if (segment == nullptr || folder == nullptr || log == nullptr)
        GTEST_SKIP() << "runs only as a child of the walk";
    const WalkSegment script = FindWalkSegment(segment);
    ASSERT_TRUE(script) << segment;

    Walk::Options options;
    options.mFolder = folder;
    options.mDrawEvery = kDrawEvery;
    Walk walk(options);
    const int status = walk.Run(script);

    std::ofstream out(log);
    for (const std::string& view : walk.Sequence())
        out << "view " << view << "\n";
    for (const std::string& fact : walk.Facts())
        out << "fact " << fact << "\n";
    out << "fact status " << status << "\n";
    out << "fact urls_opened " << walk.Platform().GetFakeUrlOpener().mLaunched.size() << "\n";
    for (const std::string& failure : walk.Failures())
        out << "fail " << failure << "\n";
    for (const std::string& view : walk.UndrawnViews())
        out << "undrawn " << view << "\n";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(walk.Failures().empty());
}

namespace {

// Runs the segments in order against the folder; every one must end with
// status 0, clean.
std::vector<SegmentRun> RunChain(const std::string& folder, const std::vector<std::string>& segments)
{
    TempDir scratch;
    std::vector<SegmentRun> runs;
    for (const std::string& segment : segments) {
        runs.push_back(RunSegment(folder, segment, scratch));
        const SegmentRun& run = runs.back();
        for (const std::string& view : run.mViews)
            std::printf("walk: %s\n", view.c_str());
        EXPECT_EQ(run.mStatus, 0) << segment << "\n" << run.mStderr;
        EXPECT_EQ(run.Fact("status"), "0") << segment;
        EXPECT_TRUE(run.mFailures.empty()) << segment << ": " << ::testing::PrintToString(run.mFailures);
        if (run.mStatus != 0 || !run.mFailures.empty())
            break;
    }
    return runs;
}

std::vector<std::string> Views(const std::vector<SegmentRun>& runs)
{
    std::vector<std::string> views;
    for (const SegmentRun& run : runs)
        views.insert(views.end(), run.mViews.begin(), run.mViews.end());
    return views;
}

// Every fact named in the table, as "segment name value".
struct ExpectedFact {
    const char* mSegment;
    const char* mName;
    const char* mValue;
};

void ExpectFacts(const std::vector<SegmentRun>& runs, const std::vector<std::string>& segments,
    const std::vector<ExpectedFact>& facts)
{
    for (const ExpectedFact& fact : facts) {
        bool found = false;
        for (size_t i = 0; i < runs.size() && i < segments.size(); ++i) {
            if (segments[i] == fact.mSegment) {
                EXPECT_EQ(runs[i].Fact(fact.mName), fact.mValue) << fact.mSegment << " " << fact.mName;
                found = true;
            }
        }
        EXPECT_TRUE(found) << fact.mSegment;
    }
}

// "profile.dat" as text: the current name, then one line per profile in
// file order with its options, volumes and per-mode progress.
std::vector<std::string> DescribeProfiles(const std::string& bytes)
{
    std::vector<std::string> lines;
    if (bytes.size() < Kolvi::kProfileFileHeaderSize)
        return lines;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const Kolvi::ProfileFileHeader header = Kolvi::DecodeProfileFileHeader(data);
    lines.push_back("current " + std::string(header.mCurrentName));
    for (int i = 0; i < header.mCount; ++i) {
        const size_t at = Kolvi::kProfileFileHeaderSize + static_cast<size_t>(i) * Kolvi::kPlayerProfileSize;
        if (at + Kolvi::kPlayerProfileSize > bytes.size())
            break;
        const Kolvi::PlayerProfile p = Kolvi::DecodePlayerProfile(data + at);
        char line[512];
        int used = std::snprintf(line, sizeof(line), "%s options %d%d%d volumes %.9g %.9g", p.mName,
            p.mFullscreen, p.mCustomCursor, p.mAcceleration, p.mMusicVolume, p.mSoundVolume);
        for (int m = 0; m < Kolvi::kModeCount && used > 0 && used < static_cast<int>(sizeof(line)); ++m) {
            used += std::snprintf(line + used, sizeof(line) - static_cast<size_t>(used),
                " | %d-%d-%d max %d-%d-%d score %d lives %d help %d started %d difficulty %d save '%s'",
                p.mPass[m], p.mStage[m], p.mLevel[m], p.mMaxPass[m], p.mMaxStage[m], p.mMaxLevel[m], p.mScore[m],
                p.mLives[m], p.mHelpFlag[m], p.mModeStarted[m], p.mDifficulty[m], p.mSavedGame[m]);
        }
        lines.push_back(line);
    }
    return lines;
}

// The tables of folder's "highscore.dat" as "mode: name score, ..." lines.
std::vector<std::string> ReadHighScores(const std::string& folder)
{
    // The game's reader opens it through the platform's files axis.
    Kolvi::ScopedFakePlatform platform;
    KolviTest::ResetGameGlobals();
    std::vector<std::string> lines;
    Kolvi::SetUserFileFolder(Kolvi::USER_FOLDER_DATA, folder, true);
    const bool read = Kolvi::LoadHighScores();
    Kolvi::SetUserFileFolder(Kolvi::USER_FOLDER_DATA, "", true);
    if (read) {
        for (size_t mode = 0; mode < Kolvi::gHighScores.size(); ++mode) {
            std::string line = std::to_string(mode) + ":";
            for (const Kolvi::ScoreEntry& entry : Kolvi::gHighScores[mode])
                line += std::string(" ") + entry.mName + " " + std::to_string(entry.mScore);
            lines.push_back(line);
        }
    }
    KolviTest::ResetGameGlobals();
    return lines;
}

const std::vector<std::string> kMainSegments = { "first", "hub", "adventure", "continue", "arcade", "action" };
const std::vector<std::string> kFixtureSegments = { "fixture_pass", "fixture_won" };

// The views of the main folder's walk, update by update within each start.
const std::vector<std::string> kMainViews = {
    "first 0 company_logo", "first 457 -", "first 536 game_logo", "first 737 -", "first 816 main_menu",
    "first 817 main_menu [name]", "first 818 main_menu", "first 819 main_menu [exit]", "hub 0 company_logo",
    "hub 457 -", "hub 536 game_logo", "hub 737 -", "hub 816 main_menu", "hub 817 -", "hub 896 options", "hub 906 -",
    "hub 985 main_menu", "hub 986 -", "hub 1065 options", "hub 1066 -", "hub 1145 credits(-1)", "hub 1146 -",
    "hub 1225 main_menu", "hub 1226 -", "hub 1305 scores", "hub 1309 scores [clear_score]", "hub 1311 scores",
    "hub 1312 -", "hub 1391 main_menu", "hub 1392 -", "hub 1471 help(100)", "hub 1473 -", "hub 1552 main_menu",
    "hub 1553 -", "hub 1632 player", "hub 1633 player [name]", "hub 1634 player", "hub 1635 player [name]",
    "hub 1636 player [name+name_taken]", "hub 1638 player [name]", "hub 1639 player", "hub 1640 player [name]",
    "hub 1641 player", "hub 1642 player [delete]", "hub 1644 player", "hub 1646 -", "hub 1725 main_menu",
    "hub 1730 main_menu [exit]", "adventure 0 company_logo", "adventure 457 -", "adventure 536 game_logo",
    "adventure 737 -", "adventure 816 main_menu", "adventure 817 -", "adventure 896 difficulty", "adventure 897 -",
    "adventure 976 help(0)", "adventure 977 help(0) [loading]", "adventure 1027 -", "adventure 1107 game",
    "adventure 1607 -", "adventure 1686 next_level", "adventure 1687 -", "adventure 1766 stage(1)",
    "adventure 1767 -", "adventure 1846 map", "adventure 1848 map [map]", "adventure 1850 map",
    "adventure 2106 map [loading]", "adventure 2156 -", "adventure 2236 game", "adventure 2632 -",
    "adventure 2711 game_menu", "adventure 2712 -", "adventure 2791 help(4)", "adventure 2792 -",
    "adventure 2871 game_menu", "adventure 2872 -", "adventure 2951 credits(1)", "adventure 2952 -",
    "adventure 3031 game_menu", "adventure 3032 -", "adventure 3111 game", "adventure 3112 -",
    "adventure 3191 game_menu", "adventure 3192 game_menu [quit]", "adventure 3194 -", "adventure 3273 main_menu",
    "adventure 3274 main_menu [exit]", "continue 0 company_logo", "continue 457 -", "continue 536 game_logo",
    "continue 737 -", "continue 816 main_menu", "continue 817 -", "continue 896 continue",
    "continue 897 continue [del_score]", "continue 899 continue", "continue 900 continue [loading]",
    "continue 950 -", "continue 1030 game", "continue 1426 -", "continue 1505 game_menu",
    "continue 1506 game_menu [quit]", "continue 1508 -", "continue 1587 main_menu",
    "continue 1588 main_menu [exit]", "arcade 0 company_logo", "arcade 457 -", "arcade 536 game_logo",
    "arcade 737 -", "arcade 816 main_menu", "arcade 817 -", "arcade 896 difficulty", "arcade 897 -",
    "arcade 976 help(0)", "arcade 1231 help(0) [loading]", "arcade 1281 -", "arcade 1361 game", "arcade 1757 -",
    "arcade 1836 game_menu", "arcade 1837 game_menu [quit]", "arcade 1839 -", "arcade 1918 main_menu",
    "arcade 1919 main_menu [exit]", "action 0 company_logo", "action 457 -", "action 536 game_logo", "action 737 -",
    "action 816 main_menu", "action 817 -", "action 896 difficulty", "action 897 -", "action 976 help(0)",
    "action 1231 help(0) [loading]", "action 1281 -", "action 1361 game", "action 5656 game [add_score]",
    "action 5658 -", "action 5737 scores", "action 5738 -", "action 5817 main_menu", "action 5818 main_menu [exit]",
};

const std::vector<std::string> kFixtureViews = {
    "fixture_pass 0 company_logo", "fixture_pass 457 -", "fixture_pass 536 game_logo", "fixture_pass 737 -",
    "fixture_pass 816 main_menu", "fixture_pass 817 -", "fixture_pass 896 continue", "fixture_pass 897 -",
    "fixture_pass 976 map", "fixture_pass 977 map [loading]", "fixture_pass 1027 -", "fixture_pass 1107 game",
    "fixture_pass 1605 -", "fixture_pass 1684 next_level", "fixture_pass 1685 -", "fixture_pass 1764 stage(2)",
    "fixture_pass 1765 -", "fixture_pass 1844 map", "fixture_pass 1845 -", "fixture_pass 1924 game_menu",
    "fixture_pass 1925 game_menu [quit]", "fixture_pass 1927 -", "fixture_pass 2006 main_menu",
    "fixture_pass 2007 main_menu [exit]", "fixture_won 0 company_logo", "fixture_won 457 -",
    "fixture_won 536 game_logo", "fixture_won 737 -", "fixture_won 816 main_menu", "fixture_won 817 -",
    "fixture_won 896 player", "fixture_won 898 -", "fixture_won 977 main_menu", "fixture_won 978 -",
    "fixture_won 1057 continue", "fixture_won 1058 -", "fixture_won 1137 map", "fixture_won 1392 map [loading]",
    "fixture_won 1442 -", "fixture_won 1522 game", "fixture_won 2021 -", "fixture_won 2100 next_level",
    "fixture_won 2101 -", "fixture_won 2180 stage(3)", "fixture_won 2181 -", "fixture_won 2260 scores",
    "fixture_won 2261 -", "fixture_won 2340 main_menu", "fixture_won 2341 main_menu [exit]",
    "fixture_won 2343 main_menu", "fixture_won 2344 main_menu [exit]",
};

// Every start comes to the main menu at the same update: two logos (the
// company logo's fade-in, holds and veil), two slides with their pans.
constexpr const char* kMainMenuUpdate = "816";
// The menu flyers in the air then: the one the game logo launched on its
// 300th update (menu flyers come once loading is over and the company logo
// has gone).
constexpr const char* kMainMenuFlyers = "1";

// The program folder's player files after a chain.
struct PlayerFiles {
    std::string mProfiles;
    std::string mHighScores;
};

PlayerFiles RunMainChain(const std::string& folder, std::vector<SegmentRun>& runs)
{
    FillProgramFolder(folder);
    runs = RunChain(folder, kMainSegments);
    return { ReadFileBytes(folder + "/profile.dat"), ReadFileBytes(folder + "/highscore.dat") };
}

// A chain ran to its end with these views and facts; every start came to
// the main menu on time.
void ExpectChain(const std::vector<SegmentRun>& runs, const std::vector<std::string>& segments,
    const std::vector<std::string>& views, const std::vector<ExpectedFact>& facts)
{
    ASSERT_EQ(runs.size(), segments.size());
    EXPECT_EQ(Views(runs), views);
    ExpectFacts(runs, segments, facts);
    for (const SegmentRun& run : runs) {
        EXPECT_EQ(run.Fact("main_menu_update"), kMainMenuUpdate) << run.mViews.front();
        EXPECT_EQ(run.Fact("menu_flyers"), kMainMenuFlyers) << run.mViews.front();
        // Loading is over before the company logo has faded in.
        EXPECT_EQ(run.Fact("loaded_before_full_logo"), "1") << run.mViews.front();
    }
}

} // namespace

// The walk's children would run the whole game under ThreadSanitizer, far
// beyond that pass's time; its threads are covered by the start-up tests.
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_THREAD_SANITIZER() GTEST_SKIP() << "not in the ThreadSanitizer pass"
#else
#define SKIP_UNDER_THREAD_SANITIZER() (void)0
#endif

TEST(Walk, MainFolder)
{
    SKIP_UNDER_THREAD_SANITIZER();
    TempDir folder;
    std::vector<SegmentRun> runs;
    const PlayerFiles files = RunMainChain(folder.Path(), runs);
    ExpectChain(runs, kMainSegments, kMainViews,
        {
            { "first", "name_dialog_update", "817" },
            { "first", "current_profile", "Ann" },
            { "first", "welcome", "Welcome Ann" },
            { "hub", "options", "010 0.277778 0.194444 windowed 1" },
            { "hub", "score_modes", "120" },
            { "hub", "profiles_before_delete", "Ann,Bob,Eve current Eve" },
            { "hub", "profiles_after_delete", "Ann,Bob current Bob" },
            { "hub", "selected", "Ann" },
            { "hub", "welcome", "Welcome Ann" },
            { "hub", "launched",
                "https://example.org/vorns/moregames https://example.org/vorns/subscribe "
                "https://example.org/vorns/tellafriend https://example.org/vorns/website" },
            // The four from the buttons and none at exit: no "play.url".
            { "hub", "urls_opened", "4" },
            { "first", "urls_opened", "0" },
            { "action", "urls_opened", "0" },
            { "adventure", "crossfade_updates", "255" },
            { "adventure", "stage", "1 profile 2" },
            { "adventure", "game_track", "2" },
            { "adventure", "saved_game", "save\\Ann0220.sav exists 1" },
            // The level start took the request to continue.
            { "continue", "continued", "1 then 0 at 2-2 score 0" },
            { "arcade", "arcade_lost", "1" },
            { "action", "lives_lost", "4" },
            { "action", "score_row", "0" },
        });
    // The profiles in creation order with the hub's options and volumes; a
    // lost life clears every mode's saved game, so none is left. The fake
    // display has no 3D device: the 3D test fails, and new players get no
    // acceleration.
    const std::string started = " | 0-2-2 max 0-2-2 score 50000 lives 3 help 0 started 1 difficulty 0 save ''"
                                " | 0-1-1 max 0-1-1 score 0 lives 3 help 0 started 1 difficulty 2 save ''"
                                " | 0-1-1 max 0-1-1 score 0 lives 3 help 0 started 0 difficulty 1 save ''";
    const std::string fresh = " | 0-1-1 max 0-1-1 score 0 lives 3 help 0 started 0 difficulty 1 save ''";
    EXPECT_EQ(DescribeProfiles(files.mProfiles),
        std::vector<std::string>({ "current Ann", "Ann options 010 volumes 0.277777791 0.194444448" + started,
            "Bob options 010 volumes 0.277777791 0.194444448" + fresh + fresh + fresh }));
    EXPECT_EQ(ReadHighScores(folder.Path()), std::vector<std::string>({ "0:", "1:", "2: Ann 50000" }));

    // The same walk again: the same views and the same bytes.
    TempDir again;
    std::vector<SegmentRun> againRuns;
    const PlayerFiles againFiles = RunMainChain(again.Path(), againRuns);
    EXPECT_EQ(Views(againRuns), Views(runs));
    EXPECT_TRUE(againFiles.mProfiles == files.mProfiles);
    EXPECT_TRUE(againFiles.mHighScores == files.mHighScores);
}

TEST(Walk, Fixtures)
{
    SKIP_UNDER_THREAD_SANITIZER();
    TempDir folder;
    FillProgramFolder(folder.Path());
    // Fay at the last level of her first pass, Gus at the last of the last.
    Kolvi::PlayerProfile fay = MakeProfile("Fay", 5);
    fay.mLevel[0] = 10;
    fay.mMaxStage[0] = 5;
    fay.mMaxLevel[0] = 10;
    fay.mModeStarted[0] = 1;
    Kolvi::PlayerProfile gus = fay;
    std::strcpy(gus.mName, "Gus");
    gus.mPass[0] = 4;
    gus.mMaxPass[0] = 4;
    std::ofstream(folder.File("profile.dat"), std::ios::binary) << ProfileFileBytes({ fay, gus }, "Fay");

    const std::vector<SegmentRun> runs = RunChain(folder.Path(), kFixtureSegments);
    ExpectChain(runs, kFixtureSegments, kFixtureViews,
        {
            { "fixture_pass", "progress", "pass 1 stage 1 level 1 max 1 1 1" },
            { "fixture_won", "progress", "pass 4 stage 5 level 10 max 4 5 10" },
            { "fixture_won", "score_row", "0" },
        });
    EXPECT_EQ(ReadHighScores(folder.Path()), std::vector<std::string>({ "0: Gus 50000", "1:", "2:" }));
}

TEST(Walk, AWaitThatNeverHoldsFailsAtItsLimitAndTheProgramStillEnds)
{
    SKIP_UNDER_THREAD_SANITIZER();
    TempDir folder;
    TempDir scratch;
    FillProgramFolder(folder.Path());
    const SegmentRun run = RunSegment(folder.Path(), "stuck", scratch);
    // The child's own check fails; the program it ran was shut down and
    // returned 0 while the loading thread was still at work.
    EXPECT_EQ(run.mStatus, 1) << run.mStderr;
    EXPECT_EQ(run.Fact("status"), "0");
    ASSERT_FALSE(run.mFailures.empty());
    EXPECT_EQ(run.mFailures.front(), "fail no view nowhere within 50 updates (update 50, view company_logo)");
    EXPECT_EQ(run.mViews, std::vector<std::string>({ "stuck 0 company_logo" }));
}
