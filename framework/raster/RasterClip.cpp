#include "framework/raster/RasterClip.h"

#include <cmath>
#include <cstdint>

namespace Kolvi {

thread_local TriVertex gClipVertexPool[RASTER_CLIP_POOL_SIZE];
thread_local int gClipVertexCount = 0;

namespace {

float Interpolate(float from, float to, float t)
{
    return static_cast<float>(double(from) + double(t) * (double(to) - double(from)));
}

uint32_t InterpolateChannel(uint32_t from, uint32_t to, int shift, float t)
{
    double a = (from >> shift) & 0xFF;
    double b = (to >> shift) & 0xFF;
    double value = a + double(t) * (b - a);
    if (!(value >= 0.0 && value < 256.0))
        return 0;
    return static_cast<uint32_t>(value) << shift;
}

void LerpVertex(const TriVertex& from, const TriVertex& to, TriVertex& result, float t)
{
    result.x = Interpolate(from.x, to.x, t);
    result.y = Interpolate(from.y, to.y, t);
    result.u = Interpolate(from.u, to.u, t);
    result.v = Interpolate(from.v, to.v, t);
    result.color = InterpolateChannel(from.color, to.color, 24, t)
        | InterpolateChannel(from.color, to.color, 16, t) | InterpolateChannel(from.color, to.color, 8, t)
        | InterpolateChannel(from.color, to.color, 0, t);
}

// One Sutherland-Hodgman pass. Cut points are always interpolated from their
// outside end, so neighbouring triangles get the same point on a shared edge.
template <class IsOutside, class Lerp>
int ClipPass(const TriVertex** out, const TriVertex* const* in, IsOutside isOutside, Lerp lerp)
{
    int count = 0;
    while (in[count])
        ++count;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const TriVertex* s = in[i];
        const TriVertex* p = in[i + 1 == count ? 0 : i + 1];
        bool sOutside = isOutside(*s);
        bool pOutside = isOutside(*p);
        if (!sOutside)
            out[written++] = s;
        if (sOutside != pOutside) {
            // A triangle needs at most 3 + 6 + 12 + 24 pool records and 48
            // list entries, within the 64 of each.
            TriVertex* cut = &gClipVertexPool[gClipVertexCount++];
            if (sOutside)
                lerp(*s, *p, *cut);
            else
                lerp(*p, *s, *cut);
            out[written++] = cut;
        }
    }
    out[written] = nullptr;
    return written;
}

bool IsFinite(const TriVertex& vertex)
{
    return std::isfinite(vertex.x) && std::isfinite(vertex.y);
}

} // namespace

void LerpVertexAtX(const TriVertex& from, const TriVertex& to, TriVertex& result, float x)
{
    float t = static_cast<float>((double(x) - double(from.x)) / (double(to.x) - double(from.x)));
    LerpVertex(from, to, result, t);
}

void LerpVertexAtY(const TriVertex& from, const TriVertex& to, TriVertex& result, float y)
{
    float t = static_cast<float>((double(y) - double(from.y)) / (double(to.y) - double(from.y)));
    LerpVertex(from, to, result, t);
}

int ClipPolygonLeft(const TriVertex** out, const TriVertex* const* in, float bound)
{
    return ClipPass(
        out, in, [bound](const TriVertex& v) { return v.x < bound; },
        [bound](const TriVertex& a, const TriVertex& b, TriVertex& r) { LerpVertexAtX(a, b, r, bound); });
}

int ClipPolygonRight(const TriVertex** out, const TriVertex* const* in, float bound)
{
    return ClipPass(
        out, in, [bound](const TriVertex& v) { return v.x > bound; },
        [bound](const TriVertex& a, const TriVertex& b, TriVertex& r) { LerpVertexAtX(a, b, r, bound); });
}

int ClipPolygonTop(const TriVertex** out, const TriVertex* const* in, float bound)
{
    return ClipPass(
        out, in, [bound](const TriVertex& v) { return v.y < bound; },
        [bound](const TriVertex& a, const TriVertex& b, TriVertex& r) { LerpVertexAtY(a, b, r, bound); });
}

int ClipPolygonBottom(const TriVertex** out, const TriVertex* const* in, float bound)
{
    return ClipPass(
        out, in, [bound](const TriVertex& v) { return v.y > bound; },
        [bound](const TriVertex& a, const TriVertex& b, TriVertex& r) { LerpVertexAtY(a, b, r, bound); });
}

int ClipPolygonToRect(
    const TriVertex* const* triangle, const TriVertex** out, float left, float right, float top, float bottom)
{
    gClipVertexCount = 0;
    // The comparisons cannot place a vertex that is not a number, and cut
    // points computed from one are none either: such a triangle is dropped.
    if (!IsFinite(*triangle[0]) || !IsFinite(*triangle[1]) || !IsFinite(*triangle[2]))
        return 0;
    const TriVertex* input[4] = { triangle[0], triangle[1], triangle[2], nullptr };
    const TriVertex* local[RASTER_CLIP_LIST_SIZE];
    if (ClipPolygonLeft(local, input, left) < 3)
        return 0;
    if (ClipPolygonRight(out, local, right) < 3)
        return 0;
    if (ClipPolygonTop(local, out, top) < 3)
        return 0;
    int count = ClipPolygonBottom(out, local, bottom);
    if (count < 3) {
        out[0] = nullptr;
        return 0;
    }
    return count;
}

} // namespace Kolvi
