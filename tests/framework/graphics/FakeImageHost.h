#pragma once

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/NativeDisplay.h"

#include <set>

// An application stand-in that keeps the set of live images and lets a test
// choose the display format, the 3D state and what the texture holds.
class FakeImageHost : public Kolvi::ImageHost {
public:
    std::set<Kolvi::MemoryImage*> mImages;
    Kolvi::NativeDisplay mDisplay;
    bool m3D = false;
    uint32_t mTextureFill = 0; // 0: no texture to read back
    int mDroppedTextures = 0;
    int mCleanupCount = 0;

    FakeImageHost() { mDisplay.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF); }

    void RegisterImage(Kolvi::MemoryImage* image) override { mImages.insert(image); }
    void UnregisterImage(Kolvi::MemoryImage* image) override
    {
        mImages.erase(image);
        DropImageTexture(image);
    }
    void DropImageTexture(Kolvi::MemoryImage*) override { ++mDroppedTextures; }
    bool IsHardware3DOn() const override { return m3D; }
    const Kolvi::NativeDisplay* GetNativeDisplay() const override { return &mDisplay; }
    bool ReadTexture(Kolvi::MemoryImage* image, uint32_t* bits) override
    {
        if (mTextureFill == 0)
            return false;
        for (size_t i = 0; i < image->GetPixelCount(); ++i)
            bits[i] = mTextureFill;
        return true;
    }
    void SetCleanupSharedImages() override { ++mCleanupCount; }
};
