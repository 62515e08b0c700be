#include "SavedGameTestSupport.h"
#include "support/TempDir.h"

#include "game/foundation/ByteStream.h"
#include "game/foundation/GameGlobals.h"
#include "game/play/SavedGameCheck.h"
#include "game/play/SavedGameName.h"
#include "game/play/SavedGameRecords.h"
#include "game/play/testing/Scenario.h"
#include "game/play/testing/StateDigest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace Kolvi;
using namespace KolviTest;

namespace {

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
        out += std::to_string(chain.mTrack) + " " + std::to_string(chain.mActive) + " "
            + std::to_string(chain.mReinforcementPending) + " " + std::to_string(chain.mStarted) + " "
            + std::to_string(chain.mArrivalSounded) + " " + std::to_string(chain.mReactions) + " "
            + std::to_string(chain.mId) + " " + std::to_string(chain.mPrev != nullptr ? chain.mPrev->mId : 0) + " "
            + std::to_string(chain.mNext != nullptr ? chain.mNext->mId : 0) + ":";
        if (chain.mPieceList.empty())
            continue;
        size_t walked = 0;
        for (PiecePos p = chain.mTail;; p = p->mFront) {
            ++walked;
            EXPECT_EQ(p->mTrackData, &gLevelData.mTracks.at(static_cast<size_t>(chain.mTrack)));
            if (p->mHasBack)
                EXPECT_TRUE(p->mBack->mHasFront && &*p->mBack->mFront == &*p);
            std::string record;
            ByteWriter writer(record);
            WriteSavedPiece(writer, *p);
            out += " " + std::to_string(Fnv1a64(record));
            if (!p->mHasFront || walked >= chain.mPieceList.size()) {
                EXPECT_EQ(&*p, &*chain.mHead);
                break;
            }
        }
        EXPECT_EQ(walked, chain.mPieceList.size());
        out += "\n";
    }
    return out;
}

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
    for (const char* name : { "adventure", "arcade", "action" }) {
        const Scenario scenario = Golden(name);
        std::vector<std::pair<std::string, std::string>> saves;
        {
            PlaySession session;
            StartFixture(session, scenario.mMode, scenario.mSeed);
            session.SetScript(scenario.mEvents);
            for (int32_t at : { 1, 400, 1300, 2100, 3000 }) {
                session.Run(at - session.Updates());
                // The writer refreshes the eye markers' ids: dump after it.
                std::string payload = session.Game()->SavePayload();
                saves.emplace_back(std::move(payload), SavedFieldsNow(session));
            }
        }
        for (size_t i = 0; i < saves.size(); ++i) {
            SCOPED_TRACE(testing::Message() << name << " save " << i);
            PlaySession fresh;
            StartFixture(fresh, scenario.mMode, scenario.mSeed);
            const std::string& payload = saves[i].first;
            ASSERT_TRUE(fresh.Game()->ReadSavePayload(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
            const std::string back = SavedFieldsNow(fresh);
            EXPECT_EQ(FirstDifference(saves[i].second, back), "");
            EXPECT_EQ(Fnv1a64(back), Fnv1a64(saves[i].second));
            const std::string again = fresh.Game()->SavePayload();
            std::string expected = payload;
            // A game saved frozen comes back running.
            const size_t frozen = FieldBlockAt(payload) + 347;
            if (expected[frozen] != 0) {
                expected[frozen] = 0;
                expected.resize(expected.size() - 4);
                AppendCheckWord(expected);
            }
            size_t differs = 0;
            while (differs < std::min(again.size(), expected.size()) && again[differs] == expected[differs])
                ++differs;
            EXPECT_TRUE(again == expected) << "written again byte for byte; first difference at " << differs << " of "
                                          << payload.size() << " field at " << FieldBlockAt(payload);
        }
    }
}
