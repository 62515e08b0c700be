#pragma once

namespace Kolvi {

class D3DSystem;

// The system's own 3D library, over SDL's renderer.
D3DSystem& GetSystemD3DSystem();

} // namespace Kolvi
