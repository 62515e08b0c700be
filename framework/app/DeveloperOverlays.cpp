/*
 * Draws short texts into small images: the frame rate, the mouse position and the playback time
 * left. The frame rate and the mouse position share gDebugOverlayImage, so the latest update of
 * either replaces the other's text; the demo time has its own image. Images and fonts are made on
 * first use and stay until DeleteDeveloperOverlays. The frame counter and its stopwatch run
 * together: both restart whenever a rate is shown.
 */
#include "framework/app/DeveloperOverlays.h"

#include "framework/app/KolviAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/StringUtil.h"
#include "platform/Platform.h"

#include <memory>

namespace Kolvi {

Image* gDebugOverlayImage = nullptr;
Image* gDemoTimeImage = nullptr;

int gFpsFrameCount = 0;
int gFps = 0;
bool gFpsReset = false;
uint32_t gDemoTimeLastDraw = 0;

namespace {

// The stopwatch reads the platform's high-resolution clock.
class PlatformCounter : public StopwatchCounter {
public:
    int64_t Reading() const override { return static_cast<int64_t>(GetPlatform().GetClock().PerformanceCounter()); }
    int64_t Frequency() const override
    {
        return static_cast<int64_t>(GetPlatform().GetClock().PerformanceFrequency());
    }
};

const PlatformCounter gPlatformCounter;

// Each overlay has its own font.
enum OverlayFont { FONT_FPS, FONT_MOUSE, FONT_DEMO_TIME, FONT_COUNT };
std::unique_ptr<SysFont> gOverlayFonts[FONT_COUNT];

SysFont* OverlayFontFor(OverlayFont which)
{
    if (!gOverlayFonts[which])
        gOverlayFonts[which] = std::make_unique<SysFont>(nullptr, "Tahoma", 8, 0, false, false, false);
    return gOverlayFonts[which].get();
}

// A 50-pixel-wide surface image, the font's height + 4 high, made once.
Image* OverlayImage(Image*& image, Font* font)
{
    // The first font to ask fixes the height for as long as the image lives. Without an
    // application the result stays null, and RenderOverlayText then draws nothing.
    if (image == nullptr && gAppBase != nullptr)
        image = gAppBase->MakeOverlayImage(50, font->GetHeight() + 4);
    return image;
}

void RenderOverlayText(Image* image, Font* font, const std::string& text)
{
    if (image == nullptr)
        return;
    Graphics g(image);
    g.SetFont(font);
    g.SetColor(Color(0u));
    // Covers the previous text, which would otherwise show through the new one.
    g.FillRect(0, 0, image->mWidth, image->mHeight);
    g.SetColor(Color(0xFFFFFFu));
    g.DrawString(text, 2, font->GetAscent());
    // Counted as changed, so that a texture copy is made again; the surface
    // that was drawn on keeps its pixels.
    if (auto* memory = dynamic_cast<MemoryImage*>(image))
        ++memory->mChangeCount;
}

} // namespace

// Defined after gPlatformCounter in the same file, so the counter is constructed first.
Stopwatch gFpsStopwatch(&gPlatformCounter);

// The caller owns the new image.
DDImage* KolviAppBase::MakeOverlayImage(int width, int height)
{
    DDImage* image = NewDisplayImage();
    image->Create(width, height);
    image->ForceAlphaFlags(false, false);
    image->SetVolatile(true);
    // A surface image: outside 3D its pixels live on the display's surface.
    image->mPurged = false;
    image->mWantSurface = true;
    image->PurgeBits();
    return image;
}

void RestartFpsCounter()
{
    gFpsStopwatch.Start();
    gFpsFrameCount = 0;
    gFps = 0;
    // Lets the next UpdateFpsOverlay pass its one-second wait, so the 0 appears at once.
    gFpsReset = true;
}

// Must be called once per drawn frame, as each call counts as one. The text is rendered again at
// most about once a second, apart from a reset.
void UpdateFpsOverlay()
{
    ++gFpsFrameCount;
    if (gFpsStopwatch.GetElapsedMs() < 1000.0 && !gFpsReset)
        return;
    gFpsStopwatch.Stop();
    if (gFpsReset) {
        gFpsReset = false;
        gFps = 0;
    } else {
        // Divides by the time that really passed, which may exceed a second, and rounds to the
        // nearest whole: 90 frames in 1500 ms give 60.
        gFps = static_cast<int>(gFpsFrameCount * 1000 / gFpsStopwatch.GetElapsedMs() + 0.5);
    }
    gFpsStopwatch.Start();
    gFpsFrameCount = 0;
    SysFont* font = OverlayFontFor(FONT_FPS);
    RenderOverlayText(OverlayImage(gDebugOverlayImage, font), font, FormatString("FPS: %d", gFps));
}

void UpdateMouseOverlay(int x, int y)
{
    SysFont* font = OverlayFontFor(FONT_MOUSE);
    RenderOverlayText(OverlayImage(gDebugOverlayImage, font), font, FormatString("%d,%d", x, y));
}

void UpdateDemoTimeOverlay()
{
    if (gAppBase == nullptr)
        return;
    const uint32_t now = GetPlatform().GetClock().TickCount();
    // The unsigned difference stays right when the tick count wraps past zero. The wait shrinks as
    // playback speeds up: with a multiplier of 4 a refresh is due after 250 ms.
    if (static_cast<double>(now - gDemoTimeLastDraw) < 1000.0 / gAppBase->mUpdateMultiplier)
        return;
    gDemoTimeLastDraw = now;
    // The playback time left, in milliseconds (64-bit: a long demo cannot
    // overflow it).
    const long long t = static_cast<long long>(gAppBase->mDemoLength - static_cast<long long>(gAppBase->mUpdateCount))
        * gAppBase->mFrameTime;
    SysFont* font = OverlayFontFor(FONT_DEMO_TIME);
    // Hours, minutes and seconds: 3725000 ms gives 1, then 62 % 60 = 2, then 3725 - 3720 = 5,
    // shown as 01:02:05.
    RenderOverlayText(OverlayImage(gDemoTimeImage, font), font,
        FormatString("%02lld:%02lld:%02lld", t / 3600000, (t / 60000) % 60, t / 1000 - (t / 60000) * 60));
}

void DeleteDeveloperOverlays()
{
    delete gDebugOverlayImage;
    // Cleared so that a later update makes a new image instead of drawing on a deleted one.
    gDebugOverlayImage = nullptr;
    delete gDemoTimeImage;
    gDemoTimeImage = nullptr;
    for (auto& font : gOverlayFonts)
        font.reset();
}

} // namespace Kolvi
