#pragma once

#include "platform/gfx/GfxResult.h"

#include <string>

namespace Kolvi {

class DDDevice;
class DDDevice3D;
class DDInterface;
class MemoryImage;
class Window;

// Direct3D drawing on the display's draw surface. No adapter offers a 3D
// device yet: InitFromDDInterface fails with the device creation's error, so
// the display always runs without 3D.
class D3DInterface {
public:
    int mWidth = 640;
    int mHeight = 480;
    Window* mHWnd = nullptr; // not owned
    DDDevice* mDD = nullptr; // the display's, borrowed
    DDDevice3D* mD3DDevice = nullptr; // one reference held

    D3DInterface() = default;
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;
    virtual ~D3DInterface();

    // Creates the device on the display's draw surface; false with
    // gD3DErrorText set when a step fails.
    bool InitFromDDInterface(DDInterface* display);
    // Ends the scene and lets go of the device and every texture.
    void Cleanup();
    // Ends the scene of the frame.
    void Flush();
    // Drops the image's textures.
    void Remove3DData(MemoryImage* image);
    // False for a success; otherwise gD3DErrorText = "step: NAME".
    static bool CheckDXError(GfxResult result, const char* step);
};

// The latest Direct3D failure, "step: NAME"; empty while none happened.
extern std::string gD3DErrorText;

} // namespace Kolvi
