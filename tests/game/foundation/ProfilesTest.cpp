/*
 * Tests how player profiles are loaded, saved, created, selected, deleted and reset, with
 * profile.dat as a 16-byte header followed by records of 344 bytes. The tests put bytes into a
 * work folder, call the functions, then compare the globals gProfiles, gCurrentProfile and
 * gProfileHeader and the bytes written back. Those globals outlive a single test, so the fixture
 * resets them around each one. Load and save work as a pair: after a load that refused the file,
 * or found more in it than its count covers, the next SaveProfiles first moves that file to
 * profile.dat.bak.
 */
#include "FileFixtures.h"
#include "WorkFolder.h"

#include "game/foundation/GameOptions.h"
#include "game/foundation/Profiles.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>

using namespace Kolvi;
using namespace KolviFixtures;

namespace {

class Profiles : public KolviTest::WorkFolderTest {
protected:
    void SetUp() override
    {
        // The work folder has to be in place before LoadProfiles, which finds profile.dat by a
        // relative name.
        WorkFolderTest::SetUp();
        LoadProfiles(); // no file: an empty list
        gProfileHeader = ProfileFileHeader();
    }
    void TearDown() override
    {
        gProfiles.clear();
        // Clearing the list invalidates the iterator, so it is set to the end again before another
        // test can look at it.
        gCurrentProfile = gProfiles.end();
        gProfileHeader = ProfileFileHeader();
        WorkFolderTest::TearDown();
    }

    // The iterator may stand at the end of the list, where it must not be dereferenced, hence the
    // check first.
    static std::string CurrentName() { return HasCurrentProfile() ? gCurrentProfile->mName : "<none>"; }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const PlayerProfile& p : gProfiles)
            names.push_back(p.mName);
        return names;
    }
};

} // namespace

TEST_F(Profiles, AFileOfTwoLoadsBothAndTheHeaderSelects)
{
    const std::string ann = MakeProfileRecord("Ann", 1);
    const std::string bob = MakeProfileRecord("Bob", 2);
    // The header names the second record, so a load that simply took the first one would fail the
    // check of the current name.
    Put("profile.dat", MakeProfileFile(2, "Bob", { ann, bob }));
    ASSERT_TRUE(LoadProfiles());
    EXPECT_EQ(Names(), (std::vector<std::string> { "Ann", "Bob" }));
    EXPECT_EQ(CurrentName(), "Bob");
    EXPECT_EQ(gProfileHeader.mCount, 2);

    // Every field from its offset.
    const PlayerProfile& p = gProfiles.back();
    EXPECT_EQ(p.mFullscreen, 1);
    EXPECT_EQ(p.mCustomCursor, 0);
    EXPECT_EQ(p.mAcceleration, 1);
    EXPECT_EQ(p.mPadding0, 0xA5);
    EXPECT_EQ(p.mMusicVolume, 0.5f);
    EXPECT_EQ(p.mSoundVolume, 0.7f);
    // The numbers in a made record are its seed times 1000, plus 10 for each field, plus the mode.
    // With seed 2, mMaxPass[1] is 2000 + 10 + 1 = 2011 and mGold[2] is 2000 + 80 + 2 = 2082, so a
    // value read from a neighbouring offset shows up as a wrong number.
    EXPECT_EQ(p.mPass[0], 2000);
    EXPECT_EQ(p.mMaxPass[1], 2011);
    EXPECT_EQ(p.mStage[2], 2022);
    EXPECT_EQ(p.mLevel[0], 2030);
    EXPECT_EQ(p.mMaxStage[0], 2040);
    EXPECT_EQ(p.mMaxLevel[0], 2050);
    EXPECT_EQ(p.mScore[1], 2061);
    EXPECT_EQ(p.mLives[2], 2072);
    EXPECT_EQ(p.mGold[2], 2082);
    EXPECT_EQ(p.mHelpFlag[0], 1);
    EXPECT_EQ(p.mHelpFlag[1], 0);
    EXPECT_EQ(p.mModeStarted[2], 1);
    EXPECT_STREQ(p.mSavedGame[1], "save\\Bob0111.sav");
    EXPECT_EQ(p.mPadding1[0], 0xC3);
    EXPECT_EQ(p.mPadding1[1], 0x3C);
    EXPECT_EQ(p.mDifficulty[2], 2);
}

// The made records hold nonzero padding (0xA5, 0xC3, 0x3C), so the bytes only match if the padding
// is kept in PlayerProfile and written back with the named fields.
TEST_F(Profiles, SavedAndLoadedAgainIsByteIdentical)
{
    const std::string file = MakeProfileFile(
        3, "Cy", { MakeProfileRecord("Ann", 1), MakeProfileRecord("Bob", 2), MakeProfileRecord("Cy", 3) });
    // That is 1048 bytes. The sizes are written out here instead of taken from the constants, so a
    // changed constant cannot move both sides of the check.
    ASSERT_EQ(file.size(), 16u + 3 * 344);
    Put("profile.dat", file);
    ASSERT_TRUE(LoadProfiles());
    SaveProfiles();
    EXPECT_EQ(Read("profile.dat"), file);
    // The second round starts from the file that the first save wrote, and saves through
    // SaveAndClearProfiles, which empties the list only after its contents are on disk.
    ASSERT_TRUE(LoadProfiles());
    SaveAndClearProfiles();
    EXPECT_EQ(Read("profile.dat"), file);
    EXPECT_TRUE(gProfiles.empty());
    EXPECT_FALSE(HasCurrentProfile());
    EXPECT_EQ(gProfileHeader.mCount, 3) << "the header is kept";
}

TEST_F(Profiles, ANewProfileHasTheCreationValues)
{
    gOptionFullscreen = 0;
    gOptionCustomCursor = 1;
    gOptionAcceleration = 0;
    ASSERT_TRUE(CreateProfile("Dora"));
    // The options change after the creation. The profile must still show 0, 1, 0, which proves
    // that it took copies at that moment and does not follow the globals.
    gOptionFullscreen = gOptionCustomCursor = gOptionAcceleration = 1;
    ASSERT_TRUE(HasCurrentProfile());
    const PlayerProfile& p = *gCurrentProfile;
    EXPECT_STREQ(p.mName, "Dora");
    EXPECT_EQ(p.mFullscreen, 0);
    EXPECT_EQ(p.mCustomCursor, 1);
    EXPECT_EQ(p.mAcceleration, 0);
    EXPECT_EQ(p.mMusicVolume, 0.5f);
    EXPECT_EQ(p.mSoundVolume, 0.7f);
    for (int m = 0; m < kModeCount; ++m) {
        EXPECT_EQ(p.mPass[m], 0);
        EXPECT_EQ(p.mMaxPass[m], 0);
        // Stages and levels count from 1, while passes count from 0.
        EXPECT_EQ(p.mStage[m], 1);
        EXPECT_EQ(p.mLevel[m], 1);
        EXPECT_EQ(p.mMaxStage[m], 1);
        EXPECT_EQ(p.mMaxLevel[m], 1);
        EXPECT_EQ(p.mScore[m], 0);
        EXPECT_EQ(p.mLives[m], 3);
        EXPECT_EQ(p.mGold[m], 0);
        EXPECT_EQ(p.mHelpFlag[m], 0);
        EXPECT_EQ(p.mModeStarted[m], 0);
        EXPECT_STREQ(p.mSavedGame[m], "");
        EXPECT_EQ(p.mDifficulty[m], 1);
    }
    EXPECT_EQ(gProfileHeader.mCount, 1);
    EXPECT_STREQ(gProfileHeader.mCurrentName, "Dora");
    EXPECT_TRUE(IsModeNotStarted(0));
}

TEST_F(Profiles, NamesAreUniqueAndCompareCaseSensitively)
{
    ASSERT_TRUE(CreateProfile("Bob"));
    // A refused creation returns false and leaves the count at 1, so the header still agrees with
    // the list.
    EXPECT_FALSE(CreateProfile("Bob"));
    EXPECT_EQ(gProfileHeader.mCount, 1);
    EXPECT_TRUE(CreateProfile("bob"));
    EXPECT_EQ(Names(), (std::vector<std::string> { "Bob", "bob" }));
    // Creating a profile also makes it the current one, here in place of "Bob".
    EXPECT_EQ(CurrentName(), "bob");
}

TEST_F(Profiles, ALongNameKeepsItsTerminator)
{
    ASSERT_TRUE(CreateProfile("ABCDEFGHIJKLMNOP"));
    // The 16 characters are cut to 11, which leaves room for the terminating zero.
    EXPECT_STREQ(gCurrentProfile->mName, "ABCDEFGHIJK");
    // The comparison for duplicates uses the cut name. Comparing all 16 characters would find no
    // match and add a second "ABCDEFGHIJK".
    EXPECT_FALSE(CreateProfile("ABCDEFGHIJKLMNOP")) << "the cut name exists";
    EXPECT_STREQ(gProfileHeader.mCurrentName, "ABCDEFGHIJK");
}

// After a deletion the profile before the deleted one becomes current, or the new first one if the
// first was deleted. This does not depend on the earlier selection: deleting "B" while "C" is
// selected makes "A" current. A name that is not in the list changes nothing.
TEST_F(Profiles, DeletingMakesANeighbourCurrent)
{
    struct Case {
        const char* mDelete;
        const char* mSelected;
        std::vector<std::string> mLeft;
        std::string mCurrent;
    };
    const Case cases[] = {
        { "B", "C", { "A", "C" }, "A" },
        { "A", "C", { "B", "C" }, "B" },
        { "C", "A", { "A", "B" }, "B" },
        { "X", "C", { "A", "B", "C" }, "C" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mDelete);
        // Each case builds its own list of three, since the case before it has removed a profile
        // and changed the header's count and name.
        gProfiles.clear();
        gProfileHeader = ProfileFileHeader();
        CreateProfile("A");
        CreateProfile("B");
        CreateProfile("C");
        SelectProfile(c.mSelected);
        DeleteProfile(c.mDelete);
        EXPECT_EQ(Names(), c.mLeft);
        EXPECT_EQ(CurrentName(), c.mCurrent);
        // The name in the header has to follow the iterator, because the header is what selects
        // the profile at the next load.
        EXPECT_EQ(std::string(gProfileHeader.mCurrentName), c.mCurrent);
        EXPECT_EQ(gProfileHeader.mCount, static_cast<int32_t>(c.mLeft.size()));
    }
}

TEST_F(Profiles, DeletingTheOnlyProfileLeavesNoneCurrent)
{
    CreateProfile("Solo");
    DeleteProfile("Solo");
    EXPECT_TRUE(gProfiles.empty());
    EXPECT_FALSE(HasCurrentProfile());
    EXPECT_EQ(gProfileHeader.mCount, 0);
    // Without a current profile a mode counts as not started, so the call needs no check by its
    // caller.
    EXPECT_TRUE(IsModeNotStarted(1));
}

TEST_F(Profiles, SelectingAnUnknownNameOnlyChangesTheHeader)
{
    CreateProfile("A");
    CreateProfile("B");
    SelectProfile("A");
    EXPECT_EQ(CurrentName(), "A");
    SelectProfile("Nobody");
    // The iterator stays on "A" while the header already says "Nobody", so the two can disagree
    // after a failed selection.
    EXPECT_EQ(CurrentName(), "A");
    EXPECT_STREQ(gProfileHeader.mCurrentName, "Nobody");
}

// Resetting a mode clears its score, gold, lives, difficulty and saved game, but keeps the passes,
// stages, levels and the started flag. Every field gets a value unlike its creation value first,
// so that a field reset by mistake is noticed.
TEST_F(Profiles, ResettingOneModeKeepsTheOthersAndTheProgress)
{
    CreateProfile("P");
    PlayerProfile& p = *gCurrentProfile;
    for (int m = 0; m < kModeCount; ++m) {
        p.mScore[m] = 100 + m;
        p.mGold[m] = 200 + m;
        p.mLives[m] = 7;
        p.mDifficulty[m] = 2;
        p.mPass[m] = 3;
        p.mMaxPass[m] = 4;
        p.mStage[m] = 5;
        p.mLevel[m] = 6;
        p.mMaxStage[m] = 5;
        p.mMaxLevel[m] = 9;
        p.mModeStarted[m] = 1;
        std::strcpy(p.mSavedGame[m], "save\\P1111.sav");
    }
    // This has to be a copy: p refers to the live profile, which the reset changes.
    const PlayerProfile before = p;
    ResetProfileMode(gProfiles, gCurrentProfile, 2);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(p.mScore[m], before.mScore[m]);
        EXPECT_EQ(p.mGold[m], before.mGold[m]);
        EXPECT_EQ(p.mLives[m], 7);
        EXPECT_EQ(p.mDifficulty[m], 2);
        EXPECT_STREQ(p.mSavedGame[m], "save\\P1111.sav");
    }
    EXPECT_EQ(p.mScore[2], 0);
    EXPECT_EQ(p.mGold[2], 0);
    EXPECT_EQ(p.mLives[2], 3);
    EXPECT_EQ(p.mDifficulty[2], 1);
    // Each byte is checked, not just the first. A string comparison would pass with a zero in
    // front of the rest of the old file name.
    for (char c : p.mSavedGame[2])
        EXPECT_EQ(c, 0);
    EXPECT_EQ(p.mPass[2], 3);
    EXPECT_EQ(p.mMaxPass[2], 4);
    EXPECT_EQ(p.mStage[2], 5);
    EXPECT_EQ(p.mLevel[2], 6);
    EXPECT_EQ(p.mMaxStage[2], 5);
    EXPECT_EQ(p.mMaxLevel[2], 9);
    EXPECT_EQ(p.mModeStarted[2], 1);
    EXPECT_FALSE(IsModeNotStarted(2));

    ResetProfileMode(gProfiles, gCurrentProfile, 3); // no such mode: nothing
    // An iterator at the end is accepted as well and must not be dereferenced; the score of mode 0
    // below shows that nothing was reset.
    ResetProfileMode(gProfiles, gProfiles.end(), 0);
    EXPECT_EQ(p.mScore[0], 100);
}

TEST_F(Profiles, AHeaderNamingNoProfileMakesTheFirstCurrent)
{
    Put("profile.dat",
        MakeProfileFile(2, "Ghost", { MakeProfileRecord("Ann", 1), MakeProfileRecord("Bob", 2) }));
    ASSERT_TRUE(LoadProfiles());
    EXPECT_EQ(CurrentName(), "Ann");
    // The header in memory is corrected too, so it no longer names "Ghost".
    EXPECT_STREQ(gProfileHeader.mCurrentName, "Ann");
}

// LoadProfiles returns false for a missing file, an empty one and one with a count of zero, so
// false alone does not mean that a file was refused. None of the three may lead to a backup at the
// next save.
TEST_F(Profiles, MissingOrEmptyFilesGiveNoProfiles)
{
    EXPECT_FALSE(LoadProfiles());
    EXPECT_TRUE(gProfiles.empty());
    Put("profile.dat", "");
    EXPECT_FALSE(LoadProfiles());
    Put("profile.dat", MakeProfileFile(0, "", {}));
    EXPECT_FALSE(LoadProfiles());
    EXPECT_TRUE(gProfiles.empty());
    EXPECT_FALSE(HasCurrentProfile());
    SaveProfiles();
    EXPECT_FALSE(Exists("profile.dat.bak")) << "nothing was refused";
}

TEST_F(Profiles, AFileLargerThanAnyOfOursIsNeitherReadNorCopied)
{
    const std::string good = MakeProfileFile(1, "Ann", { MakeProfileRecord("Ann", 1) });
    const struct {
        const char* mName;
        int64_t mSize;
    } cases[] = {
        { "one byte too large", int64_t { kMaxProfileFileSize } + 1 },
        { "beyond 31 bits", int64_t { 2200 } * 1000 * 1000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // A backup left by the previous case could otherwise be taken for the one this case has to
        // make.
        std::remove("profile.dat.bak");
        PutSparse("profile.dat", good, c.mSize);
        // A rename keeps the inode while a copy gets a new one, so comparing the two tells them
        // apart.
        const ino_t original = InodeOf("profile.dat");
        const int64_t readBefore = KolviTest::BytesReadSoFar();
        EXPECT_FALSE(LoadProfiles());
        EXPECT_TRUE(gProfiles.empty());
        // A blank header keeps anything the load left in it out of the new file.
        gProfileHeader = ProfileFileHeader();
        ASSERT_TRUE(CreateProfile("New"));
        SaveProfiles();
        // The file itself, moved aside: not a byte of it was read or copied.
        EXPECT_EQ(InodeOf("profile.dat.bak"), original);
        EXPECT_EQ(std::filesystem::file_size("profile.dat.bak"), static_cast<uintmax_t>(c.mSize));
        // A negative reading means there is no count to compare, so only the other checks apply
        // then. The limit is 1 MiB.
        if (readBefore >= 0) {
            EXPECT_LT(KolviTest::BytesReadSoFar() - readBefore, 1 << 20);
        }
        ASSERT_TRUE(LoadProfiles());
        EXPECT_EQ(Names(), std::vector<std::string> { "New" });
    }
    // A file of the largest size is read.
    PutSparse("profile.dat", good, kMaxProfileFileSize);
    ASSERT_TRUE(LoadProfiles());
    EXPECT_EQ(Names(), std::vector<std::string> { "Ann" });
}

TEST_F(Profiles, ARefusedFileIsKeptAsABackupBeforeTheFirstSave)
{
    struct Case {
        const char* mName;
        std::string mBytes;
    };
    std::string negative = MakeProfileFile(1, "Ann", { MakeProfileRecord("Ann", 1) });
    // The count is the first field of the file; these bits read as -1 in a signed 32-bit integer.
    PatchU32(negative, 0, 0xFFFFFFFF);
    const Case cases[] = {
        { "count 3, two records",
            MakeProfileFile(3, "Ann", { MakeProfileRecord("Ann", 1), MakeProfileRecord("Bob", 2) }) },
        { "negative count", negative },
        { "shorter than the header", std::string("\x01\0\0\0Ann", 7) },
        { "a record cut short", MakeProfileFile(1, "Ann", { MakeProfileRecord("Ann", 1).substr(0, 343) }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Put("profile.dat", c.mBytes);
        std::remove("profile.dat.bak");
        EXPECT_FALSE(LoadProfiles());
        EXPECT_TRUE(gProfiles.empty());
        EXPECT_FALSE(HasCurrentProfile());
        gProfileHeader = ProfileFileHeader();
        ASSERT_TRUE(CreateProfile("New"));
        SaveProfiles();
        EXPECT_EQ(Read("profile.dat.bak"), c.mBytes);
        ASSERT_TRUE(LoadProfiles());
        EXPECT_EQ(Names(), std::vector<std::string> { "New" });

        // Only the refused file is kept: a later save leaves the backup.
        SaveProfiles();
        EXPECT_EQ(Read("profile.dat.bak"), c.mBytes);
    }
}

// A file with more bytes than its count needs is not refused: the counted players are read and can
// be used. The next save would drop the remaining bytes, so the file is moved aside first, even if
// the count is 0 and the load returns false.
TEST_F(Profiles, AFileHoldingMoreThanItsCountIsKeptAsABackupAndItsCountedPlayersRead)
{
    const std::string ann = MakeProfileRecord("Ann", 1);
    const std::string bob = MakeProfileRecord("Bob", 2);
    const std::string cy = MakeProfileRecord("Cy", 3);
    struct Case {
        const char* mName;
        std::string mBytes;
        bool mLoaded;
        std::vector<std::string> mNames; // the players the count names
        bool mKept; // moved aside by the next save
    };
    const Case cases[] = {
        { "count 1 read as 0", MakeProfileFile(0, "Ann", { ann }), false, {}, true },
        { "count 3 read as 1", MakeProfileFile(1, "Ann", { ann, bob, cy }), true, { "Ann" }, true },
        { "a part of a record after the last", MakeProfileFile(2, "Bob", { ann, bob, cy.substr(0, 100) }),
            true, { "Ann", "Bob" }, true },
        { "exactly its records", MakeProfileFile(2, "Bob", { ann, bob }), true, { "Ann", "Bob" }, false },
        { "count 0 and nothing more", MakeProfileFile(0, "", {}), false, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Put("profile.dat", c.mBytes);
        std::remove("profile.dat.bak");
        EXPECT_EQ(LoadProfiles(), c.mLoaded);
        EXPECT_EQ(Names(), c.mNames);
        SaveProfiles();
        // The save writes back just the header and the counted records. For a count of 1 with
        // three records that is 360 of the 1048 bytes, and the backup holds all of them.
        const size_t counted = kProfileFileHeaderSize + kPlayerProfileSize * c.mNames.size();
        EXPECT_EQ(Read("profile.dat"), c.mBytes.substr(0, counted));
        if (c.mKept) {
            EXPECT_EQ(Read("profile.dat.bak"), c.mBytes);
            // Only the file as it was is kept: a later save leaves the backup.
            SaveProfiles();
            EXPECT_EQ(Read("profile.dat.bak"), c.mBytes);
        } else {
            EXPECT_FALSE(Exists("profile.dat.bak"));
        }
    }
}

TEST_F(Profiles, ARefusedFileThatCannotBeMovedAsideIsNotOverwritten)
{
    const std::string refused
        = MakeProfileFile(3, "Ann", { MakeProfileRecord("Ann", 1), MakeProfileRecord("Bob", 2) });
    Put("profile.dat", refused);
    ScopedFakePlatform platform;
    FakeFiles& files = platform->GetFakeFiles();
    EXPECT_FALSE(LoadProfiles());
    ASSERT_TRUE(CreateProfile("New"));

    // The failure applies to a single rename, so the save further down can succeed.
    files.FailAt(FakeFiles::FILES_RENAME);
    SaveProfiles();
    EXPECT_EQ(files.Calls(FakeFiles::FILES_RENAME), 1);
    // If the old file cannot be moved, the save gives up instead of writing over the only copy of
    // the refused data. The new profile stays in memory for a later try.
    EXPECT_EQ(Read("profile.dat"), refused);
    EXPECT_FALSE(Exists("profile.dat.bak"));

    // The next save tries again, and keeps the file this time.
    SaveProfiles();
    EXPECT_EQ(files.GetCalls().back(), "Rename profile.dat profile.dat.bak");
    EXPECT_EQ(Read("profile.dat.bak"), refused);
    ASSERT_TRUE(LoadProfiles());
    EXPECT_EQ(Names(), std::vector<std::string> { "New" });
}

// Both ends of the range are valid, so 0 and 1 are kept, while the nearest float above 1 is
// replaced. The cases are stored as bits because a NaN never equals itself, and so that the
// written bytes can be compared exactly.
TEST_F(Profiles, AVolumeOutsideZeroToOneReadsAsTheDefault)
{
    struct Case {
        const char* mName;
        uint32_t mBits; // the stored float
        bool mKept; // read as stored, else as the default
    };
    const Case cases[] = {
        { "quiet NaN", 0x7FC00000, false },
        { "NaN with sign and payload", 0xFFC00123, false },
        { "signalling NaN", 0x7F800001, false },
        { "+infinity", 0x7F800000, false },
        { "-infinity", 0xFF800000, false },
        { "largest float", 0x7F7FFFFF, false },
        { "1e10", std::bit_cast<uint32_t>(1e10f), false },
        { "-7", std::bit_cast<uint32_t>(-7.0f), false },
        { "-0.001", std::bit_cast<uint32_t>(-0.001f), false },
        { "just above 1", std::bit_cast<uint32_t>(std::nextafter(1.0f, 2.0f)), false },
        { "0", 0x00000000, true },
        { "smallest above 0", 0x00000001, true },
        { "1", std::bit_cast<uint32_t>(1.0f), true },
        { "just below 1", std::bit_cast<uint32_t>(std::nextafter(1.0f, 0.0f)), true },
        { "0.25", std::bit_cast<uint32_t>(0.25f), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Bob's volumes are the case; Ann's stay as they were.
        std::string file = MakeProfileFile(2, "Bob", { MakeProfileRecord("Ann", 1), MakeProfileRecord("Bob", 2) });
        const size_t bob = 16 + 344;
        // Bob's record starts at byte 360, after the header and Ann's record, which puts his music
        // volume at 376 and his sound volume at 380.
        PatchU32(file, bob + 16, c.mBits);
        PatchU32(file, bob + 20, c.mBits);
        Put("profile.dat", file);
        ASSERT_TRUE(LoadProfiles());
        ASSERT_EQ(CurrentName(), "Bob");
        const uint32_t music = c.mKept ? c.mBits : std::bit_cast<uint32_t>(0.5f);
        // The two volumes have different defaults, so swapping them would be noticed.
        const uint32_t sound = c.mKept ? c.mBits : std::bit_cast<uint32_t>(0.7f);
        EXPECT_EQ(std::bit_cast<uint32_t>(gCurrentProfile->mMusicVolume), music);
        EXPECT_EQ(std::bit_cast<uint32_t>(gCurrentProfile->mSoundVolume), sound);
        EXPECT_EQ(gProfiles.front().mMusicVolume, 0.25f);
        EXPECT_EQ(gProfiles.front().mSoundVolume, 0.7f);

        // The next save writes what was read; every other byte is kept.
        std::string want = file;
        // A replaced volume reaches the file as the default. For a NaN the stored bits are gone
        // after this save, while a valid volume is written back unchanged.
        PatchU32(want, bob + 16, music);
        PatchU32(want, bob + 20, sound);
        SaveAndClearProfiles();
        EXPECT_EQ(Read("profile.dat"), want);
    }
}
