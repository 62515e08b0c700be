#pragma once

#include "DisplayTestSupport.h"

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/fake/FakeDirect3D.h"
#include "platform/gfx/D3DDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace KolviTest {

// Images whose textures belong to the 3D interface under test.
class D3DImageHost : public Kolvi::ImageHost {
public:
    Kolvi::D3DInterface* mD3D = nullptr;
    bool m3D = true;

    void DropImageTexture(Kolvi::MemoryImage* image) override
    {
        if (mD3D != nullptr)
            mD3D->Remove3DData(image);
    }
    bool IsHardware3DOn() const override { return m3D; }
    bool ReadTexture(Kolvi::MemoryImage* image, uint32_t* bits) override
    {
        return mD3D != nullptr && mD3D->ReadTextures(image, bits);
    }
};

// The display on the fake platform drawing through the recording 3D device.
class D3DTest : public DisplayTest {
protected:
    Kolvi::FakeD3DSystem mFake;
    Kolvi::ScopedD3DSystem mScoped { &mFake };
    D3DImageHost mHost;

    ~D3DTest() override
    {
        if (mDisplay)
            mDisplay->mD3DInterface->Cleanup();
        mHost.mD3D = nullptr;
    }

    // The display with 3D on; the recording starts empty.
    Kolvi::D3DInterface& Init3D()
    {
        MakeDisplay();
        mDisplay->mIs3D = true;
        EXPECT_EQ(InitDisplay(true), Kolvi::DDInterface::RESULT_OK);
        mHost.mD3D = mDisplay->mD3DInterface;
        mFake.ClearRecording();
        return *mDisplay->mD3DInterface;
    }

    Kolvi::D3DInterface& D3D() { return *mDisplay->mD3DInterface; }

    // An image of the host, every pixel the colour.
    std::unique_ptr<Kolvi::MemoryImage> MakeImage(int width, int height, uint32_t color)
    {
        auto image = std::make_unique<Kolvi::MemoryImage>(&mHost);
        std::vector<uint32_t> bits(static_cast<size_t>(width) * height, color);
        image->SetBits(bits.data(), width, height);
        return image;
    }

    // The draws of one primitive type.
    std::vector<Kolvi::FakeD3DDraw> Draws(Kolvi::D3DPrimitiveType type) const
    {
        std::vector<Kolvi::FakeD3DDraw> out;
        for (const Kolvi::FakeD3DDraw& draw : mFake.GetDraws()) {
            if (draw.mType == type)
                out.push_back(draw);
        }
        return out;
    }

    int CountCalls(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& call : mFake.GetCalls())
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

// Sets the device limits for a test and puts the defaults back.
struct TextureLimits {
    int mSaved[5];
    TextureLimits(int minimum, int maximum, int aspect)
        : mSaved { Kolvi::gD3DMinTextureWidth, Kolvi::gD3DMinTextureHeight, Kolvi::gD3DMaxTextureWidth,
            Kolvi::gD3DMaxTextureHeight, Kolvi::gD3DMaxTextureAspectRatio }
    {
        Kolvi::gD3DMinTextureWidth = Kolvi::gD3DMinTextureHeight = minimum;
        Kolvi::gD3DMaxTextureWidth = Kolvi::gD3DMaxTextureHeight = maximum;
        Kolvi::gD3DMaxTextureAspectRatio = aspect;
    }
    ~TextureLimits()
    {
        Kolvi::gD3DMinTextureWidth = mSaved[0];
        Kolvi::gD3DMinTextureHeight = mSaved[1];
        Kolvi::gD3DMaxTextureWidth = mSaved[2];
        Kolvi::gD3DMaxTextureHeight = mSaved[3];
        Kolvi::gD3DMaxTextureAspectRatio = mSaved[4];
    }
};

} // namespace KolviTest
