#include "framework/app/KolviAppBase.h"
#include "framework/diagnostics/DeveloperToolsInstall.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Win32Codes.h"

#include <memory>

// The program's entry point. Until the game's own application object exists,
// the framework's application runs with one full-window widget, so that the
// window, the main loop, drawing and input can be seen working.

namespace {

using namespace Kolvi;

class WelcomeWidget : public Widget {
public:
    WelcomeWidget()
        : mTitleFont(nullptr, "SansSerif", 28, 0, true)
        , mTextFont(nullptr, "SansSerif", 12)
    {
    }

    void Update() override
    {
        Widget::Update();
        ++mTicks;
        MarkDirty();
    }

    void Draw(Graphics* g) override
    {
        // A slow vertical colour drift, drawn in bands.
        for (int y = 0; y < mHeight; y += 8) {
            int shade = (y * 160) / (mHeight > 0 ? mHeight : 1);
            int phase = (mTicks / 4 + y / 8) % 128;
            int drift = phase < 64 ? phase : 127 - phase;
            g->SetColor(Color(20 + shade / 4, 40 + drift, 90 + shade / 2));
            g->FillRect(0, y, mWidth, 8);
        }
        g->SetColor(Color(255, 255, 255));
        g->SetFont(&mTitleFont);
        g->DrawString("Vorns", 40, 120);
        g->SetFont(&mTextFont);
        g->DrawString("The game is being built. Press Escape to close.", 40, 160);
        if (mMouseX >= 0) {
            g->SetColor(Color(255, 220, 80));
            g->FillRect(mMouseX - 3, mMouseY - 3, 7, 7);
        }
    }

    void MouseMove(int x, int y) override
    {
        Widget::MouseMove(x, y);
        mMouseX = x;
        mMouseY = y;
    }

    void KeyDown(int key) override
    {
        Widget::KeyDown(key);
        if (key == VK_ESCAPE)
            gAppBase->Shutdown();
    }

private:
    SysFont mTitleFont;
    SysFont mTextFont;
    int mTicks = 0;
    int mMouseX = -1;
    int mMouseY = -1;
};

class VornsApp : public KolviAppBase {
public:
    VornsApp()
    {
        mProductName = "Vorns";
        mTitle = "Vorns";
        mRegistryKey = "Vorns";
        mWidth = 800;
        mHeight = 600;
    }
};

} // namespace

int main()
{
    InstallDeveloperTools();
    auto app = std::make_unique<VornsApp>();
    app->Init();
    if (!app->mInitialized)
        return 1;
    WelcomeWidget welcome;
    welcome.Resize(0, 0, app->mWidth, app->mHeight);
    app->mWidgetManager->AddWidget(&welcome);
    app->mWidgetManager->SetFocus(&welcome);
    app->Start();
    app->mWidgetManager->RemoveWidget(&welcome);
    return 0;
}
