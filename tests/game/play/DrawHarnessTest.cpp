#include "GoldenSupport.h"

#include "framework/display/DDImage.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/GameOptions.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/play/testing/DrawnRun.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"
#include "game/play/testing/StateDigest.h"

#include <algorithm>
#include <filesystem>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Restores the acceleration option a test changes.
struct AccelerationOption {
    uint8_t mKept = gOptionAcceleration;
    ~AccelerationOption() { gOptionAcceleration = mKept; }
};

// Every scenario of the goldens folder, by name.
std::vector<std::string> GoldenNames()
{
    std::vector<std::string> names;
    for (const auto& entry :
        std::filesystem::directory_iterator(std::string(KOLVI_TEST_SOURCE_DIR) + "/tests/game/play/goldens")) {
        if (entry.path().extension() == ".scenario")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string TestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class DrawnGoldens : public testing::TestWithParam<std::string> {};

} // namespace

// Drawing a frame every few updates, as the main loop does, leaves the
// scenario's digests as they are, and draws no Rand. The goldens were taken
// with the acceleration option on (it also swings the palms, which is play
// state).
TEST_P(DrawnGoldens, KeepTheirDigests)
{
    AccelerationOption option;
    gOptionAcceleration = 1;
    const std::string path = GoldenPath(GetParam());
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(ReadText(path), scenario, error)) << path << ": " << error;
    DrawOption draw;
    draw.mPeriod = DrawnRunPeriod();
    std::vector<std::pair<int32_t, uint64_t>> digests;
    ASSERT_TRUE(RunScenarioDrawn(scenario, digests, error, draw)) << path << ": " << error;
    EXPECT_GE(draw.mFrames, 10);
    EXPECT_EQ(draw.mRandDraws, 0);
    ASSERT_EQ(digests.size(), scenario.mDigests.size());
    for (size_t i = 0; i < digests.size(); ++i) {
        EXPECT_EQ(DigestText(digests[i].second), DigestText(scenario.mDigests[i].second))
            << "at update " << digests[i].first;
    }
}

INSTANTIATE_TEST_SUITE_P(All, DrawnGoldens, testing::ValuesIn(GoldenNames()), TestName);

// The aim guide flies a copy of the ghost: with the guide running and the
// gun swung towards both walls, a run drawn every 9 updates ends as an
// undrawn one, whichever way its pieces are drawn.
TEST(DrawnRuns, TheAimGuideChangesNothing)
{
    AccelerationOption option;
    for (int accel : { 0, 1 }) {
        gOptionAcceleration = static_cast<uint8_t>(accel);
        uint64_t digests[2] = {};
        int32_t rand = 0;
        int32_t frames = 0;
        for (int drawn = 0; drawn < 2; ++drawn) {
            PlaySession session;
            session.SetDrawing(drawn != 0);
            std::string error;
            ASSERT_TRUE(session.Start(MakeFixtureLevel(MODE_ADVENTURE), MODE_ADVENTURE, 7, error)) << error;
            std::vector<ScriptEvent> events;
            ASSERT_TRUE(ParseScript("300 move 120 300\n420 move 700 330\n", events, error)) << error;
            session.SetScript(events);
            MemoryImage screen;
            for (int32_t update = 1; update <= 600; ++update) {
                if (update == 280) {
                    // As the guide bonus starts it.
                    CGame& game = *session.Game();
                    game.mGuideTimer = TickTimer { 1000, 1000 };
                    gAimPiece = game.mGun.mPieces.front();
                    gAimPiece.mKind = KIND_AIM_GHOST;
                }
                session.Step();
                if (drawn != 0 && update % 9 == 0) {
                    rand += DrawSessionFrame(session, screen);
                    ++frames;
                }
            }
            ASSERT_TRUE(session.Game()->mGuideTimer.IsRunning());
            digests[drawn] = session.Digest();
        }
        EXPECT_EQ(DigestText(digests[0]), DigestText(digests[1])) << "acceleration " << accel;
        EXPECT_EQ(frames, 66);
        EXPECT_EQ(rand, 0);
    }
}

// The 32-bit screen after a fixed run of each mode, drawn through the
// display's image, with the acceleration option off and on.
TEST(DrawnRuns, GoldenFrames)
{
    AccelerationOption option;
    struct Frame {
        int mMode;
        const char* mDigest[2]; // acceleration off, on
    };
    const Frame frames[] = {
        { MODE_ADVENTURE, { "4831dcf760eabfc8", "555952bf59d17d2d" } },
        // The grid is always drawn the cheap way, and this frame has no shot
        // in flight: the option changes nothing here.
        { MODE_ARCADE, { "b6da5c76c1ab178f", "b6da5c76c1ab178f" } },
        { MODE_ACTION, { "ca60901dba4aa70a", "479f03c13638a7d5" } },
    };
    for (const Frame& f : frames) {
        PlaySession session;
        session.SetDrawing(true);
        std::string error;
        ASSERT_TRUE(session.Start(MakeFixtureLevel(f.mMode), f.mMode, 3, error)) << error;
        std::vector<ScriptEvent> events;
        ASSERT_TRUE(ParseScript("300 move 300 200\n400 down 300 200 1\n402 up 300 200 1\n", events, error)) << error;
        session.SetScript(events);
        session.Run(700);
        for (int accel : { 0, 1 }) {
            gOptionAcceleration = static_cast<uint8_t>(accel);
            DDImage screen(nullptr);
            screen.Create(800, 600);
            EXPECT_EQ(DrawSessionFrame(session, screen), 0);
            int covered = 0;
            const uint32_t* bits = screen.GetBits();
            for (int i = 0; i < 800 * 600; ++i)
                covered += bits[i] != 0 ? 1 : 0;
            EXPECT_GT(covered, 20000) << f.mMode;
            EXPECT_EQ(DigestText(ScreenDigest(screen)), f.mDigest[accel])
                << "mode " << f.mMode << " acceleration " << accel;
        }
    }
}
