/*
 * Runs a scenario while drawing its game at intervals into one in-memory screen, and adds up the
 * random numbers the drawing takes. RunScenarioDrawn hangs two hooks on RunScenario: one sets the
 * session's drawing before the start, the other calls DrawSessionFrame after a step and adds to
 * the totals in the caller's DrawOption. ScreenDigest hashes the pixels for callers that want to
 * compare frames.
 */
#include "game/play/testing/DrawnRun.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/util/Random.h"
#include "game/play/Game.h"
#include "game/play/testing/PlaySession.h"
#include "game/play/testing/StateDigest.h"

namespace Kolvi {

namespace {

    // Hands out gRandom's numbers, counting them.
    class CountingRandom : public RandomSource {
    public:
        int Next() override
        {
            ++mCount;
            return gRandom.Next();
        }
        int32_t mCount = 0;
    };

} // namespace

int32_t DrawnRunPeriod()
{
#if defined(__SANITIZE_ADDRESS__)
    return 90;
#else
    return 9;
#endif
}

int32_t DrawSessionFrame(PlaySession& session, MemoryImage& screen)
{
    if (screen.mWidth != 800 || screen.mHeight != 600)
        screen.Create(800, 600);
    screen.Clear();
    CGame* game = session.Game();
    if (game == nullptr)
        return 0;
    CountingRandom counter;
    InstallRandomSource(&counter);
    Graphics g(&screen);
    game->Draw(&g);
    // The counter lives in this stack frame, so it must be uninstalled before the function
    // returns.
    InstallRandomSource(nullptr);
    return counter.mCount;
}

uint64_t ScreenDigest(MemoryImage& screen)
{
    const uint32_t* bits = screen.GetBits();
    const size_t bytes = static_cast<size_t>(screen.mWidth) * static_cast<size_t>(screen.mHeight) * 4u;
    return Fnv1a64(std::string(reinterpret_cast<const char*>(bits), bytes));
}

bool RunScenarioDrawn(const Scenario& scenario, std::vector<std::pair<int32_t, uint64_t>>& digests,
    std::string& error, DrawOption& option, std::vector<std::string>* dumps, ScenarioEnding* ending)
{
    MemoryImage screen;
    ScenarioHooks hooks;
    hooks.mBeforeStart = [&option](PlaySession& session) { session.SetDrawing(option.mPeriod > 0); };
    hooks.mAfterStep = [&](PlaySession& session, int32_t update) {
        // The period is tested first, which also keeps the modulo from dividing by zero. With
        // period 9, updates 9, 18 and 27 are drawn.
        if (option.mPeriod > 0 && update % option.mPeriod == 0) {
            option.mRandDraws += DrawSessionFrame(session, screen);
            ++option.mFrames;
        }
    };
    return RunScenario(scenario, digests, error, dumps, ending, hooks);
}

} // namespace Kolvi
