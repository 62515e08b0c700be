/*
 * Checks how a saved game is named, laid out, checksummed and written to disk. The profile's name,
 * pass, stage, level and mode make the entry, which is turned into a path; the file there is
 * "VORN" followed by the payload. Layout tests set up chains, grid or globals, build the payload
 * in memory and read words back at fixed offsets or at offsets derived from the header. File tests
 * make folder creation or a write step fail and check that the disk and the profile entry stay as
 * they were. Profile, play globals, data folder and file operations are shared state, so tests set
 * them before use.
 */
#include "SavedGameTestSupport.h"
#include "support/TempDir.h"

#include "game/foundation/ByteStream.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/GameGlobals.h"
#include "game/play/SavedGameCheck.h"
#include "game/play/SavedGameName.h"
#include "game/play/SavedGameRecords.h"
#include "platform/AtomicFile.h"
#include "platform/UserFilePaths.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FaultyFileOps.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <set>
#include <sys/stat.h>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Only the array elements of the given mode are set, so mode must be a valid index. A name longer
// than the field is cut one byte short of its size, which keeps the copy in bounds.
PlayerProfile ProfileNamed(const char* name, int32_t pass, int32_t stage, int32_t level, int mode)
{
    PlayerProfile profile;
    std::memcpy(profile.mName, name, strnlen(name, sizeof(profile.mName) - 1));
    profile.mPass[mode] = pass;
    profile.mStage[mode] = stage;
    profile.mLevel[mode] = level;
    return profile;
}

// A piece whose every field holds a value of its own.
Piece DistinctPiece()
{
    // The floats are halves, which binary floating point holds exactly, so they can be compared
    // bit for bit. The flags cannot all differ, so they alternate from mHasFront to mPulseDown,
    // and swapping two neighbours in the record would show.
    Piece p;
    p.mX = 1.5f;
    p.mY = 2.5f;
    p.mTrackPos = 3.5f;
    p.mSpeed = 4.5f;
    p.mColor = 5;
    p.mTrack = 6;
    p.mWidth = 7.5f;
    p.mHeight = 8.5f;
    p.mAngle = 9.5f;
    p.mVelX = 10.5f;
    p.mVelY = 11.5f;
    p.mBounceVelX = 12.5f;
    p.mAlpha = 13;
    p.mFrame = 14;
    p.mMood = 15;
    p.mFlyFrame = 16;
    p.mMoodFrame = 17;
    p.mIdleTicks = 18;
    p.mBackTicks = 19;
    p.mShiftTotal = 20.5f;
    p.mShiftLeft = 21.5f;
    p.mTargetWidth = 22.5f;
    p.mTargetHeight = 23.5f;
    p.mResizeStep = 24.5f;
    p.mBonusLife = 25;
    p.mKindFrameDelay = 26;
    p.mKindFrame = 27;
    p.mStretch = 28;
    p.mKind = 29;
    p.mState = 30;
    p.mDirection = -31;
    p.mResetting = true;
    p.mShiftDir = -33;
    p.mResizeDir = 34;
    p.mHasFront = true;
    p.mHasBack = false;
    p.mPushed = true;
    p.mMatchedBack = false;
    p.mArmed = true;
    p.mBounced = false;
    p.mPulseDown = true;
    p.mPulse = 131;
    p.mTint = Color(132, 133, 134, 135);
    return p;
}

// Saved floats are read back as integer words, so they are compared by bit pattern and not by
// value.
uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }

// An arcade game of the profile "abc" on stage 2, level 3: its save is
// "save\\abc0231.sav".
void StartAbcOnStageTwoLevelThree(PlaySession& session)
{
    SessionProfile where;
    where.mStage = 2;
    where.mLevel = 3;
    StartFixture(session, MODE_ARCADE, 7, where, "abc");
}

} // namespace

TEST(SavedGameName, ProfilePassStageLevelAndMode)
{
    // The digits after the name are pass, stage, level and mode: 0, 2, 3 and 1 for arcade. They
    // are not padded, so level 10 simply makes the entry one character longer. A mode of 3 has no
    // entry and gives an empty string.
    EXPECT_EQ(SavedGameName(ProfileNamed("abc", 0, 2, 3, MODE_ARCADE), MODE_ARCADE), "save\\abc0231.sav");
    EXPECT_EQ(SavedGameName(ProfileNamed("abc", 0, 2, 10, MODE_ARCADE), MODE_ARCADE), "save\\abc02101.sav");
    EXPECT_EQ(SavedGameName(ProfileNamed("Zoe", 4, 5, 1, MODE_ACTION), MODE_ACTION), "save\\Zoe4512.sav");
    EXPECT_EQ(SavedGameName(ProfileNamed("abc", 0, 2, 3, MODE_ARCADE), 3), "");
}

TEST(SavedGameName, EveryUnsafeByteIsEscapedAndThePathStaysInTheFolder)
{
    struct Case {
        const char* mName;
        const char* mEntry;
    };
    const Case cases[] = {
        { "../x", "save\\%2E%2E%2Fx0231.sav" },
        { "a/b", "save\\a%2Fb0231.sav" },
        { "%", "save\\%250231.sav" },
        { "a\\b:c", "save\\a%5Cb%3Ac0231.sav" },
        { "\x01\x1f\x7f", "save\\%01%1F%7F0231.sav" },
        { "Ann Lee", "save\\Ann Lee0231.sav" },
    };
    // Paths are gathered in a set, so two names that ended up on the same file would make it
    // smaller than the number of cases.
    std::set<std::string> files;
    for (const Case& c : cases) {
        const std::string entry = SavedGameName(ProfileNamed(c.mName, 0, 2, 3, MODE_ARCADE), MODE_ARCADE);
        EXPECT_EQ(entry, c.mEntry) << c.mName;
        const std::string path = SavedGamePath(entry);
        // The entry keeps a backslash after "save" while the path has a slash; substr(5) drops the
        // five characters "save\" so that the rest can be compared unchanged.
        EXPECT_EQ(path, "save/" + entry.substr(5)) << c.mName;
        files.insert(path);
    }
    EXPECT_EQ(files.size(), std::size(cases));
    // Names that escape alike still differ once "%" itself is escaped.
    for (const char* name : { "a%2Fb", "a%2Eb", "a.b", "a/b" })
        files.insert(SavedGamePath(SavedGameName(ProfileNamed(name, 0, 2, 3, MODE_ARCADE), MODE_ARCADE)));
    // Only three of the four names add a path. "a/b" gives a%2Fb, already there from the cases,
    // while "a%2Fb" becomes a%252Fb, "a%2Eb" becomes a%252Eb and "a.b" becomes a%2Eb.
    EXPECT_EQ(files.size(), std::size(cases) + 3);
}

TEST(SavedGameName, EntriesThatWouldLeaveTheFolderHaveNoPath)
{
    // A path needs the exact prefix "save\" and a plain file name after it. The list covers an
    // empty name, a parent folder, a further separator of either kind, a slash in the prefix, no
    // prefix, a colon and a control byte.
    for (const char* entry : { "", "save\\", "save\\..", "save\\..\\x.sav", "save\\a/b.sav", "save/abc0231.sav",
             "abc0231.sav", "save\\a:b.sav", "save\\x\x01.sav" })
        EXPECT_EQ(SavedGamePath(entry), "") << entry;
    EXPECT_EQ(SavedGamePath("save\\abc0231.sav"), "save/abc0231.sav");
}

// The saved games lie in the data folder's "save"; none is written into a
// data folder that may not be written.
TEST(SavedGameName, TheFolderIsTheDataFolders)
{
    SetUserFileFolder(USER_FOLDER_DATA, "players", true);
    EXPECT_EQ(SavedGamePath("save\\abc0231.sav"), "players/save/abc0231.sav");
    // The last argument says whether the folder may be written. Looking up a path ignores it, so
    // existing saves can still be found, while asking for a path to write gives an empty string.
    SetUserFileFolder(USER_FOLDER_DATA, "players", false);
    EXPECT_EQ(SavedGamePath("save\\abc0231.sav"), "players/save/abc0231.sav");
    EXPECT_EQ(SavedGameToWrite("save\\abc0231.sav"), "");
    // The folder setting is global, so it is put back for the tests that follow.
    SetUserFileFolder(USER_FOLDER_DATA, "", true);
}

TEST(SavedGameName, AnEntryTooLongForTheProfileIsRefused)
{
    PlayerProfile profile = ProfileNamed("%%%%%%%%%%%", 0, 2, 3, MODE_ARCADE);
    // Each of the 11 percent signs becomes three characters, giving 33; the prefix takes 5, the
    // four digits 4 and ".sav" another 4, 46 in all.
    EXPECT_EQ(SavedGameName(profile, MODE_ARCADE).size(), 5u + 33u + 4u + 4u);
    profile.mPass[MODE_ARCADE] = -2000000000;
    profile.mStage[MODE_ARCADE] = -2000000000;
    // Pass and stage now take 11 characters each, so the entry would need 5 + 33 + 24 + 4 = 66. It
    // is refused as a whole and not cut short, since a cut entry would name another file.
    EXPECT_EQ(SavedGameName(profile, MODE_ARCADE), "");
}

TEST(SavedGameWrite, SavingStoresTheNameAndWritesTheFileInANewFolder)
{
    PlaySession session;
    StartAbcOnStageTwoLevelThree(session);
    // The folder must not exist yet, or the checks below would not show that saving creates it.
    ASSERT_FALSE(std::filesystem::exists("save"));
    session.Game()->SaveGame();
    EXPECT_STREQ(gCurrentProfile->mSavedGame[MODE_ARCADE], "save\\abc0231.sav");
    EXPECT_EQ(gCurrentProfile->mSavedGame[MODE_ADVENTURE][0], '\0');
    struct stat info { };
    ASSERT_EQ(stat("save", &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Masking with 07777 leaves the permission bits without the file type; only the owner has
    // access.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    const std::string bytes = ReadFileBytes("save/abc0231.sav");
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), "VORN");
    // The payload is built a second time here. That it matches the file also shows that building
    // it depends only on game state, which has not changed since the save.
    EXPECT_EQ(bytes.substr(4), session.Game()->SavePayload());
    EXPECT_TRUE(CheckSaveFile("save/abc0231.sav"));
}

TEST(SavedGameWrite, WithoutItsFolderNoFileIsWrittenNorNamed)
{
    PlaySession session;
    StartAbcOnStageTwoLevelThree(session);
    // The fake platform is installed after the session has started, so the recorded calls are
    // those of SaveGame alone.
    ScopedFakePlatform platform;
    FakeFiles& files = platform->GetFakeFiles();
    files.FailAt(FakeFiles::FILES_CREATE_FOLDER);
    session.Game()->SaveGame();
    // Creating the folder is the one recorded call: after it fails, the save stops before it
    // touches a file or the profile entry.
    EXPECT_EQ(files.GetCalls(), std::vector<std::string> { "CreateFolder save 700" });
    EXPECT_FALSE(std::filesystem::exists("save"));
    EXPECT_EQ(gCurrentProfile->mSavedGame[MODE_ARCADE][0], '\0');

    // The failure applies to one call only, so the same save now goes through without any reset.
    session.Game()->SaveGame();
    EXPECT_STREQ(gCurrentProfile->mSavedGame[MODE_ARCADE], "save\\abc0231.sav");
    EXPECT_TRUE(CheckSaveFile("save/abc0231.sav"));
}

TEST(SavedGameWrite, HeaderWordsGiveTheBlockSizes)
{
    PlaySession session;
    StartFixture(session, MODE_ADVENTURE, 3);
    CGame& game = *session.Game();
    EmptyChains(game);
    FillChain(game, 0, 10);
    FillChain(game, 1, 12);
    // The nearest chain is a pointer in memory but is saved as slot number plus one, so slot 1 is
    // expected as 2 at the end of the field block's fixed part.
    gNearestChain = &game.mChains[1];
    const std::string payload = game.SavePayload();
    EXPECT_EQ(WordAt(payload, HeaderWordAt(0)), 274);
    EXPECT_EQ(WordAt(payload, HeaderWordAt(1)), 0);
    EXPECT_EQ(WordAt(payload, HeaderWordAt(2)), 69 + 168 * static_cast<int32_t>(game.mGun.mPieces.size()));
    // The gun block is 69 bytes plus a 168-byte image for each piece in the gun.
    EXPECT_EQ(WordAt(payload, HeaderWordAt(4)), 1504);
    // A chain record is 24 bytes plus 148 for each piece: 24 + 10 * 148 = 1504 and 24 + 12 * 148 =
    // 1800. The 18 empty slots still write their 24 bytes.
    EXPECT_EQ(WordAt(payload, HeaderWordAt(5)), 1800);
    for (int word = 6; word <= 23; ++word)
        EXPECT_EQ(WordAt(payload, HeaderWordAt(word)), 24) << word;
    EXPECT_EQ(WordAt(payload, HeaderWordAt(24)), 84);
    const int32_t variable = 1504 + 1800 + 18 * 24 + 80 + 84 + WordAt(payload, HeaderWordAt(25))
        + WordAt(payload, HeaderWordAt(26)) + WordAt(payload, HeaderWordAt(29)) + WordAt(payload, HeaderWordAt(30));
    // Word 3 is the size of the whole field block, the 353 fixed bytes and everything of variable
    // size after them. A record added to the block must be counted here too.
    EXPECT_EQ(WordAt(payload, HeaderWordAt(3)), 353 + variable);
    EXPECT_EQ(WordAt(payload, HeaderWordAt(27)), 0);
    EXPECT_EQ(WordAt(payload, HeaderWordAt(31)), 0);

    // The 20 chain records follow the fixed part: their ids, in slot order.
    size_t at = FieldBlockAt(payload) + 353;
    for (int slot = 0; slot < 20; ++slot) {
        EXPECT_EQ(WordAt(payload, at + 12), slot + 1);
        // Each step uses the size from the header, so a wrong size would put the next id check in
        // the middle of some record.
        at += static_cast<size_t>(WordAt(payload, HeaderWordAt(4 + slot)));
    }
    // Pieces run from the tail along the front links.
    const size_t second = FieldBlockAt(payload) + 353 + 1504 + 24;
    EXPECT_EQ(WordAt(payload, second + 8), static_cast<int32_t>(FloatBits(0.0f)));
    EXPECT_EQ(WordAt(payload, second + 148 + 8), static_cast<int32_t>(FloatBits(9.0f)));
    // Bytes 124 and 125 of a piece are its front and back flags; the tail has a neighbour in front
    // and none behind.
    EXPECT_EQ(payload[second + 124], 1);
    EXPECT_EQ(payload[second + 125], 0);
    EXPECT_EQ(WordAt(payload, FieldBlockAt(payload) + 349), 2);
    // The blocks are padded to a multiple of 4 and followed by a 4-byte check word. Adding 3
    // before the division rounds up: 1021 bytes would become 1024, then 1028.
    EXPECT_EQ(payload.size(), (128u + 274u + static_cast<size_t>(WordAt(payload, 8) + WordAt(payload, 12)) + 3) / 4 * 4 + 4);
}

TEST(SavedGameWrite, ArcadeGridRecordsAndTheirWords)
{
    PlaySession session;
    StartFixture(session, MODE_ARCADE, 3);
    CGame& game = *session.Game();
    // Eight rows of 19 cells make 152 records of 148 bytes. Nothing else changes between the two
    // payloads, so the difference in field size is the grid alone.
    game.mGrid.assign(8, GridRow(19));
    std::string payload = game.SavePayload();
    EXPECT_EQ(WordAt(payload, HeaderWordAt(27)), 8);
    EXPECT_EQ(WordAt(payload, HeaderWordAt(28)), 19);
    const int32_t field = WordAt(payload, HeaderWordAt(3));
    game.mGrid.clear();
    payload = game.SavePayload();
    EXPECT_EQ(WordAt(payload, HeaderWordAt(27)), 0);
    EXPECT_EQ(WordAt(payload, HeaderWordAt(28)), 0);
    EXPECT_EQ(field - WordAt(payload, HeaderWordAt(3)), 152 * 148);
    for (int word = 4; word <= 23; ++word)
        EXPECT_EQ(WordAt(payload, HeaderWordAt(word)), 0) << "no chain slots in arcade";
}

TEST(SavedGameWrite, APieceRecordHoldsEachFieldAtItsOffset)
{
    std::string record;
    ByteWriter out(record);
    WriteSavedPiece(out, DistinctPiece());
    ASSERT_EQ(record.size(), 148u);
    const float floats[][2] = { { 0, 1.5f }, { 4, 2.5f }, { 8, 3.5f }, { 12, 4.5f }, { 24, 7.5f }, { 28, 8.5f },
        { 32, 9.5f }, { 36, 10.5f }, { 40, 11.5f }, { 44, 12.5f }, { 76, 20.5f }, { 80, 21.5f }, { 84, 22.5f },
        { 88, 23.5f }, { 92, 24.5f } };
    // Offsets are kept as floats in this table to share an array with the values; they are small
    // whole numbers, so converting them back is exact.
    for (const auto& [at, value] : floats)
        EXPECT_EQ(static_cast<uint32_t>(WordAt(record, static_cast<size_t>(at))), FloatBits(value)) << at;
    const int32_t ints[][2] = { { 16, 5 }, { 20, 6 }, { 48, 13 }, { 52, 14 }, { 56, 15 }, { 60, 16 }, { 64, 17 },
        { 68, 18 }, { 72, 19 }, { 96, 25 }, { 100, 26 }, { 104, 27 }, { 108, 28 }, { 112, 29 }, { 116, 30 },
        { 132, 132 }, { 136, 133 }, { 140, 134 }, { 144, 135 } };
    for (const auto& [at, value] : ints)
        EXPECT_EQ(WordAt(record, static_cast<size_t>(at)), value) << at;
    // Directions are stored as single bytes in two's complement, so -31 reads as 256 - 31 = 225
    // and -33 as 223.
    const uint8_t bytes[] = { 225, 1, 223, 34, 1, 0, 1, 0, 1, 0, 1, 131 };
    for (size_t i = 0; i < std::size(bytes); ++i)
        EXPECT_EQ(static_cast<uint8_t>(record[120 + i]), bytes[i]) << 120 + i;

    std::string image;
    ByteWriter imageOut(image);
    WritePieceImage(imageOut, DistinctPiece());
    ASSERT_EQ(image.size(), 168u);
    // The image is the record with two runs of zeros put in: 4 bytes before the track number at
    // offset 20 and 16 bytes after it, so 148 + 20 = 168.
    EXPECT_EQ(image, record.substr(0, 20) + std::string(4, '\0') + record.substr(20, 4) + std::string(16, '\0')
            + record.substr(24));

    // Read back, the piece has the same record and no track or links.
    Piece back;
    ByteReader in(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    ReadPieceImage(in, back);
    std::string again;
    ByteWriter againOut(again);
    // Reading drops the links, so the front flag is set again by hand to match the original
    // record. The back flag was false from the start.
    back.mHasFront = true;
    WriteSavedPiece(againOut, back);
    EXPECT_EQ(again, record);
    EXPECT_EQ(back.mTrackData, nullptr);
}

TEST(SavedGameWrite, GlobalsAndFieldWordsStandAtTheirFileOffsets)
{
    PlaySession session;
    StartFixture(session, MODE_ADVENTURE, 3);
    CGame& game = *session.Game();
    // Four different bytes make a wrong byte order visible.
    gPlayLeft = 0x01020304;
    const int32_t stats[8] = { 11, 12, 13, 14, 15, 16, 17, 18 };
    int32_t* globals[8] = { &gTotalScore, &gStatShots, &gStatCoins, &gStatGems, &gStatBestCombo, &gStatChainRecord,
        &gStatLostShots, &gStatLongestRun };
    for (int i = 0; i < 8; ++i)
        *globals[i] = stats[i];
    gDecorState = 1;
    gPendingColorBombX = 0x0A0B0C0D;
    gGreyScreenFading = true;
    game.mLost = true;
    gNearestChain = &game.mChains[4];
    // Offsets below count from the start of the file, so they are 4 higher than payload offsets.
    const std::string file = "VORN" + game.SavePayload();
    EXPECT_EQ(WordAt(file, 300), 0x01020304);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(WordAt(file, 316 + 4 * static_cast<size_t>(i)), stats[i]);
    EXPECT_EQ(file[392], 1);
    // This word follows a single byte and starts at an odd offset: fields are packed without
    // alignment, so they must be read bytewise, as WordAt does.
    EXPECT_EQ(WordAt(file, 393), 0x0A0B0C0D);
    EXPECT_EQ(file[405], 1);
    // FieldBlockAt expects a payload that starts at the header, so the magic is cut off for the
    // lookup and its 4 bytes are added back.
    const size_t field = 4 + FieldBlockAt(file.substr(4));
    EXPECT_EQ(file[field + 344], 1);
    EXPECT_EQ(WordAt(file, field + 349), 5);
    EXPECT_EQ(WordAt(file, field + 16), MODE_ADVENTURE);
}

TEST(SavedGameWrite, PaddingAndTheCheckWord)
{
    // 1021 is not a multiple of 4, so three zero bytes bring it to 1024 before the check word is
    // added.
    std::string payload(1021, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 7 + 1);
    AppendCheckWord(payload);
    ASSERT_EQ(payload.size(), 1028u);
    EXPECT_EQ(payload.substr(1021, 3), std::string(3, '\0'));
    EXPECT_EQ(XorChecksum(reinterpret_cast<const uint8_t*>(payload.data()), 1024),
        WordAt(payload, 1024));
    // XORing the check word into the sum it was taken from cancels it, so a whole payload always
    // sums to 0. Checking a save needs no separate comparison with the stored word.
    EXPECT_EQ(XorChecksum(reinterpret_cast<const uint8_t*>(payload.data()), 1028), 0);
}

TEST(SavedGameWrite, AnyFlippedBitFailsTheCheck)
{
    PlaySession session;
    StartFixture(session, MODE_ACTION, 3);
    const std::string payload = session.Game()->SavePayload();
    const auto* data = reinterpret_cast<const uint8_t*>(payload.data());
    ASSERT_EQ(XorChecksum(data, static_cast<uint32_t>(payload.size())), 0);
    std::string flipped = payload;
    // One flipped bit changes exactly one bit of the XOR, so the sum cannot stay 0. The byte is
    // restored after each round to keep every trial to a single flip.
    for (size_t bit = 0; bit < payload.size() * 8; ++bit) {
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        ASSERT_NE(XorChecksum(reinterpret_cast<const uint8_t*>(flipped.data()), static_cast<uint32_t>(flipped.size())), 0)
            << bit;
        flipped[bit / 8] = payload[bit / 8];
    }
    TempDir folder;
    EXPECT_TRUE(CheckSaveFile(folder.Write("good.sav", "VORN" + payload).c_str()));
    // The file check is tried only at the start, middle and end, since each trial writes a file.
    for (size_t at : { size_t { 0 }, payload.size() / 2, payload.size() - 1 }) {
        flipped = payload;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        EXPECT_FALSE(CheckSaveFile(folder.Write("bad.sav", "VORN" + flipped).c_str())) << at;
    }
    EXPECT_FALSE(CheckSaveFile(folder.Write("nomagic.sav", "NROV" + payload).c_str()));
    EXPECT_FALSE(CheckSaveFile(folder.File("missing.sav").c_str()));
    EXPECT_TRUE(CheckSaveFile(folder.Write("magic.sav", "VORN").c_str())) << "an empty payload XORs to 0";
}

TEST(SavedGameWrite, AFailedWriteKeepsThePreviousSaveAndTheProfileEntry)
{
    PlaySession session;
    StartFixture(session, MODE_ADVENTURE, 3, SessionProfile(), "abc");
    CGame& game = *session.Game();
    game.SaveGame();
    const std::string entry = gCurrentProfile->mSavedGame[MODE_ADVENTURE];
    const std::string path = SavedGamePath(entry);
    const std::string before = ReadFileBytes(path);
    ASSERT_FALSE(before.empty());
    // The next save has other bytes and names another file.
    gTotalScore += 1000;
    gCurrentProfile->mLevel[MODE_ADVENTURE] = 2;
    // The level is changed only to work out the other file's name, then put back so that the first
    // save in each round goes to the existing file.
    const std::string other = SavedGamePath(SavedGameName(*gCurrentProfile, MODE_ADVENTURE));
    gCurrentProfile->mLevel[MODE_ADVENTURE] = 1;
    const std::pair<FaultyFileOps::Step, int> cases[] = { { FaultyFileOps::STEP_CREATE, 1 },
        { FaultyFileOps::STEP_WRITE, 1 }, { FaultyFileOps::STEP_WRITE, 2 }, { FaultyFileOps::STEP_SYNC, 1 },
        { FaultyFileOps::STEP_RENAME, 1 } };
    for (const auto& [step, call] : cases) {
        SCOPED_TRACE(testing::Message() << "step " << step << " call " << call);
        // A new object for each case starts the call counts at zero, so the count below belongs to
        // this save.
        FaultyFileOps ops;
        SetAtomicFileOps(&ops);
        ops.FailAt(step, call);
        game.SaveGame();
        EXPECT_EQ(ops.Calls(step), call) << "the failure was reached";
        // The installed pointer refers to a local object, so it must be cleared before the round
        // ends.
        SetAtomicFileOps(nullptr);
        // The old bytes survive a failure at any listed step, including the rename, because new
        // content goes to a temporary file first.
        EXPECT_EQ(ReadFileBytes(path), before);
        size_t files = 0;
        for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator("save"))
            ++files;
        EXPECT_EQ(files, 1u) << "no temporary is left";
        EXPECT_EQ(gCurrentProfile->mSavedGame[MODE_ADVENTURE], entry);
        // A failed first save of another level leaves the entry alone too.
        gCurrentProfile->mLevel[MODE_ADVENTURE] = 2;
        ops.FailAt(step, call);
        SetAtomicFileOps(&ops);
        game.SaveGame();
        SetAtomicFileOps(nullptr);
        gCurrentProfile->mLevel[MODE_ADVENTURE] = 1;
        EXPECT_EQ(gCurrentProfile->mSavedGame[MODE_ADVENTURE], entry);
        EXPECT_FALSE(std::filesystem::exists(other));
    }
    game.SaveGame();
    // The raised score makes this save differ, which shows that the unchanged bytes above came
    // from the failures and not from equal content.
    EXPECT_NE(ReadFileBytes(path), before);
}

TEST(SavedGameWrite, AChainRecordAnnouncesThePiecesItsWalkWrites)
{
    PlaySession session;
    StartFixture(session, MODE_ADVENTURE, 3);
    CGame& game = *session.Game();
    EmptyChains(game);
    FillChain(game, 0, 5);
    // Cutting the front link of the third piece ends the walk there: the list still holds five
    // pieces, but only three are written, 24 + 3 * 148 = 468 bytes.
    std::next(game.mChains[0].mPieceList.begin(), 2)->mHasFront = false;
    EXPECT_EQ(game.mChains[0].SavedSize(), 24 + 3 * 148);
    const std::string payload = game.SavePayload();
    EXPECT_EQ(WordAt(payload, HeaderWordAt(4)), 24 + 3 * 148);
    EXPECT_EQ(XorChecksum(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<uint32_t>(payload.size())), 0);
    // Had the size counted all five pieces, 764 bytes, a reader would look for the next record 296
    // bytes too far on.
    const size_t next = FieldBlockAt(payload) + 353 + 24 + 3 * 148;
    EXPECT_EQ(WordAt(payload, next + 12), 2) << "the next record begins where the header says";
}
