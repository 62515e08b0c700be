/*
 * Measures the demo input stream in two ways: writing and decoding a million events with
 * DemoRecorder alone, and replaying a recorded run inside an app. In both, a recorder is tied to
 * an update counter that the benchmark advances itself, and the contents of its buffer are then
 * loaded into the playing side. The replay case records once, then builds a new app for each
 * iteration with the timer paused.
 */
#include "framework/app/DemoRecorder.h"
#include "framework/app/KolviAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Message.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakePlatform.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

using namespace Kolvi;

namespace {

constexpr int kEvents = 1000000;

// A mixed stream: small and large moves, buttons, keys and characters, a
// few events per update with gaps that need fillers now and then.
void WriteMixedStream(DemoRecorder& recorder, std::atomic<int>& update)
{
    int x = 100;
    int y = 100;
    for (int i = 0; i < kEvents; ++i) {
        switch (i % 8) {
        case 0:
            // Every eighth event moves the counter on, by 20 once in 64 events and otherwise by 1.
            // That is 27 updates per 64 events, or 421,875 for the whole stream.
            update += (i % 64 == 0) ? 20 : 1;
            x += 5;
            y -= 3;
            recorder.RecordMousePosition(x, y);
            break;
        case 1:
            // The large move: x jumps by 300 and wraps at 800, for example from 105 to 405.
            x = (x + 300) % 800;
            recorder.RecordMousePosition(x, y);
            break;
        case 2:
        case 3:
            // The cycle length is even, so i has the parity of its case: case 2 presses the button
            // and case 3 releases it.
            recorder.RecordMessage({ 0, i % 2 == 0 ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, MakeLParam(x, y) }, true, false);
            break;
        case 4:
            recorder.RecordMessage({ 0, WM_KEYDOWN, 'A', 0 }, true, false);
            break;
        case 5:
            recorder.RecordMessage({ 0, WM_CHAR, 'a', 0 }, true, false);
            break;
        case 6:
            recorder.RecordMessage({ 0, WM_KEYUP, 'A', 0 }, true, false);
            break;
        default:
            // The wheel delta travels in the high word of the first parameter, and 120 is one
            // notch.
            recorder.RecordMessage({ 0, WM_MOUSEWHEEL, static_cast<uint64_t>(120) << 16, 0 }, true, false);
            break;
        }
    }
}

class BenchApp : public KolviAppBase {
public:
    // Reports success without touching the process's current folder.
    bool SkipChangeDirectory(const std::string&) override { return true; }
};

} // namespace

// Writing 1,000,000 mixed events, then reading them back as playback does.
static void DemoStreamWriteAndRead(benchmark::State& state)
{
    for (auto _ : state) {
        std::atomic<int> update { 0 };
        DemoRecorder recorder(update);
        WriteMixedStream(recorder, update);
        std::atomic<int> replayed { 0 };
        DemoRecorder player(replayed);
        player.mBuffer.SetData(recorder.mBuffer.GetData(), recorder.mBuffer.GetDataLength());
        int applied = 0;
        while (!player.AtStreamEnd()) {
            // A false result is taken as nothing more to read at this update, so the counter moves
            // on by one and the header is tried again. A gap of 20 updates is thus walked step by
            // step.
            if (!player.ReadHeader()) {
                ++replayed;
                continue;
            }
            DemoInput input;
            applied += player.ReadInput(input) ? 1 : 0;
        }
        benchmark::DoNotOptimize(applied);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(DemoStreamWriteAndRead)->Unit(benchmark::kMillisecond);

// A recorded run of 20,000 updates with input every few updates, replayed by
// the fast-forward to its end without a draw (the manual clock stands still).
static void DemoFastForwardReplay(benchmark::State& state)
{
    constexpr int kUpdates = 20000;
    std::atomic<int> recordedUpdate { 0 };
    DemoRecorder recorder(recordedUpdate);
    // The recorder watches the loop variable itself. Steps of 3 give 6,667 mouse moves, and every
    // tenth pass adds a character, 667 in all.
    for (recordedUpdate = 0; recordedUpdate < kUpdates; recordedUpdate += 3) {
        recorder.RecordMousePosition(100 + recordedUpdate % 50, 100 + recordedUpdate % 40);
        if (recordedUpdate % 30 == 0)
            recorder.RecordMessage({ 0, WM_CHAR, 'x', 0 }, true, false);
    }
    // The loop leaves the counter at 20,001. It is set back so that the closing filler is written
    // at the exact length of the run.
    recordedUpdate = kUpdates;
    recorder.WriteCommand(DemoFiller);

    ScopedFakePlatform platform;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<BenchApp>();
        app->Init();
        Widget widget;
        widget.Resize(0, 0, 400, 300);
        app->mWidgetManager->AddWidget(&widget);
        app->mWidgetManager->SetFocus(&widget);
        app->mDemoBuffer.SetData(recorder.mBuffer.GetData(), recorder.mBuffer.GetDataLength());
        app->mPlayingDemo = true;
        // The loading flags are set by hand, as no loading is run here.
        app->mLoaded = true;
        app->mDemoLoadingComplete = true;
        app->mLoadingThreadCompleted = true;
        // Length and jump target are equal, so the fast-forward spans the whole recording.
        app->mDemoLength = kUpdates;
        app->mDemoJumpTarget = kUpdates;
        state.ResumeTiming();
        // The test is on the update count, so it does not matter how many updates one TimingStep
        // makes.
        while (app->mUpdateCount < kUpdates)
            app->TimingStep(false);
        state.PauseTiming();
        // The widget lives on the stack and would be destroyed before the app, so it is taken out
        // of the manager and the app is ended first.
        app->mWidgetManager->RemoveWidget(&widget);
        app.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kUpdates);
}
BENCHMARK(DemoFastForwardReplay)->Unit(benchmark::kMillisecond);
