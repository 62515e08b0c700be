#pragma once

// Plain restatements of the memory-image drawing operations, written for
// clarity rather than speed. The optimised drawing must match them bit for bit.

#include "PixelRules.h"

#include "framework/geometry/Color.h"
#include "framework/geometry/Rect.h"

#include <cstdint>

namespace DrawReference {

// Whole operations on plain pixel arrays.
void Fill(Pixels& dest, const Kolvi::Rect& rect, const Kolvi::Color& c);
void Blit(Pixels& dest, bool destOpaque, const Pixels& source, bool translucentSource, int x, int y,
    const Kolvi::Rect& sourceRect, const Kolvi::Color& c, int drawMode);
// Whether column k of a rotated row (start position uRow, vRow) lies in the
// span the per-row clipping rules give.
bool RotatedColumnVisited(
    long long uRow, long long vRow, int cos16, int sin16, int w, int h, int lastColumn, int k);
// Returns false when a visited pixel's taps would leave the source rectangle.
bool Rotated(Pixels& dest, const Pixels& source, float x, float y, const Kolvi::Rect& sourceRect,
    const Kolvi::Rect& clip, const Kolvi::Color& c, int drawMode, double angle, float centerX, float centerY);
void StretchFast(Pixels& dest, const Pixels& source, const Kolvi::Rect& destClip, const Kolvi::RectD& srcPart,
    const Kolvi::Color& c);
void StretchFiltered(Pixels& dest, const Pixels& source, const Kolvi::Rect& destClip,
    const Kolvi::RectD& srcPart, const Kolvi::Color& c, int drawMode);

} // namespace DrawReference
