#pragma once

#include "framework/geometry/Primitives.h"

namespace Kolvi {

// Vertex lists are null-ended arrays of pointers. A clipped polygon points
// at the caller's vertices (never written) and at cut points kept in the
// pool of the calling thread.
constexpr int RASTER_CLIP_POOL_SIZE = 64;
constexpr int RASTER_CLIP_LIST_SIZE = 64;

// Each thread clips into its own pool, so drawing on the loading thread and
// on the main thread at the same time is safe. The records of one triangle
// stay valid until the same thread clips the next.
extern thread_local TriVertex gClipVertexPool[RASTER_CLIP_POOL_SIZE];
extern thread_local int gClipVertexCount;

// Cuts the triangle of the first three pointers against the inclusive box.
// Returns 0 when nothing of it is inside (or a corner's x or y is not a
// finite number), else the vertex count (at least 3) with `out` (room for
// RASTER_CLIP_LIST_SIZE pointers) null-ended.
int ClipPolygonToRect(const TriVertex* const* triangle, const TriVertex** out, float left, float right,
    float top, float bottom);

// One pass against one side: keeps the inside vertices, adds a cut point per
// crossing edge, ends `out` with a null and returns the count written.
int ClipPolygonLeft(const TriVertex** out, const TriVertex* const* in, float bound);
int ClipPolygonRight(const TriVertex** out, const TriVertex* const* in, float bound);
int ClipPolygonTop(const TriVertex** out, const TriVertex* const* in, float bound);
int ClipPolygonBottom(const TriVertex** out, const TriVertex* const* in, float bound);

// The point of the edge from -> to at x (or y), `from` being the outside end.
void LerpVertexAtX(const TriVertex& from, const TriVertex& to, TriVertex& result, float x);
void LerpVertexAtY(const TriVertex& from, const TriVertex& to, TriVertex& result, float y);

} // namespace Kolvi
