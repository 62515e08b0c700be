#pragma once

#include "platform/gfx/D3DDevice.h"

#include <memory>

// The 3D library of the system platform, over SDL's renderer, with what its
// devices did so far for tests.

namespace Kolvi {

struct SdlD3DLedger;

// What the devices of an SdlD3DSystem did so far (for tests).
struct SdlD3DCounts {
    int mReadBacks = 0; // target pictures read back into memory
    int mWholeUploads = 0; // surfaces' memory put into the renderer whole
    int mTexelCopies = 0; // rectangles of texels copied in GL as they are
};

// The system's own 3D library, over the renderer of the display's screen.
// The system platform makes one and installs it for its lifetime.
class SdlD3DSystem : public D3DSystem {
public:
    SdlD3DSystem();
    ~SdlD3DSystem() override;
    SdlD3DSystem(const SdlD3DSystem&) = delete;
    SdlD3DSystem& operator=(const SdlD3DSystem&) = delete;

    GfxResult QueryDriver(DDDevice* display, D3DDriver** out) override;

    // While set, every GL copy of texels by this library's devices counts
    // as failed, so that the renderer draws the copies instead (a switch
    // for tests of that route, set on the library as SDL's hints are).
    void RefuseTexelCopies(bool refused);
    SdlD3DCounts GetCounts() const;

private:
    // Shared with the drivers and devices, which may outlive the library.
    std::shared_ptr<SdlD3DLedger> mLedger;
};

} // namespace Kolvi
