#include "framework/app/DeveloperOverlays.h"

namespace Kolvi {

Image* gDebugOverlayImage = nullptr;
Image* gDemoTimeImage = nullptr;

// Filled by the developer-overlay work.
void UpdateFpsOverlay() { }
void UpdateMouseOverlay(int, int) { }
void UpdateDemoTimeOverlay() { }

} // namespace Kolvi
