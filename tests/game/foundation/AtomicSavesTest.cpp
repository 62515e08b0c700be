/*
 * Checks that a failed save of profiles or high scores leaves the old file byte for byte as it was
 * and no extra file beside it. The fixture writes two known files, loads them into the game's
 * globals, remembers their bytes and then changes the globals, so that a save that got through
 * would show. The tests install a failing FaultyFileOps, save, and take it out again before they
 * compare.
 */
#include "FileFixtures.h"
#include "WorkFolder.h"

#include "game/foundation/HighScores.h"
#include "game/foundation/Profiles.h"
#include "platform/AtomicFile.h"
#include "platform/fake/FaultyFileOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace Kolvi;
using namespace KolviFixtures;

namespace {

class AtomicSaves : public KolviTest::WorkFolderTest {
protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        Put("profile.dat",
            MakeProfileFile(2, "Bob", { MakeProfileRecord("Ann", 1), MakeProfileRecord("Bob", 2) }));
        Put("highscore.dat", MakeScoreFile({ { { "Ann", 500 } }, {}, { { "Bob", 70 }, { "Ann", 60 } } }));
        ASSERT_TRUE(LoadProfiles());
        ASSERT_TRUE(LoadHighScores());
        mProfiles = Read("profile.dat");
        mScores = Read("highscore.dat");
        // Changes that every save would write.
        ASSERT_TRUE(CreateProfile("Cy"));
        // Table 1 is empty in the file, so this entry alone must show up in it once a save
        // succeeds.
        gHighScores[1].push_back(ScoreEntry { "Cy", 40 });
    }
    void TearDown() override
    {
        SetAtomicFileOps(nullptr);
        gProfiles.clear();
        // clear() leaves the old iterator dangling, so it must be set anew before another test
        // looks at it.
        gCurrentProfile = gProfiles.end();
        gProfileHeader = ProfileFileHeader();
        gHighScores.assign(3, HighScoreTable());
        WorkFolderTest::TearDown();
    }

    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mTemp.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string mProfiles;
    std::string mScores;
};

} // namespace

TEST_F(AtomicSaves, AFailureAtAnyStepKeepsTheOldFilesAndLeavesNoTemporary)
{
    struct Case {
        FaultyFileOps::Step mStep;
        int mOccurrence;
    };
    // Profiles are written as the header and one piece per profile, high
    // scores as the counts and one piece per table: four writes each here.
    const Case cases[] = { { FaultyFileOps::STEP_CREATE, 1 }, { FaultyFileOps::STEP_WRITE, 1 },
        { FaultyFileOps::STEP_WRITE, 2 }, { FaultyFileOps::STEP_WRITE, 3 }, { FaultyFileOps::STEP_WRITE, 4 },
        { FaultyFileOps::STEP_FLUSH, 1 }, { FaultyFileOps::STEP_SYNC, 1 }, { FaultyFileOps::STEP_CLOSE, 1 },
        { FaultyFileOps::STEP_RENAME, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.mStep << " call " << c.mOccurrence);
        FaultyFileOps ops;
        SetAtomicFileOps(&ops);
        ops.FailAt(c.mStep, c.mOccurrence);
        SaveProfiles();
        EXPECT_EQ(ops.Calls(c.mStep), c.mOccurrence) << "the failure was reached";
        // Armed anew, the count starts over: with the second write failing, Calls gives 2 here
        // again and not 4. An equal count also shows that the save stopped at the failing call.
        ops.FailAt(c.mStep, c.mOccurrence);
        SaveHighScores();
        EXPECT_EQ(ops.Calls(c.mStep), c.mOccurrence);
        SetAtomicFileOps(nullptr);
        EXPECT_EQ(Read("profile.dat"), mProfiles);
        EXPECT_EQ(Read("highscore.dat"), mScores);
        EXPECT_EQ(Entries(), (std::vector<std::string> { "highscore.dat", "profile.dat" }));
    }
    // Without the failing operations the same changes do reach the disk, so the kept files above
    // are not the result of saves that had nothing to write.
    SaveProfiles();
    SaveHighScores();
    EXPECT_NE(Read("profile.dat"), mProfiles);
    EXPECT_EQ(Read("highscore.dat"),
        MakeScoreFile({ { { "Ann", 500 } }, { { "Cy", 40 } }, { { "Bob", 70 }, { "Ann", 60 } } }));
    EXPECT_EQ(Entries(), (std::vector<std::string> { "highscore.dat", "profile.dat" }));
}

TEST_F(AtomicSaves, AnEntryWhoseSaveFailsStaysInMemory)
{
    FaultyFileOps ops;
    ops.FailAt(FaultyFileOps::STEP_SYNC);
    SetAtomicFileOps(&ops);
    gCurrentProfile->mScore[0] = 900;
    // 900 beats Ann's 500 in table 0, so the entry lands at index 0, reported as 1.
    EXPECT_EQ(AddHighScore(0), 1);
    SetAtomicFileOps(nullptr);
    EXPECT_EQ(Read("highscore.dat"), mScores);
    EXPECT_EQ(gHighScores[0][0].mScore, 900);
}
