/*
 * Runs the display on the real system platform and checks that what widgets draw is what SDL
 * shows, for a 32-bit, a 5-6-5 and a 5-5-5 desktop. The fixture installs its own platform for the
 * length of a test. The test then draws through Graphics, presents with Redraw, reads the rendered
 * picture back and compares it with the draw surface. The picture comes back with 8 bits a
 * channel, so it is first narrowed to the format under test.
 */
#include "DisplayTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/system/SystemPlatform.h"

#include <bit>
#include <ostream>

using namespace Kolvi;

// The display on the system platform: SDL's dummy video driver (set by the
// test main) with a real window, renderer and streaming texture.

namespace {

class SdlDisplayTest : public ::testing::TestWithParam<DDPixelFormat> {
protected:
    std::unique_ptr<Platform> mPlatform = CreateSystemPlatform();
    // Read before the constructor body installs the new platform, since member initialisers run
    // first. The destructor body puts it back before mPlatform is destroyed, so the installed
    // pointer does not outlive its object.
    Platform* mPrevious = GetInstalledPlatform();

    SdlDisplayTest() { InstallPlatform(mPlatform.get()); }
    ~SdlDisplayTest() override { InstallPlatform(mPrevious); }
};

// The 0xFFRRGGBB word cut to the format's widths, as stored.
uint32_t Narrow(uint32_t argb, const DDPixelFormat& format)
{
    // Drops the low bits of an 8-bit value and moves the rest under the mask: 255 with mask 0xF800
    // becomes 31, then 0xF800. The mask must be one unbroken run of 1 to 8 bits, or the shifts go
    // wrong.
    auto channel = [](uint32_t value, uint32_t mask) {
        const int shift = std::countr_zero(mask);
        const int bits = std::popcount(mask);
        return ((value >> (8 - bits)) << shift) & mask;
    };
    return channel(argb >> 16 & 0xFF, format.mRedMask) | channel(argb >> 8 & 0xFF, format.mGreenMask)
        | channel(argb & 0xFF, format.mBlueMask);
}

} // namespace

namespace Kolvi {
// Placed in the namespace of DDPixelFormat so that GoogleTest finds it. The bit count is written
// before std::hex and so stays decimal, as in "16-bit f800".
void PrintTo(const DDPixelFormat& format, std::ostream* out)
{
    *out << format.mBitCount << "-bit " << std::hex << format.mRedMask;
}
} // namespace Kolvi

TEST_P(SdlDisplayTest, An800x600WindowShowsTheFramesTheWidgetsDraw)
{
    const DDPixelFormat format = GetParam();
    // Has to be set before Init, which takes the display's format from the desktop.
    mPlatform->GetGraphics().GetConfig().mDesktopFormat = format;
    ASSERT_TRUE(mPlatform->GetWindows().StartVideo());
    auto app = std::make_unique<KolviTest::TestDisplayHost>();
    app->mWidth = 800;
    app->mHeight = 600;
    WindowDesc desc;
    desc.mWidth = 800;
    desc.mHeight = 600;
    desc.mVisible = true;
    std::unique_ptr<Window> window = mPlatform->GetWindows().CreateWindow(desc);
    ASSERT_TRUE(window);
    auto display = std::make_unique<DDInterface>(app.get());
    ASSERT_EQ(display->Init(window.get(), true), DDInterface::RESULT_OK) << display->mErrorString;
    EXPECT_EQ(display->mRGBBitCount, format.mBitCount);
    ASSERT_NE(display->GetScreenImage(), nullptr);

    {
        // The scope ends the Graphics object before the frame is presented. It paints the left
        // half red and the upper right quarter blue.
        Graphics g(display->GetScreenImage());
        g.SetColor(Color(255, 0, 0));
        g.FillRect(0, 0, 400, 600);
        g.SetColor(Color(0, 0, 255));
        g.FillRect(400, 0, 400, 300);
    }
    auto* screen = dynamic_cast<SdlDDScreen*>(mPlatform->GetGraphics().GetCurrentScreen());
    ASSERT_NE(screen, nullptr);
    const int offThread = screen->GetOffThreadCalls();
    ASSERT_TRUE(display->Redraw(nullptr));
    std::vector<uint32_t> shown;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(screen->ReadBack(shown, width, height));
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    const std::vector<uint32_t> drawn = KolviTest::SurfacePixels(display->mDrawSurface);
    // The step of 97 shares no factor with the width of 800, so the samples move across the
    // columns instead of hitting the same few. The mask leaves out bits that carry no colour.
    for (size_t i = 0; i < shown.size(); i += 97)
        ASSERT_EQ(Narrow(shown[i], format), drawn[i] & format.RgbMask()) << "pixel " << i;
    EXPECT_EQ(Narrow(shown[10], format) & format.mBlueMask, 0u); // the red half
    EXPECT_EQ(Narrow(shown[500], format) & format.mRedMask, 0u); // the blue quarter
    EXPECT_EQ(screen->GetOffThreadCalls(), offThread);

    // The display was given plain pointers to the window and the host, so it has to go first.
    display.reset();
    window.reset();
    app.reset();
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlDisplayTest,
    ::testing::Values(DDPixelFormat::X8R8G8B8(), DDPixelFormat::R5G6B5(), DDPixelFormat::X1R5G5B5()));
