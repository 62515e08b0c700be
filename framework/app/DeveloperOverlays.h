#pragma once

namespace Kolvi {

class Image;

// The developer overlays: the frame-rate or mouse-position overlay and the
// demo-time overlay, rendered into these images and drawn by the
// application's draw step while mShowFPS is set. Owned here; null until the
// overlays first render.
extern Image* gDebugOverlayImage;
extern Image* gDemoTimeImage;

// Rendering of the overlays. They do nothing until the developer overlays
// are built; the draw step calls them already.
void UpdateFpsOverlay();
void UpdateMouseOverlay(int x, int y);
void UpdateDemoTimeOverlay();

} // namespace Kolvi
