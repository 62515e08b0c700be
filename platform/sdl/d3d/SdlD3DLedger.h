#pragma once

#include <atomic>

// What a 3D library over SDL's renderer shares with the devices made through
// it, for tests.

namespace Kolvi {

// A switch set on the library (as SDL's hints are), and counts over the
// library's life.
struct SdlD3DLedger {
    // While set, every GL copy of texels counts as failed, so that the
    // renderer draws the copies instead.
    std::atomic<bool> mRefuseTexelCopies { false };
    // Reads of a target texture into memory.
    std::atomic<int> mReadBacks { 0 };
    // Surfaces' memory put into a target texture whole.
    std::atomic<int> mWholeUploads { 0 };
    // Rectangles of texels copied in GL as they are.
    std::atomic<int> mTexelCopies { 0 };
};

} // namespace Kolvi
