/*
 * Checks how a textured quad is recognised and split before it is drawn. The first tests ask
 * whether two triangles form a rectangle on pixel edges and whether it shows one texel to one
 * pixel. The next ones cut such a blit to the texels that are not clear, or turn parts of it into
 * new quads. The last ones run the whole plan, which chooses between copying, cutting and drawing
 * the vertices as given, and then ask which pixels the result surely overwrites. Expected places
 * are whole pixels, while vertices lie half a pixel before them.
 */
#include "platform/sdl/d3d/SdlQuadShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Kolvi;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A vertex with mRhw 1, so without perspective; the fields not named here keep their defaults.
D3DVertexTL V(float x, float y, float u, float v, uint32_t color = kWhite)
{
    return { .mX = x, .mY = y, .mRhw = 1, .mDiffuse = color, .mU = u, .mV = v };
}

// A quad as the drawing code sends it: the pixels [left, right) x [top,
// bottom), corners at pixel edges (half a pixel before the centres), texture
// coordinates u0..u1 and v0..v1; corners top left, bottom left, top right,
// bottom right.
std::vector<D3DVertexTL> Quad(
    int left, int top, int right, int bottom, float u0, float v0, float u1, float v1, uint32_t color = kWhite)
{
    // Pixel centres lie at whole coordinates, so pixel 3 begins at 2.5, and the pixels [3, 13)
    // span 2.5 to 12.5.
    const float l = static_cast<float>(left) - 0.5f;
    const float t = static_cast<float>(top) - 0.5f;
    const float r = static_cast<float>(right) - 0.5f;
    const float b = static_cast<float>(bottom) - 0.5f;
    return { V(l, t, u0, v0, color), V(l, b, u0, v1, color), V(r, t, u1, v0, color), V(r, b, u1, v1, color) };
}

// The two triangles of a strip over the four corners.
const std::vector<int> kStrip = { 0, 1, 2, 2, 1, 3 };

// Rows of a texture: each row's texels that are not clear, [first, end), and
// its opaque run.
std::vector<SdlTexelRow> Rows(int height, int first, int end, int opaqueFirst = 0, int opaqueEnd = 0)
{
    SdlTexelRow row;
    row.mFirst = static_cast<int16_t>(first);
    row.mEnd = static_cast<int16_t>(end);
    row.mOpaqueFirst = static_cast<int16_t>(opaqueFirst);
    row.mOpaqueEnd = static_cast<int16_t>(opaqueEnd);
    return std::vector<SdlTexelRow>(static_cast<size_t>(height), row);
}

// Changes the texel columns of the rows [from, to) and leaves their opaque run as it was.
void SetRows(std::vector<SdlTexelRow>& rows, int from, int to, int first, int end)
{
    for (int y = from; y < to; ++y) {
        rows[static_cast<size_t>(y)].mFirst = static_cast<int16_t>(first);
        rows[static_cast<size_t>(y)].mEnd = static_cast<int16_t>(end);
    }
}

} // namespace

TEST(SdlQuadShape, WholePixelQuadsAreRectanglesOnPixelEdgesSplitAlongADiagonal)
{
    struct Case {
        const char* mName;
        std::vector<D3DVertexTL> mVertices;
        std::vector<int> mIndices;
        bool mWhole;
        DDRect mRect;
    };
    const std::vector<D3DVertexTL> quad = Quad(3, 2, 13, 7, 0, 0, 1, 1);
    // Six indices are not enough: the two triangles must share a diagonal. 0 1 2 with 2 1 3 share
    // one, and so do 0 1 3 with 0 3 2, but 0 2 1 with 0 2 3 share the top edge and lie over each
    // other. The far quad has exact pixel edges and is still refused, for its distance alone.
    const std::vector<Case> cases = {
        { "strip", quad, kStrip, true, { 3, 2, 13, 7 } },
        { "other diagonal", quad, { 0, 1, 3, 0, 3, 2 }, true, { 3, 2, 13, 7 } },
        { "negative place", Quad(-4, -9, 2, 1, 0, 0, 1, 1), kStrip, true, { -4, -9, 2, 1 } },
        { "one triangle", quad, { 0, 1, 2 }, false, {} },
        { "three triangles", quad, { 0, 1, 2, 2, 1, 3, 0, 1, 2 }, false, {} },
        { "same triangle twice", quad, { 0, 1, 2, 0, 1, 2 }, false, {} },
        { "a corner twice in one triangle", quad, { 0, 0, 2, 2, 1, 3 }, false, {} },
        { "triangles over each other", quad, { 0, 2, 1, 0, 2, 3 }, false, {} },
        { "centres on pixel edges", { V(3, 2, 0, 0), V(3, 7, 0, 1), V(13, 2, 1, 0), V(13, 7, 1, 1) }, kStrip,
            false, {} },
        { "a corner off the rectangle", { V(2.5f, 1.5f, 0, 0), V(2.5f, 6.5f, 0, 1), V(12.5f, 1.5f, 1, 0),
                                            V(10.5f, 6.5f, 1, 1) },
            kStrip, false, {} },
        { "no area", Quad(3, 2, 3, 7, 0, 0, 1, 1), kStrip, false, {} },
        { "far away", Quad(2000000, 0, 2000008, 4, 0, 0, 1, 1), kStrip, false, {} },
    };
    for (const Case& c : cases) {
        DDRect rect { -1, -1, -1, -1 };
        EXPECT_EQ(WholePixelQuad(c.mVertices.data(), c.mIndices, rect), c.mWhole) << c.mName;
        // The rectangle is compared only on success; what a refused quad leaves in it is not fixed
        // here.
        if (c.mWhole) {
            EXPECT_EQ(rect, c.mRect) << c.mName;
        }
    }
}

// A blit needs one texel to a pixel, whole texel positions inside the texture, and a vertex colour
// that changes nothing. For "part of it", u 0.2 of 10 texels is column 2 and v 0.4 of 5 is row 2;
// 0.5 of the width is 5 texels for 5 pixels. "between texels" has the right size but starts at
// 0.05 * 10, half a texel in. A tint or an alpha stands in the way only while the flag for it is
// set.
TEST(SdlQuadShape, WholeTexelBlitsFindTheirPixelsAndFirstTexel)
{
    struct Case {
        const char* mName;
        std::vector<D3DVertexTL> mVertices;
        bool mVertexColor;
        bool mVertexAlpha;
        bool mBlit;
        SdlTexelBlit mExpected;
    };
    // A texture of 10 x 5 texels.
    const std::vector<Case> cases = {
        { "whole texture", Quad(3, 2, 13, 7, 0, 0, 1, 1), true, true, true, { { 3, 2, 13, 7 }, 0, 0 } },
        { "part of it", Quad(20, 30, 25, 32, 0.2f, 0.4f, 0.7f, 0.8f), true, true, true,
            { { 20, 30, 25, 32 }, 2, 2 } },
        { "a colour", Quad(3, 2, 13, 7, 0, 0, 1, 1, 0xFFFF8080u), true, true, false, {} },
        { "a colour the stage leaves out", Quad(3, 2, 13, 7, 0, 0, 1, 1, 0xFFFF8080u), false, true, true,
            { { 3, 2, 13, 7 }, 0, 0 } },
        { "an alpha", Quad(3, 2, 13, 7, 0, 0, 1, 1, 0x80FFFFFFu), true, true, false, {} },
        { "an alpha the stage leaves out", Quad(3, 2, 13, 7, 0, 0, 1, 1, 0x80FFFFFFu), true, false, true,
            { { 3, 2, 13, 7 }, 0, 0 } },
        { "stretched", Quad(3, 2, 23, 7, 0, 0, 1, 1), true, true, false, {} },
        { "mirrored", Quad(3, 2, 13, 7, 1, 0, 0, 1), true, true, false, {} },
        { "beyond the texture", Quad(3, 2, 13, 7, 0.5f, 0, 1.5f, 1), true, true, false, {} },
        { "between texels", Quad(3, 2, 13, 7, 0.05f, 0, 1.05f, 1), true, true, false, {} },
    };
    // No row table is given: the answer has to come from the texture's size and the vertices.
    const SdlQuadTexels texels { 10, 5, nullptr, false, false };
    for (const Case& c : cases) {
        SdlTexelBlit blit;
        EXPECT_EQ(WholeTexelBlit(c.mVertices.data(), kStrip, texels, c.mVertexColor, c.mVertexAlpha, blit), c.mBlit)
            << c.mName;
        if (!c.mBlit)
            continue;
        EXPECT_EQ(blit.mPixels, c.mExpected.mPixels) << c.mName;
        EXPECT_EQ(blit.mTexelX, c.mExpected.mTexelX) << c.mName;
        EXPECT_EQ(blit.mTexelY, c.mExpected.mTexelY) << c.mName;
    }
}

namespace {

// What a cut quad covers, in pixels and texels.
struct CutPart {
    DDRect mPixels; // [left, right) x [top, bottom), edges on pixel edges
    float mTexelLeft;
    float mTexelTop;
};

// The cut quads as parts, checking that each keeps the corners' order and
// colour, lies on pixel edges and runs one texel to one pixel.
std::vector<CutPart> Parts(const std::vector<D3DVertexTL>& quads, const std::vector<int>& order,
    const std::vector<int>& indices, int width, int height, uint32_t color)
{
    // The checks here are EXPECTs because an ASSERT can only be used in a function that returns
    // void.
    std::vector<CutPart> parts;
    EXPECT_EQ(quads.size() % 4, 0u);
    // Each cut quad has four vertices of its own and repeats the caller's indices moved on by 4 a
    // quad, so the second one starts at vertex 4.
    EXPECT_EQ(order.size(), quads.size() / 4 * indices.size());
    for (size_t q = 0; q * 4 < quads.size(); ++q) {
        for (size_t i = 0; i < indices.size(); ++i)
            EXPECT_EQ(order[q * indices.size() + i], static_cast<int>(q * 4) + indices[i]);
        const D3DVertexTL* corners = &quads[q * 4];
        // The outer corners are found by their place on the screen, not by their index, so the
        // function serves any corner order and quads drawn upside down.
        const D3DVertexTL* topLeft = corners;
        const D3DVertexTL* bottomRight = corners;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(corners[i].mDiffuse, color);
            if (corners[i].mX <= topLeft->mX && corners[i].mY <= topLeft->mY)
                topLeft = &corners[i];
            if (corners[i].mX >= bottomRight->mX && corners[i].mY >= bottomRight->mY)
                bottomRight = &corners[i];
        }
        CutPart part;
        // Adding the half pixel turns an edge at 20.5 into pixel 21. The cast drops any fraction,
        // so the loop below compares the corners again without it.
        part.mPixels = { static_cast<int>(topLeft->mX + 0.5f), static_cast<int>(topLeft->mY + 0.5f),
            static_cast<int>(bottomRight->mX + 0.5f), static_cast<int>(bottomRight->mY + 0.5f) };
        for (int i = 0; i < 4; ++i) {
            const float x = corners[i].mX + 0.5f;
            const float y = corners[i].mY + 0.5f;
            EXPECT_TRUE(x == part.mPixels.mLeft || x == part.mPixels.mRight) << "on pixel edges";
            EXPECT_TRUE(y == part.mPixels.mTop || y == part.mPixels.mBottom) << "on pixel edges";
        }
        // Texture coordinates back to texels, taken at the corner that is top left on the screen.
        // In a quad drawn upside down that is the end of its texel rows, not their start.
        part.mTexelLeft = topLeft->mU * static_cast<float>(width);
        part.mTexelTop = topLeft->mV * static_cast<float>(height);
        // The absolute value lets a mirrored direction pass; only the scale of one texel to a
        // pixel is checked.
        EXPECT_NEAR(std::abs(bottomRight->mU - topLeft->mU) * static_cast<float>(width), part.mPixels.Width(), 1e-3);
        EXPECT_NEAR(std::abs(bottomRight->mV - topLeft->mV) * static_cast<float>(height), part.mPixels.Height(), 1e-3);
        parts.push_back(part);
    }
    return parts;
}

} // namespace

// A 10 x 40 texture: rows 0-15 hold texels in columns 2-4, rows 16-31 are
// clear, rows 32-39 hold texels in columns 6-8. Drawn one to one at (20, 30),
// bands of 16 rows are cut to their columns and a margin.
TEST(SdlQuadShape, BlendedBlitsAreCutToTheirTexelsInBands)
{
    std::vector<SdlTexelRow> rows = Rows(40, 0, 0);
    SetRows(rows, 0, 16, 2, 5);
    SetRows(rows, 32, 40, 6, 9);
    const SdlQuadTexels texels { 10, 40, rows.data(), false, false };
    struct Case {
        const char* mName;
        std::vector<D3DVertexTL> mVertices;
        bool mLinear;
        std::vector<CutPart> mParts; // texel columns and rows at the parts' first pixel
    };
    // Not plain white, so that Parts can see the colour carried over to the cut vertices.
    const uint32_t color = 0x80FFFFFFu;
    // Nearest takes one texel of margin: columns [2, 5) grow to [1, 6), which are pixels 21 to 26.
    // The middle band is clear itself, but its margin rows 15 and 32 bring in [2, 5) and [6, 9),
    // together [1, 10) after widening. Linear takes two: the last band's [6, 9) would be [4, 11)
    // and stops at the texture's edge, 10. Upside down, the bands still follow the texel rows, so
    // the first one, texels 0 to 16, lies at pixels 54 to 70 and has texel row 16 at its top.
    const std::vector<Case> cases = {
        // The middle band takes a row of the margin from each side.
        { "nearest", Quad(20, 30, 30, 70, 0, 0, 1, 1, color), false,
            { { { 21, 30, 26, 46 }, 1, 0 }, { { 21, 46, 30, 62 }, 1, 16 }, { { 25, 62, 30, 70 }, 5, 32 } } },
        // Two texels of margin: the first band reaches the right edge of
        // the last rows' columns no more than the nearest cut does.
        { "linear", Quad(20, 30, 30, 70, 0, 0, 1, 1, color), true,
            { { { 20, 30, 27, 46 }, 0, 0 }, { { 20, 46, 30, 62 }, 0, 16 }, { { 24, 62, 30, 70 }, 4, 32 } } },
        // Upside down: the first texel rows are at the bottom.
        { "upside down", Quad(20, 30, 30, 70, 0, 1, 1, 0, color), false,
            { { { 21, 54, 26, 70 }, 1, 16 }, { { 21, 38, 30, 54 }, 1, 32 }, { { 25, 30, 30, 38 }, 5, 40 } } },
    };
    for (const Case& c : cases) {
        std::vector<D3DVertexTL> quads;
        std::vector<int> order;
        ASSERT_TRUE(CutQuadToTexels(c.mVertices.data(), kStrip, texels, c.mLinear, quads, order)) << c.mName;
        const std::vector<CutPart> parts = Parts(quads, order, kStrip, 10, 40, color);
        // Stops the test on a wrong count, since the loop below reads both lists by the same
        // index.
        ASSERT_EQ(parts.size(), c.mParts.size()) << c.mName;
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].mPixels, c.mParts[i].mPixels) << c.mName << " part " << i;
            EXPECT_NEAR(parts[i].mTexelLeft, c.mParts[i].mTexelLeft, 1e-3) << c.mName << " part " << i;
            EXPECT_NEAR(parts[i].mTexelTop, c.mParts[i].mTexelTop, 1e-3) << c.mName << " part " << i;
        }
    }
}

// Band edges between pixel centres would put a pixel under two bands or
// none: such a quad is cut once, to the columns of all its rows.
TEST(SdlQuadShape, AQuadOffThePixelGridIsCutAsOneBand)
{
    std::vector<SdlTexelRow> rows = Rows(40, 0, 0);
    SetRows(rows, 0, 16, 2, 5);
    SetRows(rows, 32, 40, 6, 9);
    const SdlQuadTexels texels { 10, 40, rows.data(), false, false };
    std::vector<D3DVertexTL> vertices = Quad(20, 30, 30, 70, 0, 0, 1, 1);
    // Moves the quad down by a quarter pixel; its size still gives one texel to a pixel.
    for (D3DVertexTL& v : vertices)
        v.mY += 0.25f;
    std::vector<D3DVertexTL> quads;
    std::vector<int> order;
    ASSERT_TRUE(CutQuadToTexels(vertices.data(), kStrip, texels, false, quads, order));
    ASSERT_EQ(quads.size(), 4u);
    // All rows together hold columns [2, 9), with the margin [1, 10): pixels 21 to 30, so edges at
    // 20.5 and 29.5. Top and bottom keep the quarter pixel.
    EXPECT_EQ(quads[0].mX, 20.5f);
    EXPECT_EQ(quads[0].mY, 29.75f);
    EXPECT_EQ(quads[3].mX, 29.5f);
    EXPECT_EQ(quads[3].mY, 69.75f);
}

TEST(SdlQuadShape, QuadsThatAreNoBlitsAreNotCut)
{
    std::vector<SdlTexelRow> rows = Rows(8, 2, 5);
    const SdlQuadTexels texels { 8, 8, rows.data(), false, false };
    struct Case {
        const char* mName;
        std::vector<D3DVertexTL> mVertices;
        std::vector<int> mIndices;
    };
    std::vector<D3DVertexTL> twoColours = Quad(0, 0, 8, 8, 0, 0, 1, 1);
    twoColours[3].mDiffuse = 0xFF00FF00u;
    std::vector<D3DVertexTL> turned = Quad(0, 0, 8, 8, 0, 0, 1, 1);
    // One corner moved by a pixel: the four no longer form a rectangle.
    turned[3].mX += 1;
    const std::vector<Case> cases = {
        { "stretched", Quad(0, 0, 16, 8, 0, 0, 1, 1), kStrip },
        { "beyond the texture", Quad(0, 0, 8, 8, 0, 0, 1.5f, 1), kStrip },
        { "two colours", twoColours, kStrip },
        { "not a rectangle", turned, kStrip },
        { "one triangle", Quad(0, 0, 8, 8, 0, 0, 1, 1), { 0, 1, 2 } },
        { "five corners", { V(0, 0, 0, 0), V(0, 8, 0, 1), V(8, 0, 1, 0), V(8, 8, 1, 1), V(4, 4, 0.5f, 0.5f) },
            { 0, 1, 2, 4, 1, 3 } },
    };
    for (const Case& c : cases) {
        // The outputs start with contents, to see that a refusal empties them too and leaves
        // nothing old to be drawn.
        std::vector<D3DVertexTL> quads(3);
        std::vector<int> order(3);
        EXPECT_FALSE(CutQuadToTexels(c.mVertices.data(), c.mIndices, texels, false, quads, order)) << c.mName;
        EXPECT_TRUE(quads.empty() && order.empty()) << c.mName;
    }
    // A blit of clear texels is cut to nothing.
    std::vector<SdlTexelRow> clear = Rows(8, 0, 0);
    const SdlQuadTexels clearTexels { 8, 8, clear.data(), false, true };
    const std::vector<D3DVertexTL> blit = Quad(0, 0, 8, 8, 0, 0, 1, 1);
    std::vector<D3DVertexTL> quads;
    std::vector<int> order;
    // True with no quads differs from false: the quad was a blit that could be cut, and none of it
    // is left to draw.
    EXPECT_TRUE(CutQuadToTexels(blit.data(), kStrip, clearTexels, false, quads, order));
    EXPECT_TRUE(quads.empty());
}

TEST(SdlQuadShape, BlitPartsBecomeQuadsOfTheirPixelsAndTexels)
{
    // Only the colour of this corner shows up in the result; places and texture coordinates come
    // from the parts.
    const D3DVertexTL corner = V(0, 0, 0, 0, 0xFF123456u);
    const std::vector<SdlTexelBlit> parts = { { { 4, 6, 9, 8 }, 3, 2 }, { { 0, 0, 1, 1 }, 0, 0 } };
    // Both outputs start filled, so the sizes below also show that old contents are replaced.
    std::vector<D3DVertexTL> quads(2);
    std::vector<int> order(1);
    QuadsOfBlits(corner, parts, 10, 4, quads, order);
    ASSERT_EQ(quads.size(), 8u);
    // The corners come as top left, top right, bottom left, bottom right, unlike those of Quad, so
    // the triangles are 0 1 2 and 1 3 2. The second part uses the same pattern moved on by 4.
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6 }));
    // The first part worked out for a 10 x 4 texture: left is 4 - 0.5 = 3.5 with u 3 / 10, right
    // is 9 - 0.5 = 8.5 with u (3 + 5) / 10, top has v 2 / 4 and bottom (2 + 2) / 4.
    const float expected[4][4] = {
        { 3.5f, 5.5f, 0.3f, 0.5f },
        { 8.5f, 5.5f, 0.8f, 0.5f },
        { 3.5f, 7.5f, 0.3f, 1.0f },
        { 8.5f, 7.5f, 0.8f, 1.0f },
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quads[i].mX, expected[i][0]) << i;
        EXPECT_EQ(quads[i].mY, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(quads[i].mU, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(quads[i].mV, expected[i][3]) << i;
        EXPECT_EQ(quads[i].mDiffuse, 0xFF123456u);
    }
    // The bottom right corner of the second part: one pixel wide, so its edge is at 1 - 0.5 and
    // its u is 1 / 10.
    EXPECT_EQ(quads[7].mX, 0.5f);
    EXPECT_EQ(quads[7].mU, 0.1f);
}

namespace {

// A primitive over a 20 x 10 texture drawn one to one at (4, 5).
struct ShapeCase {
    const char* mName;
    bool mTextured;
    SdlShapeBlend mBlend;
    bool mOpaque;
    bool mClear;
    bool mCanCopy;
    DDRect mClip;
    // What comes of it.
    bool mDrawn;
    bool mPlanned;
    size_t mCopies;
    size_t mTriangles; // a triangle is three indices
    // Compared by pointer: the shape must refer to the caller's own vertices and indices, not to
    // equal copies.
    bool mAsGiven; // the vertices asked for
};

} // namespace

TEST(SdlQuadShape, PrimitivesAreCopiedCutOrDrawnAsGiven)
{
    // Rows 0-9: texels in columns 2-17, opaque in 5-14.
    std::vector<SdlTexelRow> rows = Rows(10, 2, 18, 5, 15);
    const DDRect all { 0, 0, 100, 100 };
    // Wholly outside the quad, which covers the pixels [4, 24) x [5, 15).
    const DDRect none { 50, 50, 60, 60 };
    using B = SdlShapeBlend;
    // With blending and copies, the opaque columns 5-14 become one copy and the texels left and
    // right of them two quads, so 4 triangles. Without copies the quad is cut to its texel
    // columns; its 10 rows fit in one band, so that is 2 triangles. Added texels are never copied
    // here, since the result depends on what lies below. The opaque and clear flags are set while
    // the rows stay the same, so these cases show that the flags decide before the rows do.
    const std::vector<ShapeCase> cases = {
        { "no texture", false, B::Blend, false, false, true, all, true, false, 0, 2, true },
        { "unblended, copied whole", true, B::None, false, false, true, all, true, true, 1, 0, false },
        { "unblended without copies", true, B::None, false, false, false, all, true, false, 0, 2, true },
        { "unblended outside the clip", true, B::None, false, false, true, none, false, true, 0, 0, false },
        { "blended, opaque texels copied", true, B::Blend, false, false, true, all, true, true, 1, 4, false },
        { "blended opaque texture, copied", true, B::Blend, true, false, true, all, true, true, 1, 0, false },
        { "blended without copies, cut", true, B::Blend, false, false, false, all, true, false, 0, 2, false },
        { "blended opaque texture without copies", true, B::Blend, true, false, false, all, true, false, 0, 2,
            true },
        { "blended clear texture", true, B::Blend, false, true, true, all, false, false, 0, 0, false },
        { "added, cut", true, B::Add, false, false, true, all, true, false, 0, 2, false },
        { "added clear texture", true, B::Add, false, true, true, all, false, false, 0, 0, false },
        { "another blend", true, B::Other, false, false, true, all, true, false, 0, 2, true },
    };
    const std::vector<D3DVertexTL> vertices = Quad(4, 5, 24, 15, 0, 0, 1, 1);
    for (const ShapeCase& c : cases) {
        SdlShapeRequest request;
        request.mVertices = vertices.data();
        request.mIndices = &kStrip;
        request.mTextured = c.mTextured;
        request.mTexels = { 20, 10, rows.data(), c.mOpaque, c.mClear };
        request.mBlend = c.mBlend;
        request.mClip = c.mClip;
        request.mCanCopy = c.mCanCopy;
        SdlShape shape;
        // False means that nothing is left to draw, for a clear texture as well as for a blit
        // outside the clip.
        EXPECT_EQ(PlanShape(request, shape), c.mDrawn) << c.mName;
        if (!c.mDrawn)
            continue;
        EXPECT_EQ(shape.mPlanned, c.mPlanned) << c.mName;
        EXPECT_EQ(shape.mPlan.mCopies.size(), c.mCopies) << c.mName;
        // The order is reached through a pointer, which leads to the caller's indices or to a list
        // made for the cut; an empty list goes with copies that need no triangles.
        EXPECT_EQ(shape.mOrder->size(), c.mTriangles * 3) << c.mName;
        EXPECT_EQ(shape.mVertices == vertices.data() && shape.mOrder == &kStrip, c.mAsGiven) << c.mName;
    }
}

TEST(SdlQuadShape, ABlitIsCopiedWhereItsTexelsAreOpaqueAndDrawnAroundThat)
{
    std::vector<SdlTexelRow> rows = Rows(10, 2, 18, 5, 15);
    const std::vector<D3DVertexTL> vertices = Quad(4, 5, 24, 15, 0, 0, 1, 1);
    SdlShapeRequest request;
    request.mVertices = vertices.data();
    request.mIndices = &kStrip;
    request.mTextured = true;
    request.mTexels = { 20, 10, rows.data(), false, false };
    request.mBlend = SdlShapeBlend::Blend;
    // Ends at row 12, inside the quad's rows 5 to 15, to show which results the clip shortens.
    request.mClip = { 0, 0, 100, 12 };
    request.mCanCopy = true;
    SdlShape shape;
    ASSERT_TRUE(PlanShape(request, shape));
    // The opaque columns, cut to the clip.
    ASSERT_EQ(shape.mPlan.mCopies.size(), 1u);
    // Texel columns 5 to 15 of a quad that starts at pixel 4 are pixels 9 to 19; the clip shortens
    // the bottom from 15 to 12.
    EXPECT_EQ(shape.mPlan.mCopies[0].mPixels, (DDRect { 9, 5, 19, 12 }));
    EXPECT_EQ(shape.mPlan.mCopies[0].mTexelX, 5);
    EXPECT_EQ(shape.mPlan.mCopies[0].mTexelY, 0);
    // Left and right of them, drawn with a texel of margin: columns 1-4 and
    // 15-18.
    const std::vector<CutPart> parts = Parts(shape.mCut, shape.mCutOrder, { 0, 1, 2, 1, 3, 2 }, 20, 10, kWhite);
    ASSERT_EQ(parts.size(), 2u);
    // The drawn parts go on to row 15: unlike the copy, they are not cut to the clip. The margin
    // goes only to the outer side, texel 1 at pixel 5, while the inner edge meets the copy at
    // pixel 9 so that no pixel is blended over it.
    EXPECT_EQ(parts[0].mPixels, (DDRect { 5, 5, 9, 15 }));
    EXPECT_NEAR(parts[0].mTexelLeft, 1, 1e-3);
    EXPECT_EQ(parts[1].mPixels, (DDRect { 19, 5, 23, 15 }));
    EXPECT_NEAR(parts[1].mTexelLeft, 15, 1e-3);
}

// Three things decide whether a shape covers pixels: that it overwrites them instead of blending,
// that its rectangle lies on pixel edges, and that some of it is inside the clip. Copies meet the
// first condition by themselves. Being told of a cover that is not there would be the costly
// mistake, so the doubtful cases must all return false.
TEST(SdlQuadShape, ShapesCoverWhatTheyWriteWhole)
{
    std::vector<SdlTexelRow> rows = Rows(10, 0, 20, 0, 20);
    const std::vector<D3DVertexTL> vertices = Quad(4, 5, 24, 15, 0, 0, 1, 1);
    const DDRect clip { 0, 0, 10, 100 };
    SdlShapeRequest request;
    // The request holds pointers only, and a shape drawn as given keeps using them, so vertices
    // and indices must live as long as the shape.
    request.mVertices = vertices.data();
    request.mIndices = &kStrip;
    request.mClip = clip;
    std::vector<DDRect> covered;

    // Drawn as given: unblended, it writes its rectangle within the clip.
    SdlShape plain;
    ASSERT_TRUE(PlanShape(request, plain));
    EXPECT_TRUE(ShapeCovers(plain, true, clip, covered));
    // The quad's pixels 4 to 24 end at the clip's right edge, 10; its rows 5 to 15 lie within the
    // clip.
    EXPECT_EQ(covered, (std::vector<DDRect> { { 4, 5, 10, 15 } }));
    // The same shape drawn with blending lets the old pixels count, so it covers nothing.
    EXPECT_FALSE(ShapeCovers(plain, false, clip, covered));
    // This clip begins at column 30, beyond the quad's right edge at 24.
    EXPECT_FALSE(ShapeCovers(plain, true, { 30, 0, 40, 100 }, covered));
    // Half a pixel to the right puts the left edge at 4.0, on a pixel centre, so the quad no
    // longer matches whole pixels.
    std::vector<D3DVertexTL> between = vertices;
    for (D3DVertexTL& v : between)
        v.mX += 0.5f;
    request.mVertices = between.data();
    SdlShape offGrid;
    ASSERT_TRUE(PlanShape(request, offGrid));
    EXPECT_FALSE(ShapeCovers(offGrid, true, clip, covered));

    // Copies alone: their pixels, blended or not.
    request.mVertices = vertices.data();
    request.mTextured = true;
    // Marked as opaque, so the plan is a single copy with no blended parts around it.
    request.mTexels = { 20, 10, rows.data(), true, false };
    request.mBlend = SdlShapeBlend::Blend;
    request.mCanCopy = true;
    SdlShape copied;
    ASSERT_TRUE(PlanShape(request, copied));
    ASSERT_TRUE(copied.mPlanned);
    // Passing false makes no difference here: a copy replaces its pixels even when the primitive
    // asked for blending.
    EXPECT_TRUE(ShapeCovers(copied, false, clip, covered));
    EXPECT_EQ(covered, (std::vector<DDRect> { { 4, 5, 10, 15 } }));
}
