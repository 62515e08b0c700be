#pragma once

#include "platform/gfx/GfxResult.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace Kolvi {

class D3DDevice;
class D3DDriver;
class D3DTexture;
class DDAdapter;
class DDDevice;
class DDSurface;
class DisplayHost;
class Window;

// The test's textures are A8R8G8B8 (true) or A4R4G4B4 (false).
extern bool gTestUseA8R8G8B8;

// A 32-bit picture for the 3D test: one 0xAARRGGBB word per pixel, rows
// without padding.
class D3DTestImage {
public:
    std::vector<uint32_t> mBits;
    int mWidth = 0;
    int mHeight = 0;

    D3DTestImage() = default;
    virtual ~D3DTestImage() = default;

    // Frees, then makes width x height pixels when both are positive.
    void Create(int width, int height);
    void Free();
    void FillRect(int x, int y, int width, int height, uint32_t color);
    // Every odd column white, every even one opaque black.
    void FillStripes();
    // Counts the wrong pixels of the region at the top left and tells
    // whether all of them are the same word as the first.
    int CheckUniformColor(uint32_t expected, int width, int height, bool& uniform) const;
    // Counts the pixels of the region at the top left that are not white in
    // odd columns or black in even ones.
    int CountStripeErrors(int width, int height) const;
    // Uploads the picture block by block into the texture and draws each
    // block at (x, y) plus its place; raises a D3DTester::TestException when
    // a call fails.
    void DrawToDevice(D3DDevice* device, D3DTexture* texture, int x, int y, uint32_t vertexColor) const;

    // The sum of the squared differences of red, green and blue.
    static int ColorDistance(uint32_t a, uint32_t b);
};

// Decides whether the video card may draw in 3D: it inspects the card, then
// draws known scenes on a small render target of its own and reads them
// back. The verdict (a failure reason, a warning and whether it is new) is
// kept in the settings under "Test3D" so that later runs on the same card
// skip the drawing, and passes through the demo stream.
class D3DTester {
public:
    class TestException : public std::exception {
    public:
        explicit TestException(std::string text)
            : mText(std::move(text))
        {
        }
        const char* what() const noexcept override { return mText.c_str(); }
        const std::string& GetText() const { return mText; }

    private:
        std::string mText;
    };

    DDDevice* mDD = nullptr;
    DDSurface* mPrimarySurface = nullptr; // the test's render target
    D3DTexture* mTextureSurface1 = nullptr;
    D3DTexture* mTextureSurface2 = nullptr;
    D3DDriver* mD3D = nullptr;
    D3DDevice* mD3DDevice = nullptr;
    // The settings key of the cache ("<application key>", values
    // "Test3D\..."); empty when there is none.
    std::string mRegKey;
    uint8_t mDisplayGUID[16] = {};
    std::string mDriver;
    std::string mDescription;
    D3DTestImage mTestImage; // the pixels read back from the render target
    std::string mFailureReason; // 3D must not be used
    std::string mWarning; // 3D is not recommended
    int mMinVidMemory = 0; // MB
    int mRecVidMemory = 0;
    bool mResultDirty = false;
    bool mFreshResult = false; // not taken from the cache
    int mDriverYear = 0;

    // app: the demo stream, the settings key and the demo playback flag
    // (null: none of them). adapter: where a display device is made when
    // the test is given none.
    D3DTester(DisplayHost* app, DDAdapter* adapter);
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;
    virtual ~D3DTester();

    void SetVidMemoryConstraints(int minimum, int recommended);
    // The whole run; dd is the display's device (null: one is made).
    void TestD3D(Window* window, DDDevice* dd);
    bool Fail(const std::string& text);
    bool Warn(const std::string& text);

    // Raises a TestException "DXError - step: NAME" for a failure.
    static void DXError(GfxResult result, const char* step);

    // The steps, public for tests.
    bool Setup(Window* window, DDDevice* dd);
    bool CheckCachedResult();
    bool CheckCardLists();
    bool RunTests();
    void CopyPrimaryToTestImage();
    void WriteCache();
    void ReleaseObjects();

private:
    // One drawn test: the states, the two fills, the read-back.
    void DrawScene(uint32_t srcBlend, const char* srcStep, uint32_t destBlend, const char* destStep,
        bool modulateAlpha, bool stripes, uint32_t fill1, uint32_t color1, bool second, uint32_t fill2,
        uint32_t color2);
    bool BlendTest(uint32_t srcBlend, const char* srcStep, uint32_t destBlend, const char* destStep,
        bool modulateAlpha, uint32_t fill1, uint32_t color1, uint32_t fill2, uint32_t color2,
        uint32_t expected, const char* failText, const char* warnText);

    DisplayHost* mApp;
    DDAdapter* mAdapter;
};

} // namespace Kolvi
