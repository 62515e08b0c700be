/*
 * Sets up a 3D device on the display's draw surface, works out which texture sizes and formats may
 * be used, and tracks the images that own textures. A device must exist before CreateImageTexture
 * can do anything. The limits and formats found go into globals, so they are shared by the whole
 * program and not kept per interface. Each image points to its own texture set, while the
 * interface lists those images under a lock so that Cleanup can delete the sets before it releases
 * the device.
 */
#include "framework/display/D3DInterface.h"

#include "framework/display/D3DImageDrawing.h"
#include "framework/display/DDInterface.h"
#include "framework/display/DisplayHost.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Window.h"
#include "platform/gfx/D3DDevice.h"
#include "platform/gfx/DDSurface.h"

#include <algorithm>

// The device on the display's draw surface, its limits and formats, the
// textures of every image drawn with it, and the failure check of every call.

namespace Kolvi {

// The limits stay at a single 64 by 64 size until InitD3D reads the device's own.
int gD3DMinTextureWidth = 64;
int gD3DMinTextureHeight = 64;
int gD3DMaxTextureWidth = 64;
int gD3DMaxTextureHeight = 64;
int gD3DMaxTextureAspectRatio = 1;
// A mask of TEXFMT bits, cleared and rebuilt when InitD3D lists the device's formats.
int gD3DTextureFormats = 0;
bool gD3DLinearFilter = false;
bool gD3DSetRenderTargetFailed = false;
std::string gD3DErrorText;

// Gives one TEXFMT bit, or 0 for a format not used here, which changes nothing when it is OR-ed
// into the mask.
int RecognizeTextureFormat(const DDPixelFormat& format)
{
    if (format.mFlags == PIXEL_FORMAT_PALETTE8 && format.mBitCount == 8)
        return TEXFMT_PALETTE8;
    for (int bit : { TEXFMT_A8R8G8B8, TEXFMT_A4R4G4B4, TEXFMT_R5G6B5 }) {
        if (format == TextureFormatPixelFormat(bit))
            return bit;
    }
    return 0;
}

DDPixelFormat TextureFormatPixelFormat(int format)
{
    switch (format) {
    case TEXFMT_A8R8G8B8:
        return TextureFormatA8R8G8B8();
    case TEXFMT_A4R4G4B4:
        return TextureFormatA4R4G4B4();
    case TEXFMT_R5G6B5:
        return TextureFormatR5G6B5();
    case TEXFMT_PALETTE8:
        return DDPixelFormat::Palette8();
    default:
        return {};
    }
}

// Bytes per pixel: a 64 by 64 texture takes 16384 bytes at 4 and 4096 at 1. An unknown format
// counts as 0.
int TextureFormatBytes(int format)
{
    switch (format) {
    case TEXFMT_A8R8G8B8:
        return 4;
    case TEXFMT_A4R4G4B4:
    case TEXFMT_R5G6B5:
        return 2;
    case TEXFMT_PALETTE8:
        return 1;
    default:
        return 0;
    }
}

D3DInterface::D3DInterface(DisplayHost* app)
    : mApp(app)
{
    // The accelerated screen image draws through this interface from now on.
    DDImage3D::Set(&D3DImageDrawing::Instance());
    // Drops limits left in the globals by an earlier interface.
    gD3DMinTextureWidth = 64;
    gD3DMinTextureHeight = 64;
    gD3DMaxTextureWidth = 64;
    gD3DMaxTextureHeight = 64;
    gD3DMaxTextureAspectRatio = 1;
}

D3DInterface::~D3DInterface()
{
    Cleanup();
}

// Returns true on failure, so callers write "if (CheckDXError(...)) return". The text joins step
// and error name with a colon and stays in the global after later successes, until InitD3D clears
// it. Without an app only the registry write is skipped.
bool D3DInterface::CheckDXError(DisplayHost* app, GfxResult result, const char* step)
{
    if (!GfxFailed(result))
        return false;
    gD3DErrorText = std::string(step) + ": " + GetDirectXErrorString(result);
    if (app != nullptr)
        app->WriteRegistryString("Test3D\\RuntimeError", gD3DErrorText);
    return true;
}

bool D3DInterface::InitFromDDInterface(DDInterface* display)
{
    // mDD7 is used when it is set, with mDD as the fallback.
    DDDevice* dd = display->mDD7 != nullptr ? display->mDD7 : display->mDD;
    return InitD3D(dd, display->mDrawSurface, display->mHWnd, display->mWidth, display->mHeight);
}

bool D3DInterface::InitD3D(DDDevice* dd, DDSurface* drawSurface, Window* window, int width, int height)
{
    gD3DErrorText.clear();
    mDD = dd;
    mHWnd = window;
    mWidth = width;
    mHeight = height;

    // A missing surface is turned into an error code so that it is recorded like any other failed
    // step.
    if (CheckDXError(drawSurface != nullptr ? GFX_OK : GFX_E_NO_INTERFACE, "Query DrawSurface"))
        return false;
    ReleaseDDObject(mDrawSurface);
    // The interface holds its own reference, which Cleanup gives back.
    drawSurface->AddRef();
    mDrawSurface = drawSurface;

    ReleaseDDObject(mD3D);
    if (CheckDXError(GetD3DSystem().QueryDriver(mDD, &mD3D), "QueryInterface IID_IDirect3D7"))
        return false;
    ReleaseDDObject(mD3DDevice);
    if (CheckDXError(mD3D->CreateDevice(mDrawSurface, &mD3DDevice), "CreateDevice IID_IDirect3DHALDevice"))
        return false;

    D3DDeviceCaps caps;
    if (CheckDXError(mD3DDevice->GetCaps(caps), ""))
        return false;
    gD3DMinTextureWidth = caps.mMinTextureWidth;
    gD3DMinTextureHeight = caps.mMinTextureHeight;
    gD3DMaxTextureWidth = caps.mMaxTextureWidth;
    gD3DMaxTextureHeight = caps.mMaxTextureHeight;
    gD3DMaxTextureAspectRatio = caps.mMaxTextureAspectRatio;
    gD3DLinearFilter = false;
    // A width of 0 is taken as no usable limits. Otherwise sizes are held between 1 and 1024, so a
    // reported 2048 becomes 1024, and an aspect ratio of 0 becomes 65536, which no size in that
    // range can exceed.
    if (caps.mMaxTextureWidth != 0) {
        gD3DMaxTextureWidth = std::min(gD3DMaxTextureWidth, 1024);
        gD3DMaxTextureHeight = std::min(gD3DMaxTextureHeight, 1024);
        gD3DMinTextureWidth = std::max(gD3DMinTextureWidth, 1);
        gD3DMinTextureHeight = std::max(gD3DMinTextureHeight, 1);
        if (gD3DMaxTextureAspectRatio == 0)
            gD3DMaxTextureAspectRatio = 65536;
    } else {
        gD3DMinTextureWidth = gD3DMinTextureHeight = 64;
        gD3DMaxTextureWidth = gD3DMaxTextureHeight = 64;
        gD3DMaxTextureAspectRatio = 1;
    }
    // A reported maximum height of 0 (with a width) would leave no room for
    // any piece; take the width's limit for it.
    if (gD3DMaxTextureHeight < 1)
        gD3DMaxTextureHeight = gD3DMaxTextureWidth;

    gD3DTextureFormats = 0;
    std::vector<DDPixelFormat> formats;
    mD3DDevice->EnumTextureFormats(formats);
    for (const DDPixelFormat& format : formats)
        gD3DTextureFormats |= RecognizeTextureFormat(format);
    // Palette textures are given up when the device's palettes cannot carry alpha, even if it
    // lists the format.
    if (!caps.mAlphaPalettes)
        gD3DTextureFormats &= ~TEXFMT_PALETTE8;

    UpdateViewport();
    // Opaque black, with depth at 1.0, the far end of the viewport's range.
    mD3DDevice->Clear(0xFF000000u, 1.0f, 0);
    return true;
}

// The window's client size wins over the display size, but only if both sides are positive. With a
// display of 800 by 600, a client area of 0 by 0 keeps 800 by 600. Without a device the viewport
// is only stored.
void D3DInterface::UpdateViewport()
{
    mViewport = {};
    mViewport.mWidth = mWidth;
    mViewport.mHeight = mHeight;
    if (mHWnd != nullptr) {
        const PlatformPoint client = mHWnd->GetClientSize();
        if (client.mX > 0 && client.mY > 0) {
            mViewport.mWidth = client.mX;
            mViewport.mHeight = client.mY;
        }
    }
    mViewport.mMinZ = 0.0f;
    mViewport.mMaxZ = 1.0f;
    if (mD3DDevice != nullptr)
        mD3DDevice->SetViewport(mViewport);
}

// Texture stage 0 is unbound first, and a failure there is recorded. A failed creation just
// returns null with no error text, so the caller must test the result.
D3DTexture* D3DInterface::CreateTexture(
    DisplayHost* app, D3DDevice* device, int width, int height, int format)
{
    if (CheckDXError(app, device->SetTexture(0, nullptr), "SetTexture NULL"))
        return nullptr;
    D3DTexture* texture = nullptr;
    if (GfxFailed(device->CreateTexture(width, height, TextureFormatPixelFormat(format), &texture)))
        return nullptr;
    return texture;
}

// Makes the image's texture set on first use and brings it up to date on every call. The result is
// false when the set ends up without a format.
bool D3DInterface::CreateImageTexture(MemoryImage* image)
{
    if (mD3DDevice == nullptr || image == nullptr)
        return false;
    TextureSet* set = image->mD3DData;
    bool created = false;
    bool purged = false;
    if (set == nullptr) {
        std::lock_guard<std::mutex> lock(mImageSetLock);
        mImageSet.insert(image);
        set = new TextureSet(mApp);
        image->mD3DData = set;
        // Read before the textures are built, so the choice to purge rests on the image's state on
        // entry. Only the call that creates the set can purge the bits again.
        purged = image->mPurged;
        created = true;
    }
    set->CheckCreateTextures(image, mD3DDevice);
    // In 3D the textures then hold the only copy.
    if (created && purged)
        image->PurgeBits();
    return set->mFormat != 0;
}

// Safe to repeat: with no set left it returns early. The list holds plain pointers, so an image
// with textures must come through here before it is destroyed, or Cleanup would follow a dangling
// pointer.
void D3DInterface::Remove3DData(MemoryImage* image)
{
    if (image == nullptr)
        return;
    std::lock_guard<std::mutex> lock(mImageSetLock);
    if (image->mD3DData == nullptr)
        return;
    delete image->mD3DData;
    image->mD3DData = nullptr;
    mImageSet.erase(image);
}

// The order matters: pending drawing is flushed while its textures exist, the sets are deleted
// while the device exists, and the surface under the device is released last. Images survive with
// a null set.
void D3DInterface::Cleanup()
{
    Flush();
    {
        std::lock_guard<std::mutex> lock(mImageSetLock);
        for (MemoryImage* image : mImageSet) {
            delete image->mD3DData;
            image->mD3DData = nullptr;
        }
        mImageSet.clear();
    }
    ReleaseDDObject(mD3DDevice);
    ReleaseDDObject(mD3D);
    ReleaseDDObject(mDrawSurface);
}

// Adds up mTexMemSize over the listed images, holding the lock so that no set is deleted during
// the count.
int D3DInterface::GetTextureMemorySize() const
{
    int total = 0;
    std::lock_guard<std::mutex> lock(mImageSetLock);
    for (MemoryImage* image : mImageSet) {
        if (image->mD3DData != nullptr)
            total += image->mD3DData->mTexMemSize;
    }
    return total;
}

} // namespace Kolvi
