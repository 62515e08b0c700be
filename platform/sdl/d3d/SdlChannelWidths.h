#pragma once

#include "platform/gfx/DDTypes.h"

#include <cstdint>

// How a surface format's narrow channels show as 8 bits, for the 3D device
// over SDL's renderer: what the screen shows of a surface value, and what a
// surface keeps of a colour.

namespace Kolvi {

// How a surface format's narrow channels show as 8 bits: the value the
// screen shows for each channel value, as SDL widens it when it shows the
// surface's memory. For 8-bit channels every value stands for itself.
class SdlChannelWidths {
public:
    SdlChannelWidths() = default;
    explicit SdlChannelWidths(const DDPixelFormat& format);
    // The ARGB word the screen shows for a surface value (alpha 255).
    uint32_t Show(uint32_t value) const;
    // An 8-bit colour cut to the surface's channels and shown again: the
    // value a surface of the format keeps of it (alpha kept).
    uint32_t Keep(uint32_t argb) const;
    bool IsIdentity() const { return mIdentity; }
    // One value for what the widths keep: equal for widths that keep the
    // same of every colour (0 for 8-bit channels).
    uint64_t Key() const { return mKey; }

private:
    bool mIdentity = true;
    uint64_t mKey = 0;
    uint32_t mMasks[3] = { 0xFF0000, 0xFF00, 0xFF };
    int mShifts[3] = { 16, 8, 0 };
    int mBits[3] = { 8, 8, 8 };
    uint8_t mShown[3][256] = {};
};

} // namespace Kolvi
