#pragma once

// The AVX2 row loops of the filtered stretch, for CPUs that have it. Each
// does what it can in blocks of eight and answers how many it did.

#include <cstdint>

namespace Kolvi::FilteredStretch::Detail {

// Filtered pixels of cells first.. from top * upper + bottom * lower.
int WeightedPixelsAvx2(
    const float* top, const float* bottom, float upper, float lower, int first, int count, uint32_t* out);

// White filtered pixels onto opaque destination pixels; stops at the first
// block holding a destination pixel that is not opaque.
int OntoOpaqueAvx2(uint32_t* dst, const uint32_t* filtered, int count);

} // namespace Kolvi::FilteredStretch::Detail

namespace Kolvi {
class NativeDisplay;
}

namespace Kolvi::FilteredStretch::Detail {

// Whether the display's channels are whole bytes where the filtered pixels
// hold them (red 16, green 8, blue 0): its native word is then the
// premultiplied pixel itself.
bool IsEightBitChannels(const NativeDisplay& display);

// The native words of filtered pixels as a temporary image onto clear pixels
// would hold them, eight at a time.
int NativeWordsAvx2(const uint32_t* filtered, uint32_t* words, int count, const NativeDisplay& display);

} // namespace Kolvi::FilteredStretch::Detail
