#pragma once

#include "framework/geometry/Rect.h"

namespace Kolvi {

// The destination area a rotated draw of sourceRect visits: its four corners
// carried by the rotation (single precision) about (centerX, centerY), placed
// at (x, y), boxed and cut by clip. False when that area is empty.
bool ComputeRotatedBounds(float x, float y, const Rect& sourceRect, const Rect& clip, double angle,
    RectD& bounds, float centerX, float centerY);

// The part of destRect inside clip (destClip) and the fractional part of
// sourceRect that maps onto it (srcPart). False when no source area is left.
bool ClipStretchRects(
    const Rect& sourceRect, const Rect& clip, const Rect& destRect, RectD& srcPart, Rect& destClip);
// The same for a stretch mirrored left to right: what the clip cuts off the
// destination's right side comes off the source's left side.
bool ClipStretchRectsMirrored(
    const Rect& sourceRect, const Rect& clip, const Rect& destRect, RectD& srcPart, Rect& destClip);

// The columns first..last (inclusive, starting from 0..lastColumn) of one row
// of a rotated draw whose bilinear taps stay inside a width x height source
// rectangle; uRow and vRow are the row's 16.16 start position, cos16 and sin16
// the steps per column. False when the row draws nothing.
bool ClipRotatedRow(
    int uRow, int vRow, int cos16, int sin16, int width, int height, int lastColumn, int& first, int& last);

} // namespace Kolvi
