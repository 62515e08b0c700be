#pragma once

#include "framework/util/Stopwatch.h"

#include <cstdint>

namespace Kolvi {

class Image;

// The developer overlays: the frame-rate or mouse-position overlay and the
// demo-time overlay, rendered into these images and drawn by the
// application's draw step while mShowFPS is set. Made on first use;
// the application's destructor deletes them.
extern Image* gDebugOverlayImage;
extern Image* gDemoTimeImage;

// The frame-rate counter of the overlay.
extern Stopwatch gFpsStopwatch;
extern int gFpsFrameCount;
extern int gFps;
extern bool gFpsReset;
// Tick count of the last demo-time refresh.
extern uint32_t gDemoTimeLastDraw;

// The counter restarts: the next draw shows 0, then the measured rate.
void RestartFpsCounter();

// Rendering of the overlays, called by the draw step.
void UpdateFpsOverlay();
void UpdateMouseOverlay(int x, int y);
void UpdateDemoTimeOverlay();

// Deletes the overlay images and their fonts (at the application's end).
void DeleteDeveloperOverlays();

} // namespace Kolvi
