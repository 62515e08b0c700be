#include "framework/app/KolviAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gfx/DDAdapter.h"
#include "platform/gfx/DDScreen.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Kolvi;

namespace {

// A screen that only counts: the benchmark measures the cursor's own work.
class CountingScreen : public DDScreen {
public:
    GfxResult Present(const DDFrame&) override
    {
        ++mPresents;
        return GFX_OK;
    }
    bool ReadBack(std::vector<uint32_t>&, int&, int&) override { return false; }
    int GetPresentCount() const override { return mPresents; }

private:
    int mPresents = 0;
};

} // namespace

// The cursor thread's step between frames: the software cursor moved by a
// few pixels on an 800 x 600 primary surface (save under, erase, redraw),
// with a 32 x 32 cursor that has transparent pixels.
static void CursorSmallMove(benchmark::State& state)
{
    ScopedFakePlatform platform;
    auto app = std::make_unique<KolviAppBase>();
    app->mWidth = 800;
    app->mHeight = 600;
    WindowDesc desc;
    desc.mWidth = 800;
    desc.mHeight = 600;
    std::unique_ptr<Window> window = platform->GetWindows().CreateWindow(desc);
    DDAdapter adapter(
        [](Window*) -> std::unique_ptr<DDScreen> { return std::make_unique<CountingScreen>(); }, nullptr);
    auto display = std::make_unique<DDInterface>(app.get());
    display->mAdapter = &adapter;
    if (display->Init(window.get(), true) != DDInterface::RESULT_OK) {
        state.SkipWithError("display failed");
        return;
    }
    auto cursor = std::make_unique<DDImage>(display.get());
    std::vector<uint32_t> pixels(32 * 32, 0xFFFFFFFFu);
    for (int i = 0; i < 32; ++i)
        pixels[static_cast<size_t>(i) * 32 + i] = 0; // a transparent diagonal
    cursor->SetBits(pixels.data(), 32, 32);
    display->SetCursorImage(cursor.get());
    display->SetCursorPos(400, 300);
    int step = 0;
    for (auto _ : state) {
        const int dx = (step % 8) - 4;
        const int dy = ((step / 8) % 6) - 3;
        display->SetCursorPos(400 + dx, 300 + dy);
        ++step;
    }
    display->SetCursorImage(nullptr);
    cursor.reset();
    display.reset();
}
BENCHMARK(CursorSmallMove)->Unit(benchmark::kMicrosecond);
