#pragma once

#include "platform/gfx/DDTypes.h"
#include "platform/gfx/GfxResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kolvi {

class DDHeldFrame;

// A picture a screen draws over the frames it shows (the software cursor of
// a display whose frames stay in a 3D device): 0xAARRGGBB words, top row
// first, blended over the frame with its top-left corner at (mX, mY).
// mVersion moves whenever the pixels change.
struct DDOverlay {
    std::vector<uint32_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;
    int mX = 0;
    int mY = 0;
    uint32_t mVersion = 0;
};

// Blends the overlay over 0xFFRRGGBB words of a frame of the size given.
void DDComposeOverlay(const DDOverlay& overlay, std::vector<uint32_t>& frame, int width, int height);

// One frame of the primary surface handed to the screen.
struct DDFrame {
    const uint8_t* mPixels = nullptr; // first pixel of the top row
    int mPitch = 0; // bytes from one row to the next
    int mWidth = 0;
    int mHeight = 0;
    DDPixelFormat mFormat;
    // Full screen: the frame is scaled to fit the window, keeping its
    // proportions, centred between black bars (FramePlacement::Fit).
    bool mFullScreen = false;
    // The part that may differ from the frame shown before (null: all of
    // it): a screen may send only that part on.
    const DDRect* mChanged = nullptr;
    // Drawn over the frame; null: nothing.
    const DDOverlay* mOverlay = nullptr;
};

// Where the primary surface becomes visible: a window of the system, or a
// recorder in tests and headless runs. Every call but the constructor's
// owner check belongs to the main thread.
class DDScreen {
public:
    virtual ~DDScreen() = default;

    // Shows the frame; GFX_ERR_SURFACE_LOST when the window can no longer
    // show anything, GFX_ERR_INVALID_PIXEL_FORMAT for a format it cannot show.
    virtual GfxResult Present(const DDFrame& frame) = 0;
    // Shows a frame whose pixels the held frame keeps (frame gives its size
    // and placement, not its pixels); GFX_ERR_UNSUPPORTED when this screen
    // cannot, and the memory is shown instead.
    virtual GfxResult PresentHeld(const std::shared_ptr<DDHeldFrame>& held, const DDFrame& frame)
    {
        (void)held;
        (void)frame;
        return GFX_ERR_UNSUPPORTED;
    }
    // The pixels last shown, as 0xFFRRGGBB words, top row first; false when
    // nothing was shown yet.
    virtual bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) = 0;
    // Number of frames shown.
    virtual int GetPresentCount() const = 0;
    // The name of what draws for the 3D path on this screen (the renderer,
    // made now when need be), as the card's description; false when the
    // screen has no renderer.
    virtual bool DescribeRenderer(std::string& description)
    {
        (void)description;
        return false;
    }
};

// Whether a renderer's description (as DescribeRenderer gives it) names one
// that draws on the CPU: llvmpipe, softpipe, swrast, SDL's software
// renderer, SwiftShader.
bool IsSoftwareRasteriser(const std::string& description);

// The 0xFFRRGGBB word of one pixel of an RGB format, as a screen shows it:
// a narrow channel is widened by repeating its top bits (5-bit 31 is 255).
uint32_t DDPixelToArgb(uint32_t pixel, const DDPixelFormat& format);
// Converts a whole frame to 0xFFRRGGBB words.
void DDFrameToArgb(const DDFrame& frame, std::vector<uint32_t>& out);

} // namespace Kolvi
