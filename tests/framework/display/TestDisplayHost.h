/*
 * Stands in for the application in display tests, answering the display's questions from public
 * fields. The getters read those fields at the time of the call, so a test can change one between
 * two redraws and see the effect. Calls about images and 3D go the other way, to the display in
 * mDDInterface, and do nothing or report failure while that pointer is null. A test that wants
 * them must set the pointer itself, and must clear it before the display is gone.
 */
#pragma once

#include "framework/display/DisplayHost.h"
#include "framework/display/DisplayInterface.h"
#include "framework/graphics/ImageHost.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/Window.h"

#include <memory>
#include <set>
#include <string>

namespace KolviTest {

// The application as the display sees it: what the display reads, kept in
// fields named as the application names them; settings written to the
// installed platform's store under mRegistryKey; and, as the host of the
// display's images, the display's format and 3D textures once mDDInterface
// is set, with the set of live images. Playback of a demo gives nothing
// back.
class TestDisplayHost : public Kolvi::DisplayHost, public Kolvi::ImageHost {
public:
    int mWidth = 640;
    int mHeight = 480;
    int mFullScreenBits = 16;
    bool mWaitForVSync = false;
    bool mSoftVSyncWait = true;
    bool mFullScreenPageFlip = true;
    bool mMessageBoxUp = false;
    bool mMinimized = false;
    bool mTest3D = false;
    bool mAutoEnable3D = false;
    int mMinVidMemory3D = 6;
    int mRecommendedVidMemory3D = 14;
    std::string mRegistryKey;
    bool mPlayingDemo = false;
    // Calls of Hardware3DTested.
    int mTested = 0;
    Kolvi::DisplayInterface* mDDInterface = nullptr; // not owned
    // Owned here, unlike the display, so the window lives until it is reset or the host is
    // destroyed.
    std::unique_ptr<Kolvi::Window> mHWnd;
    // Holds plain pointers without owning the images. Registering the same image twice leaves one
    // entry.
    std::set<Kolvi::MemoryImage*> mImageSet;

    TestDisplayHost() = default;
    // The display and its images keep referring to this very object through GetDisplayImageHost,
    // so a copy would be a second host that none of them knows.
    TestDisplayHost(const TestDisplayHost&) = delete;
    TestDisplayHost& operator=(const TestDisplayHost&) = delete;

    Kolvi::ImageHost* GetDisplayImageHost() override { return this; }
    int GetDisplayWidth() const override { return mWidth; }
    int GetDisplayHeight() const override { return mHeight; }
    int GetFullScreenBits() const override { return mFullScreenBits; }
    bool GetWaitForVSync() const override { return mWaitForVSync; }
    bool GetSoftVSyncWait() const override { return mSoftVSyncWait; }
    bool GetFullScreenPageFlip() const override { return mFullScreenPageFlip; }
    bool IsMessageBoxUp() const override { return mMessageBoxUp; }
    bool IsMinimized() const override { return mMinimized; }
    bool GetTest3D() const override { return mTest3D; }
    bool GetAutoEnable3D() const override { return mAutoEnable3D; }
    int GetMinVidMemory3D() const override { return mMinVidMemory3D; }
    int GetRecommendedVidMemory3D() const override { return mRecommendedVidMemory3D; }
    std::string GetSettingsKey() const override { return mRegistryKey; }
    void Hardware3DTested() override { ++mTested; }
    bool IsPlayingDemo() const override { return mPlayingDemo; }
    // The argument is both input and output in a demo, so leaving it alone means that the value
    // the display found itself stands.
    void DemoSyncString(std::string&) override { }
    void DemoSyncBool(bool&) override { }

    bool WriteRegistryString(const std::string& name, const std::string& text) override
    {
        // Trailing separators of either kind are cut off, so a key with "\\" at its end and one
        // without it reach the same place in the store. A key that is empty, or made of separators
        // alone, gives false and writes nothing.
        std::string key = mRegistryKey;
        while (!key.empty() && (key.back() == '\\' || key.back() == '/'))
            key.pop_back();
        if (key.empty())
            return false;
        Kolvi::SettingValue value;
        value.mType = Kolvi::REG_SZ;
        // The bytes are the text alone, without a terminating zero, so a reader has to go by the
        // length.
        value.mData.assign(text.begin(), text.end());
        return Kolvi::GetPlatform().GetSettings().WriteValue(key, name, value);
    }

    void RegisterImage(Kolvi::MemoryImage* image) override { mImageSet.insert(image); }
    void UnregisterImage(Kolvi::MemoryImage* image) override
    {
        // Erasing an image that was not registered does no harm. The texture is dropped as well,
        // so the display does not keep 3D data under the address of an image that is going away.
        mImageSet.erase(image);
        DropImageTexture(image);
    }
    void DropImageTexture(Kolvi::MemoryImage* image) override
    {
        if (mDDInterface != nullptr)
            mDDInterface->Remove3DData(image);
    }
    bool IsHardware3DOn() const override { return mDDInterface != nullptr && mDDInterface->Is3D(); }
    const Kolvi::NativeDisplay* GetNativeDisplay() const override
    {
        const Kolvi::NativeDisplay* display
            = mDDInterface != nullptr ? mDDInterface->GetNativeDisplay() : nullptr;
        // Falls back to the base class both without a display and when the display has no native
        // format to give. The class name in the call is needed, because a plain call would come
        // back to this override and recurse.
        return display != nullptr ? display : ImageHost::GetNativeDisplay();
    }
    bool ReadTexture(Kolvi::MemoryImage* image, uint32_t* bits) override
    {
        // Without a display this returns false and leaves bits unwritten.
        return mDDInterface != nullptr && mDDInterface->ReadTexture(image, bits);
    }
};

} // namespace KolviTest
