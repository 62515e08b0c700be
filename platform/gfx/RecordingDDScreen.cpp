/*
 * Keeps an unpadded copy of the last frame shown and turns it into ARGB words only when asked.
 * Present stores the pixels with their format, size and overlay and marks the conversion stale;
 * GetPixels converts at most once for each stored frame, and ReadBack copies out its result.
 */
#include "platform/gfx/RecordingDDScreen.h"

#include <cstring>

namespace Kolvi {

RecordingDDScreen::RecordingDDScreen()
    : mOwner(std::this_thread::get_id())
{
}

GfxResult RecordingDDScreen::Present(const DDFrame& frame)
{
    if (std::this_thread::get_id() != mOwner)
        ++mOffThreadPresents;
    // A failing code leaves the earlier frame, its size and the present count untouched; only the
    // off-thread count may have moved.
    if (GfxFailed(mFailWith))
        return mFailWith;
    const size_t rowBytes = static_cast<size_t>(frame.mWidth) * frame.mFormat.BytesPerPixel();
    mFrame.resize(rowBytes * static_cast<size_t>(frame.mHeight));
    for (int y = 0; y < frame.mHeight; ++y)
        std::memcpy(
            mFrame.data() + rowBytes * y, frame.mPixels + static_cast<size_t>(y) * frame.mPitch, rowBytes);
    mFormat = frame.mFormat;
    mConverted = false;
    mWidth = frame.mWidth;
    mHeight = frame.mHeight;
    mFullScreen = frame.mFullScreen;
    mHasOverlay = frame.mOverlay != nullptr;
    if (mHasOverlay)
        mOverlay = *frame.mOverlay;
    ++mPresents;
    return GFX_OK;
}

const std::vector<uint32_t>& RecordingDDScreen::GetPixels()
{
    if (!mConverted) {
        DDFrame frame;
        frame.mPixels = mFrame.data();
        // Present packed the rows, so 100 pixels of 2 bytes give a pitch of 200, whatever pitch
        // the frame came with.
        frame.mPitch = mWidth * mFormat.BytesPerPixel();
        frame.mWidth = mWidth;
        frame.mHeight = mHeight;
        frame.mFormat = mFormat;
        DDFrameToArgb(frame, mPixels);
        if (mHasOverlay)
            DDComposeOverlay(mOverlay, mPixels, mWidth, mHeight);
        mConverted = true;
    }
    return mPixels;
}

bool RecordingDDScreen::ReadBack(std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (mPresents == 0)
        return false;
    pixels = GetPixels();
    width = mWidth;
    height = mHeight;
    return true;
}

} // namespace Kolvi
