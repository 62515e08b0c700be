// Whole game frames drawn headless through Graphics onto the 800 x 600
// 32-bit screen image of a display (fake adapter, windowed; software drawing,
// one core), on the play harness with its drawing art: a busy adventure
// frame (three tracks' images, about 150 pieces, 4 shots, 30 pop-ups,
// particles, the aim guide), the same busy frame in action mode, and a full
// arcade frame (a 19 x 18 grid, the danger line alarmed, flyers), each with
// the acceleration option off and on. The counter median_ms is the median thread CPU time of one frame;
// per_synthetic is its ratio to BM_Frame_32 when that ran first in the same
// run (bench --benchmark_filter='BM_Frame_32|PlayDraw'), else 0.
#include "frame/SyntheticFrameTime.h"

#include "framework/app/KolviAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/GameOptions.h"
#include "game/play/FlyingVorns.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gfx/DDAdapter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Kolvi;

double CpuMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Adds pieces to the chains until about count rest on the tracks.
void FillChains(CGame& game, size_t count)
{
    size_t pieces = 0;
    for (const Chain& chain : game.mChains)
        pieces += chain.mPieceList.size();
    for (size_t i = 0; pieces < count && !game.mChains.empty(); ++i, ++pieces) {
        Chain& chain = game.mChains[i % game.mChains.size()];
        chain.mActive = true;
        const TrackData& track = gLevelData.mTracks[static_cast<size_t>(chain.mTrack) % gLevelData.mTracks.size()];
        Piece p;
        p.mState = PIECE_PLACED;
        p.mTrack = chain.mTrack;
        p.mTrackPos = static_cast<float>(20 + (i * 9) % std::max<size_t>(track.mPoints.size() - 40, 1));
        p.mColor = static_cast<uint32_t>(i % 6);
        p.mMood = static_cast<int32_t>(i % 3);
        p.mKind = i % 17 == 0 ? KIND_BONUS_SLOW : KIND_PLAIN;
        p.mTrackData = &track;
        p.mSpeed = 0;
        track.StepPiece(p);
        chain.mPieceList.push_back(p);
    }
}

void BusyAdventure(CGame& game)
{
    FillChains(game, 150);
    for (int i = 0; i < 4; ++i) {
        Piece shot = game.mGun.mPieces.front();
        shot.mState = PIECE_FLYING;
        shot.mWidth = 18;
        shot.mHeight = 57.6f;
        shot.mX = 200.0f + 90.0f * static_cast<float>(i);
        shot.mY = 300.0f - 40.0f * static_cast<float>(i);
        shot.mAngle = 0.2f * static_cast<float>(i);
        game.mShots.push_back(shot);
    }
    for (int i = 0; i < 30; ++i)
        game.mPopups.SpawnAt(100 + i, i % 3, POPUP_COMBO, 100 + 20 * i, 100 + 10 * i, i % 8);
    game.mGuideTimer = TickTimer { 1000, 1000 };
    gAimPiece = game.mGun.mPieces.front();
    gAimPiece.mKind = KIND_AIM_GHOST;
    gAimPiece.mVelX = 3;
    gAimPiece.mVelY = -7;
}

void FullArcade(CGame& game)
{
    game.mGrid.assign(19, GridRow(18));
    for (size_t r = 0; r < game.mGrid.size(); ++r) {
        for (size_t c = 0; c < game.mGrid[r].size(); ++c) {
            Piece& p = game.mGrid[r][c];
            p.mState = PIECE_PLACED;
            p.mX = 90.0f + 32.0f * static_cast<float>(c) + (r % 2 == 1 ? 16.0f : 0.0f);
            p.mY = 460.0f - 26.0f * static_cast<float>(r);
            p.mColor = static_cast<uint32_t>((r + c) % 6);
            p.mMood = static_cast<int32_t>((r * 7 + c) % 3);
        }
    }
    if (!game.mEyeMarkers.empty()) {
        game.mEyeMarkers.front().mState = EYE_ALARMED;
        game.mAlarmGlowAlpha = 160;
    }
    for (int i = 0; i < 12; ++i)
        gGameFlyers->Launch(static_cast<int8_t>(i % 2 == 0 ? 2 : -1), 100 + 50 * i, 80 + 20 * i, i % 8);
}

void PlayDraw(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const uint8_t keptOption = gOptionAcceleration;
    gOptionAcceleration = static_cast<uint8_t>(state.range(1));
    PlaySession session;
    session.SetDrawing(true);
    std::string error;
    FixtureShape shape;
    shape.mTracks = mode == MODE_ARCADE ? 1 : kMostFixtureTracks;
    if (!session.Start(MakeFixtureLevel(mode, shape), mode, 11, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    session.Run(600);
    CGame& game = *session.Game();
    game.mSlideX = 0;
    if (mode == MODE_ARCADE)
        FullArcade(game);
    else
        BusyAdventure(game);
    ScopedFakePlatform platform;
    std::unique_ptr<DDAdapter> adapter = CreateFakeDDAdapter(&platform->GetFakeWindows());
    adapter->GetConfig().mDesktopFormat = DDPixelFormat::X8R8G8B8();
    KolviAppBase app;
    app.mWidth = 800;
    app.mHeight = 600;
    WindowDesc desc;
    desc.mWidth = 800;
    desc.mHeight = 600;
    std::unique_ptr<Window> window = platform->GetFakeWindows().CreateWindow(desc);
    DDInterface display(&app);
    display.mAdapter = adapter.get();
    display.mSurfaceImageFactory = MakeAttachedDDImage;
    if (display.Init(window.get(), true) != 0 || display.GetScreenImage() == nullptr) {
        state.SkipWithError("the display did not come up");
        return;
    }
    const auto draw = [&] {
        Graphics g(display.GetScreenImage());
        game.Draw(&g);
    };
    draw(); // derived data made once, as in a game
    std::vector<double> cpu;
    for (auto _ : state) {
        const double start = CpuMilliseconds();
        draw();
        cpu.push_back(CpuMilliseconds() - start);
    }
    std::sort(cpu.begin(), cpu.end());
    const double median = cpu.empty() ? 0.0 : cpu[cpu.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["per_synthetic"] = KolviBench::gSyntheticFrameMs > 0 ? median / KolviBench::gSyntheticFrameMs : 0.0;
    gOptionAcceleration = keptOption;
}

} // namespace

BENCHMARK(PlayDraw)
    ->ArgNames({ "mode", "acceleration" })
    ->Args({ MODE_ADVENTURE, 0 })
    ->Args({ MODE_ADVENTURE, 1 })
    ->Args({ MODE_ARCADE, 0 })
    ->Args({ MODE_ARCADE, 1 })
    ->Args({ MODE_ACTION, 0 })
    ->Args({ MODE_ACTION, 1 })
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
