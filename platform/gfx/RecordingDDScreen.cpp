#include "platform/gfx/RecordingDDScreen.h"

#include "platform/gfx/DDAdapter.h"

namespace Kolvi {

RecordingDDScreen::RecordingDDScreen()
    : mOwner(std::this_thread::get_id())
{
}

GfxResult RecordingDDScreen::Present(const DDFrame& frame)
{
    if (std::this_thread::get_id() != mOwner)
        ++mOffThreadPresents;
    if (GfxFailed(mFailWith))
        return mFailWith;
    DDFrameToArgb(frame, mPixels);
    mWidth = frame.mWidth;
    mHeight = frame.mHeight;
    mFullScreen = frame.mFullScreen;
    ++mPresents;
    return GFX_OK;
}

bool RecordingDDScreen::ReadBack(std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (mPresents == 0)
        return false;
    pixels = mPixels;
    width = mWidth;
    height = mHeight;
    return true;
}

std::unique_ptr<DDAdapter> CreateFakeDDAdapter(WindowSystem* windows)
{
    auto adapter = std::make_unique<DDAdapter>(
        [](Window*) -> std::unique_ptr<DDScreen> { return std::make_unique<RecordingDDScreen>(); }, windows);
    adapter->GetConfig().mMonitorFrequency = 60;
    adapter->GetConfig().mIdentifier.mDriver = "fake.drv";
    adapter->GetConfig().mIdentifier.mDescription = "Fake Display Adapter";
    return adapter;
}

} // namespace Kolvi
