/*
 * Checks clipping of a triangle to a rectangle, and the interpolation that makes cut points. The
 * resulting list points either at the caller's own vertices or at cut vertices held in a pool that
 * belongs to the calling thread, with gClipVertexCount telling how many were made. The tests
 * therefore look at pointer identity, the pool count and exact bits as well as at positions.
 */
#include "framework/raster/RasterClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

using namespace Kolvi;

namespace {

TriVertex V(float x, float y, float u = 0, float v = 0, uint32_t color = 0)
{
    TriVertex t;
    t.x = x;
    t.y = y;
    t.u = u;
    t.v = v;
    t.color = color;
    return t;
}

// The list may point at a, b and c themselves, so pass named vertices if the output is read
// afterwards; temporaries suit only checks of the returned count.
int Clip(const TriVertex& a, const TriVertex& b, const TriVertex& c, const TriVertex** out, float left,
    float right, float top, float bottom)
{
    const TriVertex* triangle[3] = { &a, &b, &c };
    return ClipPolygonToRect(triangle, out, left, right, top, bottom);
}

// Compares bytes, not values: 0.0 and -0.0 differ here, though they compare equal as floats.
bool SameBits(const TriVertex& a, const TriVertex& b)
{
    return std::memcmp(&a, &b, sizeof(TriVertex)) == 0;
}

} // namespace

TEST(RasterClip, TriangleInsideKeepsItsOwnPointers)
{
    TriVertex a = V(1, 1), b = V(8, 2), c = V(3, 9);
    const TriVertex* out[RASTER_CLIP_LIST_SIZE];
    ASSERT_EQ(Clip(a, b, c, out, 0, 9, 0, 9), 3);
    EXPECT_EQ(out[0], &a);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    // A null pointer follows the last vertex, so the list needs room for one entry more than the
    // count.
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(gClipVertexCount, 0);
}

TEST(RasterClip, TriangleLeftOfTheBoxIsDropped)
{
    TriVertex a = V(-9, 1), b = V(-1, 2), c = V(-3, 9);
    const TriVertex* out[RASTER_CLIP_LIST_SIZE];
    EXPECT_EQ(Clip(a, b, c, out, 0, 9, 0, 9), 0);
    EXPECT_EQ(gClipVertexCount, 0);
}

TEST(RasterClip, TriangleContainingTheBoxGivesItsCorners)
{
    TriVertex a = V(-50, -10), b = V(60, -10), c = V(5, 100);
    const TriVertex* out[RASTER_CLIP_LIST_SIZE];
    ASSERT_EQ(Clip(a, b, c, out, 0, 9, 0, 9), 4);
    bool seen[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool right = std::fabs(out[i]->x - 9) < 1e-4f, bottom = std::fabs(out[i]->y - 9) < 1e-4f;
        ASSERT_TRUE(right || std::fabs(out[i]->x) < 1e-4f) << out[i]->x;
        ASSERT_TRUE(bottom || std::fabs(out[i]->y) < 1e-4f) << out[i]->y;
        // Bit 0 means right and bit 1 means bottom, so corner (9, 0) marks seen[1]. With four
        // points and four marks, each corner must appear exactly once.
        seen[(right ? 1 : 0) + (bottom ? 2 : 0)] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST(RasterClip, VertexOnTheSideCountsAsInside)
{
    // Touching from outside in one vertex: three points at that vertex.
    TriVertex a = V(0, 5), b = V(-5, 0), c = V(-5, 10);
    const TriVertex* out[RASTER_CLIP_LIST_SIZE];
    ASSERT_EQ(Clip(a, b, c, out, 0, 9, 0, 9), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i]->x, 0.0f);
        EXPECT_EQ(out[i]->y, 5.0f);
    }
    // Both edges leaving a are cut at a's own position, which makes two pool vertices beside the
    // original.
    EXPECT_EQ(gClipVertexCount, 2);
}

TEST(RasterClip, SharedEdgeGetsTheSameCutPoint)
{
    // The edge from p to q crosses x = 0 halfway, at y = 5. The other cuts fall near y = 1.1 and y
    // = 10.5, so the search below cannot pick the wrong point.
    TriVertex p = V(-5, 2, 0.1f, 0.7f, 0x10FF2080u), q = V(5, 8, 0.9f, 0.3f, 0xF0017FFEu);
    TriVertex r = V(6, 0, 0.5f, 0.5f, 0xFFFFFFFFu), s = V(-3, 12, 0.2f, 0.2f, 0);
    const TriVertex* out[RASTER_CLIP_LIST_SIZE];
    // Returns a copy, because the second clip writes into the same list.
    auto cutNearY5 = [&](int n) {
        for (int i = 0; i < n; ++i)
            if (std::fabs(out[i]->x) < 1e-3f && std::fabs(out[i]->y - 5) < 1e-3f)
                return *out[i];
        ADD_FAILURE() << "no cut point on the shared edge";
        return TriVertex();
    };
    TriVertex first = cutNearY5(Clip(p, q, r, out, 0, 20, -10, 20));
    // The shared edge now runs from q to p. Interpolation that depended on direction could round
    // differently and leave the neighbouring triangles with mismatched edges.
    TriVertex second = cutNearY5(Clip(q, p, s, out, 0, 20, -10, 20));
    EXPECT_TRUE(SameBits(first, second))
        << first.x << "," << first.y << " vs " << second.x << "," << second.y;
}

TEST(RasterClip, HalfwayColourTruncates)
{
    TriVertex a = V(-1, 0, 0, 0, 0x00000000u), b = V(1, 2, 1, 1, 0xFFFFFFFFu), r;
    LerpVertexAtX(a, b, r, 0);
    // Halfway between 0 and 255 is 127.5, which truncates to 127, or 0x7F, in each channel.
    EXPECT_EQ(r.color, 0x7F7F7F7Fu);
    EXPECT_EQ(r.y, 1.0f);
    EXPECT_EQ(r.u, 0.5f);
    LerpVertexAtY(a, b, r, 1);
    EXPECT_EQ(r.color, 0x7F7F7F7Fu);
    EXPECT_EQ(r.x, 0.0f);
}

TEST(RasterClip, NonFiniteVerticesDropTheTriangle)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const TriVertex* out[RASTER_CLIP_LIST_SIZE];
    // Both vertices lie inside the box, so the single bad corner alone causes the drop.
    TriVertex good = V(2, 2), other = V(5, 5);
    EXPECT_EQ(Clip(V(nan, 1), good, other, out, 0, 9, 0, 9), 0);
    EXPECT_EQ(Clip(good, V(1, inf), other, out, 0, 9, 0, 9), 0);
    EXPECT_EQ(Clip(good, other, V(-inf, nan), out, 0, 9, 0, 9), 0);
}

TEST(RasterClip, EachThreadHasItsOwnPool)
{
    // The first corner lies left of the box, so the list includes cut vertices from this thread's
    // pool.
    TriVertex a = V(-5, 1), b = V(8, 2), c = V(3, 9);
    const TriVertex* out[RASTER_CLIP_LIST_SIZE];
    int n = Clip(a, b, c, out, 0, 9, 0, 9);
    ASSERT_GE(n, 3);
    TriVertex before[RASTER_CLIP_LIST_SIZE];
    for (int i = 0; i < n; ++i)
        before[i] = *out[i];

    const TriVertex* otherPool = nullptr;
    std::thread other([&] {
        // This triangle is cut as well, so a shared pool would have its earlier vertices
        // overwritten and fail the comparison at the end.
        TriVertex d = V(-20, -20), e = V(30, -1), f = V(4, 40);
        const TriVertex* list[RASTER_CLIP_LIST_SIZE];
        Clip(d, e, f, list, 0, 9, 0, 9);
        otherPool = gClipVertexPool;
    });
    other.join();

    EXPECT_NE(otherPool, static_cast<const TriVertex*>(gClipVertexPool));
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(SameBits(before[i], *out[i])) << i;
}
