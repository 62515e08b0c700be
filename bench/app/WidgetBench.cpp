/*
 * Measures a widget manager's work per frame on a fixed tree of panels over a memory image, first
 * the update pass alone, then update and draw together. Each case builds its own WidgetTree before
 * its timed loop starts. The animated children mark themselves dirty in Update, which gives the
 * DrawScreen that follows something to repaint.
 */
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A panel that fills its rectangle; some mark themselves dirty every update.
class PanelWidget : public Kolvi::Widget {
public:
    bool mAnimated = false;

    void Update() override
    {
        Widget::Update();
        if (mAnimated)
            MarkDirty();
    }
    void Draw(Kolvi::Graphics* g) override
    {
        g->SetColor(Kolvi::Color(40, 80, 120));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

// 50 top-level panels of 80 x 60 in a 10 x 5 grid over 800 x 600, each with
// 9 children: 500 widgets. One child per panel is animated: 50 dirty a frame.
struct WidgetTree {
    Kolvi::MemoryImage mScreen;
    Kolvi::WidgetManager mManager { nullptr };
    std::vector<std::unique_ptr<PanelWidget>> mWidgets;

    WidgetTree()
    {
        mScreen.Create(800, 600);
        mManager.SetSize(800, 600);
        mManager.mImage = &mScreen;
        for (int panel = 0; panel < 50; ++panel) {
            auto top = std::make_unique<PanelWidget>();
            // Rows step by 120 while a panel is 60 high: panel 23 lands at (240, 240).
            top->Resize((panel % 10) * 80, (panel / 10) * 120, 80, 60);
            for (int i = 0; i < 9; ++i) {
                auto child = std::make_unique<PanelWidget>();
                child->Resize((i % 3) * 26, (i / 3) * 20, 24, 18);
                child->mAnimated = i == 4;
                top->AddWidget(child.get());
                mWidgets.push_back(std::move(child));
            }
            mManager.AddWidget(top.get());
            mWidgets.push_back(std::move(top));
        }
        // Draws once here so that the first paint of the new tree stays out of the timed loops.
        mManager.DrawScreen();
    }
    // Runs before the members are destroyed, so the manager drops its raw pointers while mWidgets
    // still owns the widgets.
    ~WidgetTree() { mManager.RemoveAllWidgets(false, true); }
};

void BM_WidgetUpdatePass(benchmark::State& state)
{
    WidgetTree tree;
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.mManager.UpdateFrame());
    // 50 panels with 9 children each make 50 * 10 = 500.
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_WidgetUpdatePass);

void BM_WidgetUpdateAndDraw(benchmark::State& state)
{
    WidgetTree tree;
    for (auto _ : state) {
        tree.mManager.UpdateFrame();
        benchmark::DoNotOptimize(tree.mManager.DrawScreen());
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_WidgetUpdateAndDraw);

} // namespace
