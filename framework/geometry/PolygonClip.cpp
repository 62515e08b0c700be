/*
 * Cuts polygons of screen vertices against one bound at a time. A polygon pass walks the closed
 * outline and hands each edge to the edge step, which appends the crossing point and the kept end
 * vertex to the output list. The bound's direction is a template argument, so the public Min and
 * Max functions are thin wrappers over shared code. Passes chain by feeding one output list into
 * the next.
 */
#include "framework/geometry/PolygonClip.h"

namespace Kolvi {

namespace {

float Coordinate(const D3DTLVERTEX& v, int selector)
{
    switch (selector) {
    case CLIP_Y:
        return v.y;
    case CLIP_Z:
        return v.z;
    case CLIP_U:
        return v.u;
    case CLIP_V:
        return v.v;
    default:
        return v.x;
    }
}

// Truncates toward zero; a value no int can hold (NaN from a degenerate
// vertex, say) gives 0 instead of undefined behaviour.
uint32_t TruncateChannel(float value)
{
    // The range test is negated because every comparison with NaN is false, so NaN takes this exit
    // too.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return static_cast<uint32_t>(static_cast<int>(value)) & 0xFF;
}

// A coordinate equal to the bound is inside for Min and outside for Max; NaN is outside for both.
template <bool KEEP_BELOW> bool Inside(float coordinate, float bound)
{
    return KEEP_BELOW ? coordinate < bound : coordinate >= bound;
}

template <bool KEEP_BELOW>
void ClipEdge(int selector, float bound, const D3DTLVERTEX& prev, const D3DTLVERTEX& cur, ClipVertexList& out)
{
    float p = Coordinate(prev, selector);
    float c = Coordinate(cur, selector);
    bool prevInside = Inside<KEEP_BELOW>(p, bound);
    bool curInside = Inside<KEEP_BELOW>(c, bound);
    // The ends lie on different sides, so p and c cannot be equal and the division has a nonzero
    // divisor. With p = -1, c = 3 and bound 0, t is 1 / 4 = 0.25. The crossing goes in before cur
    // to keep the outline's order.
    if (prevInside != curInside)
        out.Add(LerpClipVertex(prev, cur, (bound - p) / (c - p)));
    if (curInside)
        out.Add(cur);
}

template <bool KEEP_BELOW>
void ClipPolygon(int selector, float bound, const ClipVertexList& in, ClipVertexList& out)
{
    size_t n = in.Size();
    if (n < 2)
        return;
    size_t prev = n - 1;
    for (size_t i = 0; i < n; ++i) {
        ClipEdge<KEEP_BELOW>(selector, bound, in[prev], in[i], out);
        prev = i;
    }
}

} // namespace

D3DTLVERTEX LerpClipVertex(const D3DTLVERTEX& prev, const D3DTLVERTEX& cur, float t)
{
    D3DTLVERTEX result = prev;
    result.x = prev.x + (cur.x - prev.x) * t;
    result.y = prev.y + (cur.y - prev.y) * t;
    result.u = prev.u + (cur.u - prev.u) * t;
    result.v = prev.v + (cur.v - prev.v) * t;
    // Equal colours skip the channel loop and keep prev's packed value bit for bit.
    if (prev.diffuse != cur.diffuse) {
        uint32_t packed = 0;
        for (int shift = 24; shift >= 0; shift -= 8) {
            int from = static_cast<int>((prev.diffuse >> shift) & 0xFF);
            int to = static_cast<int>((cur.diffuse >> shift) & 0xFF);
            // In float, as the vertex maths: 200 -> 100 at t = 0.3 gives 170.
            float channel = static_cast<float>(from) + t * static_cast<float>(to - from);
            packed |= TruncateChannel(channel) << shift;
        }
        result.diffuse = packed;
    }
    return result;
}

void ClipEdgeMin(
    int selector, float bound, const D3DTLVERTEX& prev, const D3DTLVERTEX& cur, ClipVertexList& out)
{
    ClipEdge<false>(selector, bound, prev, cur, out);
}

void ClipEdgeMax(
    int selector, float bound, const D3DTLVERTEX& prev, const D3DTLVERTEX& cur, ClipVertexList& out)
{
    ClipEdge<true>(selector, bound, prev, cur, out);
}

void ClipPolygonMin(int selector, float bound, const ClipVertexList& in, ClipVertexList& out)
{
    ClipPolygon<false>(selector, bound, in, out);
}

void ClipPolygonMax(int selector, float bound, const ClipVertexList& in, ClipVertexList& out)
{
    ClipPolygon<true>(selector, bound, in, out);
}

void ClipPolygonToTexture(ClipVertexList& list)
{
    // The passes append, so each target must be empty, and a list may be cleared only after the
    // pass that reads it. Four passes bring the result back into list. Crossings are placed on the
    // bound itself, so a kept vertex can have u or v of 1.
    ClipVertexList scratch;
    ClipPolygonMin(CLIP_U, 0.0f, list, scratch);
    list.Clear();
    ClipPolygonMin(CLIP_V, 0.0f, scratch, list);
    scratch.Clear();
    ClipPolygonMax(CLIP_U, 1.0f, list, scratch);
    list.Clear();
    ClipPolygonMax(CLIP_V, 1.0f, scratch, list);
}

} // namespace Kolvi
