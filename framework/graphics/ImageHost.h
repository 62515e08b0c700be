#pragma once

#include <cstdint>

namespace Kolvi {

class MemoryImage;
class NativeDisplay;

// What images need of the application that owns them: the set of live images,
// the display's pixel format and 3D state, texture read-back and the shared
// saturation table. The application implements it; the defaults are what a
// program without a display gets (a 32-bit native format, no 3D, no texture).
class ImageHost {
public:
    virtual ~ImageHost() = default;

    virtual void RegisterImage(MemoryImage* image);
    // Also has the display drop the image's texture.
    virtual void UnregisterImage(MemoryImage* image);
    virtual void DropImageTexture(MemoryImage* image);
    virtual bool IsHardware3DOn() const;
    // The display's current pixel format; never null.
    virtual const NativeDisplay* GetNativeDisplay() const;
    // Copies the image's texture back into bits (width x height words).
    virtual bool ReadTexture(MemoryImage* image, uint32_t* bits);
    // 512 entries, entry i = min(i, 255).
    virtual const uint8_t* GetSaturationTable() const;
    // Called when a shared image's use count falls to 0, so that the next
    // update deletes the shared images no longer in use.
    virtual void SetCleanupSharedImages();
};

// The host used by images made without one.
ImageHost& DefaultImageHost();

// A 32-bit display format (8-bit channels at 16, 8 and 0).
const NativeDisplay& DefaultNativeDisplay();

} // namespace Kolvi
