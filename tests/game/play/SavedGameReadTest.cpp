/*
 * Saves games to a byte payload, reads them back into newly started sessions and compares the two
 * states, then checks that damaged payloads are refused. A session is started on a level, run for
 * a number of updates and asked for its payload; a second session takes it either directly through
 * ReadSavePayload or through a file named by the profile and a level start. The state is compared
 * as a text dump, a digest or single fields. Much of it lives in globals shared by the sessions,
 * so a recording session is closed in its own block before the next one starts.
 */
#include "SavedGameTestSupport.h"
#include "support/TempDir.h"

#include "game/foundation/ByteStream.h"
#include "game/foundation/GameGlobals.h"
#include "game/play/GameFlyerSet.h"
#include "game/play/SavedGameCheck.h"
#include "game/play/SavedGameName.h"
#include "game/play/SavedGameRecords.h"
#include "game/play/testing/PlayScript.h"
#include "game/play/testing/Scenario.h"
#include "game/play/testing/StateDigest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Reads the file in binary, so the parser gets its bytes unchanged on each platform. A failed
// parse is reported through EXPECT, because ASSERT cannot be used in a function that returns a
// value; the caller then still gets a scenario and goes on with it.
Scenario Golden(const char* name)
{
    std::ifstream in(std::string(KOLVI_TEST_SOURCE_DIR) + "/tests/game/play/goldens/" + name + ".scenario",
        std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(ParseScenario(text.str(), scenario, error)) << error;
    return scenario;
}

// The state dump without what a saved game does not hold (the screen's
// slide and poles, pop-ups, banner, carried copies, the level's tracks and
// drawing points, particles, the generator and the call log).
std::string SavedFields(const std::string& dump)
{
    // A dumped field that the save does not hold has to be listed here, or the round trip reports
    // it as soon as its value differs in the fresh session. A name listed here is no longer
    // compared at all, so a field that becomes part of the save must be taken out.
    static const std::set<std::string> kUnsaved = { "tick", "mSlideX", "mSlideMode", "mStopAtZero", "mStopAtFar",
        "mPoleLeft", "mPoleRight", "mLeafSwing", "mFrontSwing", "mBackSwing", "mMenuButton", "mRunOutRunner",
        "mRunOutTarget", "trail x", "trail y", "trail position", "trail speed", "mRunOutTracksLeft", "mGridMarks",
        "mGridHits", "mBanner", "mLevelColors", "mBonusKinds", "mFullBarTimer", "mRemoveNodes", "mRemoveChains",
        "mSpotArrowFrame", "mPauseText", "mTrackPoints", "mPopups", "mCarriedPieces", "mScoreText",
        "mWinSoundPlayed", "gCurrentGame", "gGameMouseX", "gGameMouseY", "gAimDir x", "gAimDir y",
        "gShowCoinEvents", "gBonusOverlayOffset", "gTrackPointAngles", "gMarkedStretches", "gLastRandomIndex",
        "gColorHistory", "gColorHistoryPos", "gLevelData", "gContinueSavedGame", "gDrunkDrift x", "gDrunkDrift y",
        "gDrunkDrift backwards", "gGreyScreen", "emitters", "gParticleEffect", "profile", "next random", "log",
        "call", "mFrozen", // a game comes back unfrozen
        "mChains" }; // compared in walk order (ChainsInWalkOrder)
    std::istringstream in(dump);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        // The path is the text before the equals sign, and the top name is the path up to its
        // first dot or bracket. A line starting "mGun.mPieces[0].mX = 3" is thus looked up as
        // mGun. If neither character is found, both searches give npos and the whole path is the
        // name, which is how entries with a space such as "trail x" match.
        const std::string path = line.substr(0, line.find(" = "));
        const std::string top = path.substr(0, std::min(path.find('.'), path.find('[')));
        if (kUnsaved.count(top) == 0)
            kept += line + '\n';
    }
    return kept;
}

// The chains as the file holds them: each segment's header and its pieces
// from the tail along the front links, after a check that every link has its
// mirror and the walk covers the list.
std::string ChainsInWalkOrder(const CGame& game)
{
    std::string out;
    for (const Chain& chain : game.mChains) {
        // Neighbours are written by id, with 0 for none, because their addresses differ between
        // two sessions.
        out += std::to_string(chain.mTrack) + " " + std::to_string(chain.mActive) + " "
            + std::to_string(chain.mReinforcementPending) + " " + std::to_string(chain.mStarted) + " "
            + std::to_string(chain.mArrivalSounded) + " " + std::to_string(chain.mReactions) + " "
            + std::to_string(chain.mId) + " " + std::to_string(chain.mPrev != nullptr ? chain.mPrev->mId : 0) + " "
            + std::to_string(chain.mNext != nullptr ? chain.mNext->mId : 0) + ":";
        if (chain.mPieceList.empty())
            continue;
        size_t walked = 0;
        // Starts at the tail and follows the front links, so the result depends on how the pieces
        // are linked and not on their order in the list. The loop has no condition of its own and
        // ends at the break below.
        for (PiecePos p = chain.mTail;; p = p->mFront) {
            ++walked;
            EXPECT_EQ(p->mTrackData, &gLevelData.mTracks.at(static_cast<size_t>(chain.mTrack)));
            // The piece behind must point forward to this same piece. Addresses are compared,
            // since two different pieces could hold equal values.
            if (p->mHasBack) {
                EXPECT_TRUE(p->mBack->mHasFront && &*p->mBack->mFront == &*p);
            }
            // Each piece goes through the save's own record writer and is reduced to a hash, so
            // exactly the bytes that a save holds for it are compared and a difference shows as
            // one number.
            std::string record;
            ByteWriter writer(record);
            WriteSavedPiece(writer, *p);
            out += ' ';
            out += std::to_string(Fnv1a64(record));
            // The count also stops the walk, so front links that run in a circle cannot keep it
            // going for ever. Wherever it stops, the piece must be the chain's head.
            if (!p->mHasFront || walked >= chain.mPieceList.size()) {
                EXPECT_EQ(&*p, &*chain.mHead);
                break;
            }
        }
        // Catches a walk that met a piece without a front before the whole list was covered.
        EXPECT_EQ(walked, chain.mPieceList.size());
        out += "\n";
    }
    return out;
}

// Joins the filtered dump and the chain walk. The dump's own mChains lines are filtered out, so
// the chains are compared only through the walk, which needs a running game in the session.
std::string SavedFieldsNow(PlaySession& session)
{
    std::string dump;
    session.Digest(&dump);
    return SavedFields(dump) + ChainsInWalkOrder(*session.Game());
}

} // namespace

// Saved at several points of each mode's golden run and read over a fresh
// start of the level, every saved field comes back, and writing again gives
// the same bytes.
TEST(SavedGameRead, RoundTripsThroughTheGoldenRuns)
{
    // Each mode is recorded completely before its first payload is read back. The payload and the
    // matching dump are kept as a pair, and each pair then gets a session of its own.
    for (const char* name : { "adventure", "arcade", "action" }) {
        const Scenario scenario = Golden(name);
        std::vector<std::pair<std::string, std::string>> saves;
        {
            PlaySession session;
            StartFixture(session, scenario.mMode, scenario.mSeed);
            session.SetScript(scenario.mEvents);
            for (int32_t at : { 1, 400, 1300, 2100, 3000 }) {
                // Run takes a number of further updates while the list holds absolute ones, so the
                // updates already done are subtracted: from 400 to 1300 it runs 900.
                session.Run(at - session.Updates());
                // The writer refreshes the eye markers' ids: dump after it.
                std::string payload = session.Game()->SavePayload();
                saves.emplace_back(std::move(payload), SavedFieldsNow(session));
            }
        }
        for (size_t i = 0; i < saves.size(); ++i) {
            SCOPED_TRACE(testing::Message() << name << " save " << i);
            PlaySession fresh;
            // Same mode and seed as the recording, so the level is the same but stands at its
            // start. What matches afterwards beyond that start has come from the payload.
            StartFixture(fresh, scenario.mMode, scenario.mSeed);
            const std::string& payload = saves[i].first;
            ASSERT_TRUE(fresh.Game()->ReadSavePayload(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
            const std::string back = SavedFieldsNow(fresh);
            // The first check names the differing line in its message; the hash below compares the
            // two texts as a whole.
            EXPECT_EQ(FirstDifference(saves[i].second, back), "");
            EXPECT_EQ(Fnv1a64(back), Fnv1a64(saves[i].second));
            const std::string again = fresh.Game()->SavePayload();
            std::string expected = payload;
            // A game saved frozen comes back running.
            const size_t frozen = FieldBlockAt(payload) + 347;
            // The frozen byte is the one saved value expected to change on the way. It is cleared
            // in the expected bytes, and the last four bytes, the check word, are dropped and
            // computed again so that they fit the cleared byte.
            if (expected[frozen] != 0) {
                expected[frozen] = 0;
                expected.resize(expected.size() - 4);
                AppendCheckWord(expected);
            }
            // Finds the first differing offset for the message only. The comparison below also
            // fails when one text is merely longer than the other.
            size_t differs = 0;
            while (differs < std::min(again.size(), expected.size()) && again[differs] == expected[differs])
                ++differs;
            EXPECT_TRUE(again == expected) << "written again byte for byte; first difference at " << differs << " of "
                                          << payload.size() << " field at " << FieldBlockAt(payload);
        }
    }
}

namespace {

// A small save of the mode: slot 0 holds five pieces (chain modes), the
// grid two rows (arcade), the gun two pieces, one shot and one gem.
std::string BaseSave(int mode)
{
    // The fixed offsets in the refusal cases count on these exact contents. Another piece, shot or
    // gem here would shift the records behind it and make those cases change some other field.
    PlaySession session;
    StartFixture(session, mode, 11);
    CGame& game = *session.Game();
    if (mode != MODE_ARCADE) {
        EmptyChains(game);
        FillChain(game, 0, 5);
    } else {
        // mGridLastColumn is an index, so a row needs one cell more than its value.
        game.mGrid.assign(2, GridRow(static_cast<size_t>(game.mGridLastColumn) + 1));
    }
    // The list size and the separate count must agree, and the selected slot must stay below the
    // count: with two pieces, 1 is the highest slot that is accepted.
    game.mGun.mPieces.resize(2);
    game.mGun.mPieceCount = 2;
    game.mGun.mSelectedSlot = 1;
    game.mShots.emplace_back();
    game.mGems.emplace_back();
    return game.SavePayload();
}

// The payload with its check word made right again (when whole words).
std::string Resealed(std::string payload)
{
    // A damaged payload gets a fitting check word, so that its refusal is due to the damage
    // itself. A payload cut to 100 bytes becomes 96 bytes of data and a new word. An empty one
    // passes the division test, which is why the size is tested too.
    if (payload.size() % 4 == 0 && payload.size() >= 4) {
        payload.resize(payload.size() - 4);
        AppendCheckWord(payload);
    }
    return payload;
}

// The fixed field part takes 353 bytes, and the chains start right behind it. A chain has a header
// of 24 bytes, followed by piece records of 148 bytes each, so piece 2 of the first chain starts
// 24 + 2 * 148 = 320 bytes after the chain.
size_t FirstChainAt(const std::string& payload) { return FieldBlockAt(payload) + 353; }
size_t FirstPieceAt(const std::string& payload, int index)
{
    return FirstChainAt(payload) + 24 + 148 * static_cast<size_t>(index);
}

// One damaged save. mMode picks both the base save and the level it is offered to, and mChange
// edits a copy of that base in place.
struct Hostile {
    const char* mWhat;
    int mMode;
    std::function<void(std::string&)> mChange;
};

} // namespace

TEST(SavedGameRead, HostileFilesAreRefusedWithTheFreshLevelUnchanged)
{
    // The helpers return closures that run long after the helper has returned, so index, offset
    // and value are captured by copy.
    const auto word = [](int index, int32_t value) {
        return [=](std::string& p) { PutWord(p, HeaderWordAt(index), value); };
    };
    const auto piece = [](int index, size_t offset, int32_t value) {
        return [=](std::string& p) { PutWord(p, FirstPieceAt(p, index) + offset, value); };
    };
    // Takes the function that finds a block instead of a fixed offset, since the position is known
    // only once the payload is there.
    const auto cut = [](size_t (*where)(const std::string&), size_t extra) {
        return [=](std::string& p) { p.resize(where(p) + extra); };
    };
    // In the chain modes the first chain takes 24 + 5 * 148 bytes, the other 19 slots a header of
    // 24 each, and another 80 bytes come before the eye marker of 84 bytes and the gem. In arcade
    // the grid follows 80 bytes, one marker, a gem of 36 and a shot of 148. The words 0x7FC00000
    // and 0x7F800000 are the float bit patterns of a NaN and of infinity.
    const std::vector<Hostile> cases = {
        { "globals size 273", MODE_ADVENTURE, word(0, 273) },
        { "flock size 20", MODE_ADVENTURE, word(1, 20) },
        { "gun of 2 records with a count of 3", MODE_ADVENTURE,
            [](std::string& p) { PutWord(p, GunBlockAt(p) + 40, 3); } },
        { "selected slot equal to the count", MODE_ADVENTURE,
            [](std::string& p) { PutWord(p, GunBlockAt(p) + 32, 2); } },
        { "target slot beyond the count", MODE_ADVENTURE,
            [](std::string& p) { PutWord(p, GunBlockAt(p) + 44, 7); } },
        { "gun frame period 0", MODE_ADVENTURE, [](std::string& p) { PutWord(p, GunBlockAt(p) + 60, 0); } },
        { "field size not the sum of its parts", MODE_ADVENTURE,
            [](std::string& p) {
                // The payload grows by the same four bytes as the size in its header, so the two
                // still agree and only the sum of the parts is wrong.
                PutWord(p, HeaderWordAt(3), WordAt(p, HeaderWordAt(3)) + 4);
                p.append(4, '\0');
            } },
        { "19 chain words in adventure", MODE_ADVENTURE, word(23, 0) },
        { "a chain word not of whole pieces", MODE_ADVENTURE, word(5, 30) },
        { "a middle record without a front", MODE_ADVENTURE,
            [](std::string& p) { p[FirstPieceAt(p, 2) + 124] = 0; } },
        { "a first record with a back", MODE_ADVENTURE, [](std::string& p) { p[FirstPieceAt(p, 0) + 125] = 1; } },
        { "a last record with a front", MODE_ADVENTURE, [](std::string& p) { p[FirstPieceAt(p, 4) + 124] = 1; } },
        { "previous id 21", MODE_ADVENTURE, [](std::string& p) { PutWord(p, FirstChainAt(p) + 16, 21); } },
        { "next id -1", MODE_ADVENTURE, [](std::string& p) { PutWord(p, FirstChainAt(p) + 20, -1); } },
        { "previous id the chain's own", MODE_ADVENTURE, [](std::string& p) { PutWord(p, FirstChainAt(p) + 16, 1); } },
        { "chain id not its slot's", MODE_ADVENTURE, [](std::string& p) { PutWord(p, FirstChainAt(p) + 12, 3); } },
        { "chain track 1 of 1", MODE_ADVENTURE, [](std::string& p) { PutWord(p, FirstChainAt(p), 1); } },
        { "nearest chain id 21", MODE_ADVENTURE, [](std::string& p) { PutWord(p, FieldBlockAt(p) + 349, 21); } },
        { "no eye markers", MODE_ADVENTURE, word(24, 0) },
        { "two eye markers in arcade", MODE_ARCADE, word(24, 168) },
        { "grid cells not the columns", MODE_ARCADE, word(28, 18) },
        { "41 grid rows", MODE_ARCADE, word(27, 41) },
        { "grid rows in a chain mode", MODE_ACTION, word(27, 1) },
        { "kind 28", MODE_ADVENTURE, piece(1, 112, 28) },
        { "state 7", MODE_ADVENTURE, piece(1, 116, 7) },
        { "mood 7", MODE_ADVENTURE, piece(1, 56, 7) },
        { "colour 9", MODE_ADVENTURE, piece(1, 16, 9) },
        { "grid colour 8", MODE_ARCADE, [](std::string& p) { PutWord(p, FirstChainAt(p) + 80 + 84 + 36 + 148 + 16, 8); } },
        { "a NaN position", MODE_ADVENTURE, piece(3, 0, 0x7FC00000) },
        { "an infinite speed", MODE_ACTION, piece(0, 12, 0x7F800000) },
        { "a kind frame period of 0", MODE_ADVENTURE, piece(2, 100, 0) },
        { "a stretch the track lacks", MODE_ADVENTURE, piece(2, 108, 99) },
        { "coin spot equal to the spots", MODE_ADVENTURE,
            [](std::string& p) {
                // The number of events is one past the last valid index, so this is the smallest
                // value that has to be refused. The offset lies in the globals, which follow the
                // header of 128 bytes.
                PutWord(p, 128 + 256, static_cast<int32_t>(CGame::CurrentVariant().mEvents.size()));
            } },
        { "pending colour bomb 8", MODE_ADVENTURE, [](std::string& p) { PutWord(p, 128 + 248, 8); } },
        { "next chain slot 20", MODE_ADVENTURE, [](std::string& p) { PutWord(p, 128 + 224, 20); } },
        { "decoration state 2", MODE_ADVENTURE, [](std::string& p) { p[128 + 260] = 2; } },
        { "mode of another mode", MODE_ADVENTURE,
            [](std::string& p) { PutWord(p, FieldBlockAt(p) + 16, MODE_ACTION); } },
        { "a timer with more left than its duration", MODE_ADVENTURE,
            [](std::string& p) { PutWord(p, FieldBlockAt(p) + 24, WordAt(p, FieldBlockAt(p) + 20) + 1); } },
        { "a stage title without its end", MODE_ADVENTURE,
            [](std::string& p) { std::fill_n(p.begin() + static_cast<std::ptrdiff_t>(FieldBlockAt(p)), 16, 'A'); } },
        { "lives text without its end", MODE_ADVENTURE,
            [](std::string& p) { std::fill_n(p.begin() + static_cast<std::ptrdiff_t>(FieldBlockAt(p) + 328), 8, '9'); } },
        { "an eye marker in state 4", MODE_ADVENTURE,
            [](std::string& p) { PutWord(p, FirstChainAt(p) + 24 + 5 * 148 + 19 * 24 + 80 + 8, 4); } },
        { "a gem of kind 4", MODE_ADVENTURE,
            [](std::string& p) { p[FirstChainAt(p) + 24 + 5 * 148 + 19 * 24 + 80 + 84 + 32] = 4; } },
        { "a fenix without tracks to run on", MODE_ARCADE, word(31, 148) },
        { "cut in the header", MODE_ADVENTURE, [](std::string& p) { p.resize(100); } },
        { "cut in the globals", MODE_ADVENTURE, [](std::string& p) { p.resize(300); } },
        { "cut in the gun", MODE_ADVENTURE, cut(GunBlockAt, 100) },
        { "cut in the fixed field part", MODE_ADVENTURE, cut(FieldBlockAt, 200) },
        { "cut in the chains", MODE_ADVENTURE, cut(FirstChainAt, 300) },
        { "cut before the check word", MODE_ADVENTURE, [](std::string& p) { p.resize(p.size() - 4); } },
        { "empty", MODE_ADVENTURE, [](std::string& p) { p.clear(); } },
    };
    // The base saves are made first, one per mode, so that no recording session is open while a
    // case runs.
    std::map<int, std::string> bases;
    for (int mode : { MODE_ADVENTURE, MODE_ARCADE, MODE_ACTION })
        bases[mode] = BaseSave(mode);
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.mWhat);
        PlaySession session;
        StartFixture(session, c.mMode, 11);
        const std::string& base = bases[c.mMode];
        // The unchanged base must be readable in this very session. Without this check a case
        // could pass because its base was refused for some unrelated reason.
        ASSERT_TRUE(IsSavedGameReadable(*session.Game(), reinterpret_cast<const uint8_t*>(base.data()), base.size()));
        std::string changed = base;
        c.mChange(changed);
        changed = Resealed(changed);
        // The digests before and after must be equal, so the reader has to find a fault before it
        // changes the running level: a refused save may not leave a half-loaded game.
        const uint64_t before = session.Digest();
        EXPECT_FALSE(session.Game()->ReadSavePayload(reinterpret_cast<const uint8_t*>(changed.data()), changed.size()));
        EXPECT_EQ(session.Digest(), before);
    }
}

TEST(SavedGameRead, TheMagicAloneAndAnotherNameAreNotLoaded)
{
    PlaySession session;
    StartFixture(session, MODE_ADVENTURE, 11, SessionProfile(), "abc");
    CGame& game = *session.Game();
    game.SaveGame();
    // Copied into a string, because the profile's own array is cleared further down and the name
    // is needed again after that.
    const std::string entry = gCurrentProfile->mSavedGame[MODE_ADVENTURE];
    const std::string path = SavedGamePath(entry);
    ASSERT_TRUE(CheckSaveFile(path.c_str()));
    const std::string saved = ReadFileBytes(path);

    // Set after saving, so the score tells the running game from the saved one: it stays 4321
    // until a load succeeds.
    gTotalScore = 4321;
    const uint64_t before = session.Digest();
    {
        // The inner block closes the stream, so the bytes are in the file before it is read. With
        // only the four magic bytes CheckSaveFile still accepts it, while ReadSaveFile must refuse
        // it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "VORN";
    }
    ASSERT_TRUE(CheckSaveFile(path.c_str()));
    EXPECT_FALSE(game.ReadSaveFile(path.c_str()));
    game.LoadGame();
    EXPECT_EQ(session.Digest(), before);

    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << saved;
    }
    // The complete file is back on disk, but with the name cleared LoadGame must not find it.
    // Restoring the name is the only change before the load that succeeds.
    std::memset(gCurrentProfile->mSavedGame[MODE_ADVENTURE], 0, 64);
    game.LoadGame();
    EXPECT_EQ(session.Digest(), before) << "the profile no longer names the file";
    std::strcpy(gCurrentProfile->mSavedGame[MODE_ADVENTURE], entry.c_str());
    game.LoadGame();
    EXPECT_NE(gTotalScore, 4321) << "the named file is read";
}

namespace {

// Continues the payload as the continue screen and the level start do: the
// file in the save folder, the profile naming it, the level started again
// with the continue flag set.
void Continue(PlaySession& session, const std::string& payload, int mode)
{
    // Needs a started session, because the name is made from the current profile. The file, the
    // profile entry and the flag have to be in place before StartLevel, which does the loading.
    // The ASSERT at the end leaves only this function, and the calling test goes on.
    const std::string entry = SavedGameName(*gCurrentProfile, mode);
    std::filesystem::create_directories("save");
    {
        std::ofstream out(SavedGamePath(entry), std::ios::binary | std::ios::trunc);
        out << "VORN" << payload;
    }
    std::strcpy(gCurrentProfile->mSavedGame[mode], entry.c_str());
    gContinueSavedGame = true;
    ASSERT_TRUE(session.Game()->StartLevel(mode, false));
}

std::vector<ScriptEvent> Clicks()
{
    std::vector<ScriptEvent> events;
    std::string error;
    // Each press is released two updates later, and the last event is at update 1502, so a run of
    // 2000 updates plays the whole script.
    EXPECT_TRUE(ParseScript("10 move 300 200\n300 down 300 200 1\n302 up 300 200 1\n700 move 500 150\n"
                            "900 down 500 150 1\n902 up 500 150 1\n1500 down 200 300 1\n1502 up 200 300 1\n",
        events, error))
        << error;
    return events;
}

LevelData ThreeTracks(int mode)
{
    LevelData level = MakeFixtureLevel(mode);
    // The copies of track 0 are moved down by 30 and 60, so the three tracks have different
    // points. The copy is made before push_back, which may move the track list in memory.
    for (int t = 1; t < 3; ++t) {
        TrackData copy = level.mTracks[0];
        for (TrackPoint& point : copy.mPoints)
            point.mY += 30.0f * static_cast<float>(t);
        level.mTracks.push_back(copy);
    }
    // The variants carry their own track count, which has to match the three tracks now in the
    // level.
    for (LevelVariant& v : level.mVariants)
        v.mTrackCount = 3;
    return level;
}

} // namespace

TEST(SavedGameRead, AContinuedGameStartsWithTheIntroAndPlaysOn)
{
    for (const char* name : { "adventure", "arcade", "action" }) {
        SCOPED_TRACE(name);
        const Scenario scenario = Golden(name);
        std::string payload;
        int32_t score = 0;
        {
            PlaySession session;
            StartFixture(session, scenario.mMode, scenario.mSeed);
            session.SetScript(scenario.mEvents);
            session.Run(1300);
            // Gives the save a score that playing the level alone would not lead to, so finding it
            // again proves that it was read.
            gTotalScore += 777;
            score = gTotalScore;
            payload = session.Game()->SavePayload();
        }
        PlaySession session;
        // Another seed than the recording, so a matching result cannot come from simply playing
        // the same level again.
        StartFixture(session, scenario.mMode, scenario.mSeed + 1);
        Continue(session, payload, scenario.mMode);
        CGame& game = *session.Game();
        EXPECT_FALSE(gContinueSavedGame);
        EXPECT_EQ(gTotalScore, score);
        EXPECT_TRUE(game.mInputOn);
        EXPECT_EQ(game.mIntroTimer.mRemaining, game.mIntroTimer.mDuration);
        EXPECT_EQ(game.mBanner.mDuration, 500);
        EXPECT_EQ(gBonusTicks, -CGame::CurrentVariant().mBonusInterval);
        // Aiming once more at the same mouse position must not turn the gun, which shows that
        // continuing had already aimed it.
        const float angle = game.mGun.mAngle;
        game.mGun.AimAtMouse();
        EXPECT_EQ(game.mGun.mAngle, angle) << "the gun was aimed";
        session.SetScript(Clicks());
        // Nothing is compared after this run; the check is that the restored game can be played
        // on.
        session.Run(2000);
    }
}

TEST(SavedGameRead, SpecialStatesPlayOnAfterContinuing)
{
    struct Case {
        const char* mWhat;
        int mMode;
        std::function<void(CGame&)> mSetUp;
    };
    const Case cases[] = {
        { "a rocket in flight that collected pieces", MODE_ADVENTURE,
            [](CGame& game) {
                Piece& rocket = game.mShots.emplace_back();
                rocket.mKind = KIND_ROCKET;
                rocket.mState = PIECE_FLYING;
                rocket.mColor = 3;
                rocket.mX = 300;
                rocket.mY = 300;
                rocket.mVelY = -6;
            } },
        { "a fenix that had eaten", MODE_ACTION,
            [](CGame& game) {
                // A runner needs its track number and track pointer set together. It starts ten
                // points before the end of the track and moves back toward the start at speed -2,
                // with the first chain as its target.
                Piece& runner = game.mFenixRunners.emplace_back();
                runner.mKind = KIND_FENIX;
                runner.mState = PIECE_PLACED;
                runner.mTrack = 0;
                runner.mTrackData = &gLevelData.mTracks[0];
                runner.mTrackPos = static_cast<float>(gLevelData.mTracks[0].PointCount()) - 10.0f;
                runner.mSpeed = -2;
                game.mFenixCount = 3;
                game.mFenixTarget = &game.mChains[0];
            } },
        { "a complete level waiting for its run-out", MODE_ADVENTURE,
            [](CGame& game) {
                EmptyChains(game);
                game.mComplete = true;
                game.mProgressTarget = game.mProgressShown = 1.0f;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        std::string payload;
        {
            PlaySession session;
            StartFixture(session, c.mMode, 5);
            session.Run(600);
            c.mSetUp(*session.Game());
            payload = session.Game()->SavePayload();
        }
        PlaySession session;
        StartFixture(session, c.mMode, 5);
        Continue(session, payload, c.mMode);
        EXPECT_FALSE(gContinueSavedGame);
        // Carried pieces are not part of a save, so the list must be empty even for the rocket.
        EXPECT_TRUE(session.Game()->mCarriedPieces.empty());
        session.SetScript(Clicks());
        session.Run(2000);
    }
}

TEST(SavedGameRead, ActionIdsComeBackOnTheirOwnSlots)
{
    std::string payload;
    {
        PlaySession session;
        std::string error;
        ASSERT_TRUE(session.Start(ThreeTracks(MODE_ACTION), MODE_ACTION, 9, error)) << error;
        session.Run(300);
        CGame& game = *session.Game();
        // Three chains and three markers are required before the loops below index them.
        ASSERT_EQ(game.mChains.size(), 3u);
        ASSERT_EQ(game.mEyeMarkers.size(), 3u);
        for (size_t t = 0; t < 3; ++t)
            game.mEyeMarkers[t].mChain = &game.mChains[t];
        // Pointers to chains are saved as ids, which count from 1: slot 2 is written as id 3, and
        // 0 is left for none. Using a different chain for each pointer makes a mix-up visible.
        gNearestChain = &game.mChains[2];
        Piece& runner = game.mFenixRunners.emplace_back();
        runner.mKind = KIND_FENIX;
        runner.mTrackData = &gLevelData.mTracks[2];
        runner.mTrack = 0; // the writer stores the track it runs on
        game.mFenixTarget = &game.mChains[1];
        payload = game.SavePayload();
    }
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(ThreeTracks(MODE_ACTION), MODE_ACTION, 10, error)) << error;
    CGame& game = *session.Game();
    ASSERT_TRUE(game.ReadSavePayload(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
    for (size_t t = 0; t < 3; ++t) {
        // The expected address lies in the new session's list, so the reader must turn the id into
        // a pointer of its own game.
        EXPECT_EQ(game.mEyeMarkers[t].mChain, &game.mChains[t]) << t;
        EXPECT_EQ(game.mEyeMarkers[t].mChainId, static_cast<int32_t>(t) + 1) << t;
    }
    EXPECT_EQ(gNearestChain, &game.mChains[2]);
    ASSERT_EQ(game.mFenixRunners.size(), 1u);
    EXPECT_EQ(game.mFenixRunners[0].mTrack, 2);
    EXPECT_EQ(game.mFenixRunners[0].mTrackData, &gLevelData.mTracks[2]);
    EXPECT_EQ(game.mFenixTarget, &game.mChains[1]);
    session.Run(1000);
}

TEST(SavedGameRead, TheFlyersBlockFollowsTheGlobalsAndComesBack)
{
    std::string payload;
    std::string block;
    {
        PlaySession session;
        StartFixture(session, MODE_ARCADE, 11);
        ASSERT_NE(gGameFlyers, nullptr);
        Piece pieces[2];
        pieces[0].mX = 500;
        pieces[0].mColor = 3;
        pieces[1].mX = 100;
        pieces[1].mColor = 6;
        Piece* const list[2] = { &pieces[0], &pieces[1] };
        gGameFlyers->AddReleased(list, 2);
        payload = session.Game()->SavePayload();
        // Write is given only a pointer, so the buffer must already have the full saved size. No
        // update runs between the payload and this copy, so the two hold the same flyers.
        block.assign(static_cast<size_t>(gGameFlyers->SavedSize()), '\0');
        gGameFlyers->Write(reinterpret_cast<uint8_t*>(block.data()));
    }
    // The block is a head of 16 bytes and 40 for each flyer, 96 for two. It starts behind the
    // header and the 274 bytes of globals, at 402, and pushes the gun block to 498.
    EXPECT_EQ(WordAt(payload, HeaderWordAt(1)), 16 + 2 * 40);
    ASSERT_EQ(block.size(), 96u);
    EXPECT_EQ(payload.substr(128 + 274, 96), block);
    EXPECT_EQ(WordAt(payload, 128 + 274 + 16 + 32), 3) << "the first flyer's colour";
    EXPECT_EQ(GunBlockAt(payload), 128u + 274u + 96u);

    // Uses a fresh session for each value, so a payload that was accepted cannot influence the
    // next check.
    const auto refused = [&](size_t at, int32_t value) {
        PlaySession session;
        StartFixture(session, MODE_ARCADE, 11);
        std::string changed = payload;
        PutWord(changed, at, value);
        return !session.Game()->ReadSavePayload(reinterpret_cast<const uint8_t*>(changed.data()), changed.size());
    };
    const size_t flyer = 128 + 274 + 16;
    EXPECT_TRUE(refused(flyer + 32, 8)) << "colour 8";
    EXPECT_TRUE(refused(flyer + 20, 5)) << "state 5";
    EXPECT_TRUE(refused(flyer + 28, 0)) << "frame period 0";
    EXPECT_TRUE(refused(flyer, 0x7FC00000)) << "a NaN position";
    EXPECT_TRUE(refused(128 + 274 + 8, 9)) << "spawn colour 9";
    // Colour 7 is the highest one accepted. It also shows that patching a word is not in itself
    // the reason for the refusals above.
    EXPECT_FALSE(refused(flyer + 32, 7));

    PlaySession session;
    StartFixture(session, MODE_ARCADE, 11);
    // Without flyers the block has no bytes at all, not even its head, so the 96 found after
    // reading come from the payload.
    ASSERT_EQ(gGameFlyers->SavedSize(), 0);
    ASSERT_TRUE(session.Game()->ReadSavePayload(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
    ASSERT_EQ(gGameFlyers->SavedSize(), 96);
    std::string back(96, '\0');
    gGameFlyers->Write(reinterpret_cast<uint8_t*>(back.data()));
    EXPECT_EQ(back, block);
}
