#include "framework/app/KolviAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakePlatform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Kolvi;

namespace {

class BenchApp : public KolviAppBase {
public:
    bool SkipChangeDirectory(const std::string&) override { return true; }
};

// A widget that counts the moves it sees.
class Counter : public Widget {
public:
    int mMoves = 0;
    void MouseMove(int, int) override { ++mMoves; }
};

} // namespace

// 10,000 mouse moves through the window procedure into the application's
// queue, then handed one by one to a widget manager with 100 widgets on an
// 800 x 600 window.
static void DispatchQueuedMouseMoves(benchmark::State& state)
{
    ScopedFakePlatform platform;
    auto app = std::make_unique<BenchApp>();
    app->mWidth = 800;
    app->mHeight = 600;
    app->Init();
    std::vector<std::unique_ptr<Counter>> widgets;
    for (int i = 0; i < 100; ++i) {
        widgets.push_back(std::make_unique<Counter>());
        widgets.back()->Resize((i % 10) * 80, (i / 10) * 60, 80, 60);
        app->mWidgetManager->AddWidget(widgets.back().get());
    }
    app->mMouseIn = true;
    const WindowId window = app->mHWnd->Id();

    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            app->MainWindowProc({ window, WM_MOUSEMOVE, 0, MakeLParam(i % 800, (i * 7) % 600) });
        app->ProcessQueuedMessages(false);
        benchmark::DoNotOptimize(app->mMessageQueue.size());
    }
    state.SetItemsProcessed(state.iterations() * 10000);

    for (auto& widget : widgets)
        app->mWidgetManager->RemoveWidget(widget.get());
    widgets.clear();
}
BENCHMARK(DispatchQueuedMouseMoves)->Unit(benchmark::kMillisecond);
