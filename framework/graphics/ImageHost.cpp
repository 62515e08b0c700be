/*
 * Gives images a working host when no application supplies one: notifications are ignored, 3D is
 * off, texture reads fail and the pixel format is a fixed 32-bit one.
 */
#include "framework/graphics/ImageHost.h"

#include "framework/graphics/NativeDisplay.h"
#include "framework/kernels/BlitKernels.h"

namespace Kolvi {

namespace {

NativeDisplay MakeDefaultDisplay()
{
    NativeDisplay display;
    display.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
    return display;
}

} // namespace

void ImageHost::RegisterImage(MemoryImage*) { }

void ImageHost::UnregisterImage(MemoryImage* image)
{
    // Goes through the virtual call, so a host that overrides only DropImageTexture still hears of
    // it.
    DropImageTexture(image);
}

void ImageHost::DropImageTexture(MemoryImage*) { }

bool ImageHost::IsHardware3DOn() const
{
    return false;
}

const NativeDisplay* ImageHost::GetNativeDisplay() const
{
    return &DefaultNativeDisplay();
}

bool ImageHost::ReadTexture(MemoryImage*, uint32_t*)
{
    return false;
}

const uint8_t* ImageHost::GetSaturationTable() const
{
    return DefaultSaturationTable();
}

void ImageHost::SetCleanupSharedImages() { }

ImageHost& DefaultImageHost()
{
    // Made on the first call and shared by all later callers.
    static ImageHost host;
    return host;
}

const NativeDisplay& DefaultNativeDisplay()
{
    static const NativeDisplay display = MakeDefaultDisplay();
    return display;
}

} // namespace Kolvi
