#pragma once

// What a screen needs of the 3D device attached to it.

namespace Kolvi {

// The 3D device that draws with a screen's renderer, as the screen knows it
// (SdlDDScreen::Attach3DDevice).
class SdlScreenDevice {
public:
    // The renderer is about to go, with everything made on it and its
    // target's binder: the device is lost, and no longer attached.
    virtual void RendererGoing() = 0;

protected:
    ~SdlScreenDevice() = default;
};

} // namespace Kolvi
