#pragma once

#include "platform/gfx/DDScreen.h"

#include <thread>
#include <vector>

namespace Kolvi {

// A screen that keeps the frames it is shown: for tests and for windows
// nobody can see (no video, fake windows).
class RecordingDDScreen : public DDScreen {
public:
    RecordingDDScreen();

    GfxResult Present(const DDFrame& frame) override;
    bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) override;
    int GetPresentCount() const override { return mPresents; }

    // The frame last shown as 0xFFRRGGBB words, with its overlay (converted
    // when first asked for, so that presenting stays a copy).
    const std::vector<uint32_t>& GetPixels();
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    bool WasLastFullScreen() const { return mFullScreen; }
    // Presents made by a thread other than the one that made the screen.
    int GetOffThreadPresents() const { return mOffThreadPresents; }
    // The next presents answer this code (GFX_OK: show normally).
    GfxResult mFailWith = GFX_OK;

private:
    std::thread::id mOwner;
    std::vector<uint8_t> mFrame; // rows without padding
    DDPixelFormat mFormat;
    bool mConverted = false;
    std::vector<uint32_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;
    bool mFullScreen = false;
    bool mHasOverlay = false;
    DDOverlay mOverlay; // drawn over the frame
    int mPresents = 0;
    int mOffThreadPresents = 0;
};

} // namespace Kolvi
