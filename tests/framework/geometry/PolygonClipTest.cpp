#include "framework/geometry/PolygonClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

using Kolvi::ClipVertexList;
using Kolvi::D3DTLVERTEX;

namespace {

D3DTLVERTEX Vertex(float u, float v, uint32_t diffuse = 0xFFFFFFFF)
{
    D3DTLVERTEX vertex;
    vertex.x = u * 100;
    vertex.y = v * 100;
    vertex.z = 0.5f;
    vertex.rhw = 1;
    vertex.diffuse = diffuse;
    vertex.specular = 0x11223344;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

ClipVertexList List(std::initializer_list<D3DTLVERTEX> vertices)
{
    ClipVertexList list;
    for (const D3DTLVERTEX& v : vertices)
        list.Add(v);
    return list;
}

struct UV {
    float u, v;
    bool operator==(const UV& o) const { return u == o.u && v == o.v; }
};

std::ostream& operator<<(std::ostream& os, const UV& p)
{
    return os << "(" << p.u << ", " << p.v << ")";
}

std::vector<UV> Points(const ClipVertexList& list)
{
    std::vector<UV> points;
    for (const D3DTLVERTEX& v : list)
        points.push_back({ v.u, v.v });
    return points;
}

} // namespace

TEST(ClipVertexList, GrowsBeyondItsInlineRoomByDoubling)
{
    ClipVertexList list;
    EXPECT_EQ(list.Capacity(), 100u);
    for (int i = 0; i < 250; ++i)
        list.Add(Vertex(static_cast<float>(i), 0));
    EXPECT_EQ(list.Size(), 250u);
    EXPECT_EQ(list.Capacity(), 400u);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(list[i].u, static_cast<float>(i));

    ClipVertexList copy = list;
    EXPECT_EQ(copy.Size(), 250u);
    EXPECT_EQ(copy[249].u, 249.0f);

    // Appending one of the list's own vertices while it grows.
    ClipVertexList self;
    for (int i = 0; i < 100; ++i)
        self.Add(Vertex(static_cast<float>(i), 0));
    self.Add(self[7]);
    EXPECT_EQ(self[100].u, 7.0f);
}

TEST(PolygonClip, TriangleInsideTheTextureIsUnchanged)
{
    ClipVertexList list = List({ Vertex(0.1f, 0.2f, 0xFF0000FF), Vertex(0.9f, 0.3f), Vertex(0.5f, 0.8f) });
    ClipVertexList original = list;
    Kolvi::ClipPolygonToTexture(list);
    ASSERT_EQ(list.Size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&list[i], &original[i], sizeof(D3DTLVERTEX)), 0) << i;
}

TEST(PolygonClip, FewerThanTwoVerticesComeBackEmpty)
{
    ClipVertexList one = List({ Vertex(0.5f, 0.5f) });
    Kolvi::ClipPolygonToTexture(one);
    EXPECT_TRUE(one.Empty());
    ClipVertexList none;
    Kolvi::ClipPolygonToTexture(none);
    EXPECT_TRUE(none.Empty());
}

TEST(PolygonClip, PassesStartWithTheClosingEdge)
{
    // Keep u >= 0.5: edge (C, A) enters, (A, B) stays inside, (B, C) leaves.
    ClipVertexList in = List({ Vertex(1, 0), Vertex(1, 1), Vertex(0, 0.5f) });
    ClipVertexList out;
    Kolvi::ClipPolygonMin(Kolvi::CLIP_U, 0.5f, in, out);
    EXPECT_EQ(Points(out), (std::vector<UV> { { 0.5f, 0.25f }, { 1, 0 }, { 1, 1 }, { 0.5f, 0.75f } }));

    ClipVertexList below;
    Kolvi::ClipPolygonMax(Kolvi::CLIP_U, 0.5f, in, below);
    EXPECT_EQ(Points(below), (std::vector<UV> { { 0.5f, 0.25f }, { 0.5f, 0.75f }, { 0, 0.5f } }));
}

TEST(PolygonClip, VerticesOnTheBounds)
{
    // On the lower bound u = 0 the vertex stays as it is.
    ClipVertexList lower = List({ Vertex(0, 0.5f), Vertex(0.5f, 0.25f), Vertex(0.5f, 0.75f) });
    ClipVertexList out;
    Kolvi::ClipPolygonMin(Kolvi::CLIP_U, 0, lower, out);
    EXPECT_EQ(Points(out), (std::vector<UV> { { 0, 0.5f }, { 0.5f, 0.25f }, { 0.5f, 0.75f } }));

    // On the upper bound u = 1 it is outside: each edge touching it puts an
    // interpolated vertex at the same place (t = 1 coming in, t = 0 going out).
    ClipVertexList upper = List({ Vertex(0.5f, 0.25f), Vertex(1, 0.5f, 0xFF000000), Vertex(0.5f, 0.75f) });
    out.Clear();
    Kolvi::ClipPolygonMax(Kolvi::CLIP_U, 1, upper, out);
    EXPECT_EQ(Points(out), (std::vector<UV> { { 0.5f, 0.25f }, { 1, 0.5f }, { 1, 0.5f }, { 0.5f, 0.75f } }));
    EXPECT_EQ(out[1].diffuse, 0xFF000000u);
    EXPECT_EQ(out[1].z, 0.5f);

    // An edge lying wholly on the upper bound contributes nothing.
    ClipVertexList edge = List({ Vertex(0.5f, 0.5f), Vertex(1, 0), Vertex(1, 1) });
    out.Clear();
    Kolvi::ClipPolygonMax(Kolvi::CLIP_U, 1, edge, out);
    // (C, A) gives C at t = 0 and A, (A, B) gives B at t = 1, (B, C) nothing.
    EXPECT_EQ(Points(out), (std::vector<UV> { { 1, 1 }, { 0.5f, 0.5f }, { 1, 0 } }));
}

TEST(PolygonClip, ClipsToTheTextureSquare)
{
    // A square from -1 to 2 in u and v clips to the unit square.
    ClipVertexList list = List({ Vertex(-1, -1), Vertex(2, -1), Vertex(2, 2), Vertex(-1, 2) });
    Kolvi::ClipPolygonToTexture(list);
    std::vector<UV> points = Points(list);
    ASSERT_EQ(points.size(), 4u);
    for (const UV& p : points) {
        EXPECT_TRUE(p.u == 0 || p.u == 1) << p;
        EXPECT_TRUE(p.v == 0 || p.v == 1) << p;
    }
    // The four corners, each once.
    for (UV corner : { UV { 0, 0 }, UV { 1, 0 }, UV { 1, 1 }, UV { 0, 1 } })
        EXPECT_EQ(std::count(points.begin(), points.end(), corner), 1) << corner;
    EXPECT_EQ(list[0].x, list[0].u * 100);
}

TEST(PolygonClip, SelectorsPickTheField)
{
    // Each field spans a different range, so the bound 4 cuts each at its own t.
    D3DTLVERTEX a = Vertex(0, 0), b = Vertex(0, 0);
    a.x = a.y = a.z = a.u = a.v = 0;
    b.x = 10, b.y = 20, b.z = 40, b.u = 80, b.v = 160;
    const float expectedX[5] = { 4, 2, 1, 0.5f, 0.25f };
    for (int selector = 0; selector < 5; ++selector) {
        ClipVertexList out;
        Kolvi::ClipEdgeMin(selector, 4, a, b, out);
        ASSERT_EQ(out.Size(), 2u) << selector;
        EXPECT_FLOAT_EQ(out[0].x, expectedX[selector]) << selector;
        EXPECT_EQ(out[0].z, 0.0f) << selector; // z is never interpolated
        EXPECT_EQ(out[1].x, 10.0f) << selector;
    }
}

TEST(LerpClipVertex, InterpolatesPositionsAndColourChannels)
{
    D3DTLVERTEX prev = Vertex(0, 0, 0xC8C8C8C8), cur = Vertex(1, 1, 0x64646464);
    prev.rhw = 2;
    cur.z = 0.9f;
    cur.specular = 0;
    D3DTLVERTEX r = Kolvi::LerpClipVertex(prev, cur, 0.3f);
    EXPECT_EQ(r.diffuse, 0xAAAAAAAAu); // 200 -> 100 at 0.3 is 170 in every channel
    EXPECT_FLOAT_EQ(r.u, 0.3f);
    EXPECT_FLOAT_EQ(r.x, 30.0f);
    EXPECT_EQ(r.z, prev.z);
    EXPECT_EQ(r.rhw, 2.0f);
    EXPECT_EQ(r.specular, prev.specular);

    // Channels truncate toward zero, rising and falling.
    D3DTLVERTEX a = Vertex(0, 0, 0x00FF0A00), b = Vertex(0, 0, 0xFF000B01);
    EXPECT_EQ(Kolvi::LerpClipVertex(a, b, 0.5f).diffuse, 0x7F7F0A00u);

    // Equal colours are kept as they are.
    D3DTLVERTEX c = Vertex(0, 0, 0x12345678), d = Vertex(1, 0, 0x12345678);
    EXPECT_EQ(Kolvi::LerpClipVertex(c, d, 0.77f).diffuse, 0x12345678u);
}
