#pragma once

#include <cstddef>
#include <cstdint>

// What the alpha bytes of a run of 0xAARRGGBB words hold.

namespace Kolvi {

struct AlphaKinds {
    bool mClear = false; // some word's alpha is 0
    bool mPartial = false; // some word's alpha is neither 0 nor 255
};

// Stops as soon as both kinds are found. An image drawn into many times
// (a track prerendered from hundreds of rotated pieces) is scanned again
// after every drawing, so this is far hotter than its job suggests.
AlphaKinds ScanAlphaKinds(const uint32_t* words, size_t count);

// Word by word, no early stop: the rule ScanAlphaKinds keeps.
AlphaKinds ScanAlphaKindsReference(const uint32_t* words, size_t count);

} // namespace Kolvi
