#pragma once

#include "framework/geometry/ClipVertexList.h"

namespace Kolvi {

// Which vertex field a clip pass works on.
enum ClipCoordinate : int {
    CLIP_X = 0,
    CLIP_Y = 1,
    CLIP_Z = 2,
    CLIP_U = 3,
    CLIP_V = 4,
};

// The vertex at parameter t along prev -> cur. z, rhw and specular are prev's;
// x, y, u, v and (when the two differ) each diffuse channel are interpolated.
D3DTLVERTEX LerpClipVertex(const D3DTLVERTEX& prev, const D3DTLVERTEX& cur, float t);

// One Sutherland-Hodgman step for the edge prev -> cur, appending to out:
// Min keeps coordinate >= bound, Max keeps coordinate < bound.
void ClipEdgeMin(
    int selector, float bound, const D3DTLVERTEX& prev, const D3DTLVERTEX& cur, ClipVertexList& out);
void ClipEdgeMax(
    int selector, float bound, const D3DTLVERTEX& prev, const D3DTLVERTEX& cur, ClipVertexList& out);

// One pass over every edge of in, beginning with (last, first), appending to
// out (which must be another list). Fewer than 2 vertices append nothing.
void ClipPolygonMin(int selector, float bound, const ClipVertexList& in, ClipVertexList& out);
void ClipPolygonMax(int selector, float bound, const ClipVertexList& in, ClipVertexList& out);

// Clips the polygon in place to the unit texture square 0 <= u, v < 1.
void ClipPolygonToTexture(ClipVertexList& list);

} // namespace Kolvi
