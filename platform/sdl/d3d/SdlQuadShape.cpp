#include "platform/sdl/d3d/SdlQuadShape.h"

#include <algorithm>
#include <cmath>

// The shape of a primitive worked out from its vertices: quads along the
// axes found, cut to the texels that show, split into copies and draws, and
// what the primitive writes whole.

namespace Kolvi {

namespace {

// Positions beyond this are left alone (whole numbers there are no pixels).
constexpr float kFar = 1e6f;

// A quad of two triangles over four corners along the axes, of one colour.
struct AxisQuad {
    // The corners, each named by the first index that holds it (a list of
    // six repeats two of them), and each index's corner.
    int mCorners[4] = {};
    int mSlots[6] = {};
    float mMinX = 0;
    float mMaxX = 0;
    float mMinY = 0;
    float mMaxY = 0;
    // The texture coordinates along each side.
    float mULeft = 0;
    float mURight = 0;
    float mVTop = 0;
    float mVBottom = 0;
};

// Names the four corners of six indices; false when they are not four.
bool NameCorners(const D3DVertexTL* vertices, const std::vector<int>& indices, AxisQuad& quad)
{
    auto same = [](const D3DVertexTL& a, const D3DVertexTL& b) {
        return a.mX == b.mX && a.mY == b.mY && a.mU == b.mU && a.mV == b.mV && a.mDiffuse == b.mDiffuse;
    };
    int count = 0;
    for (size_t k = 0; k < indices.size(); ++k) {
        int slot = -1;
        for (int i = 0; i < count && slot < 0; ++i) {
            if (same(vertices[quad.mCorners[i]], vertices[indices[k]]))
                slot = i;
        }
        if (slot < 0) {
            if (count == 4)
                return false;
            slot = count;
            quad.mCorners[count++] = indices[k];
        }
        quad.mSlots[k] = slot;
    }
    return count == 4;
}

// The named corners' extent and coordinates: one colour, each corner once,
// the coordinates following the axes.
bool MeasureAxes(const D3DVertexTL* vertices, AxisQuad& quad)
{
    const D3DVertexTL& first = vertices[quad.mCorners[0]];
    quad.mMinX = quad.mMaxX = first.mX;
    quad.mMinY = quad.mMaxY = first.mY;
    for (int i = 1; i < 4; ++i) {
        const D3DVertexTL& v = vertices[quad.mCorners[i]];
        if (v.mDiffuse != first.mDiffuse)
            return false;
        quad.mMinX = std::min(quad.mMinX, v.mX);
        quad.mMaxX = std::max(quad.mMaxX, v.mX);
        quad.mMinY = std::min(quad.mMinY, v.mY);
        quad.mMaxY = std::max(quad.mMaxY, v.mY);
    }
    if (!(quad.mMaxX > quad.mMinX && quad.mMaxY > quad.mMinY))
        return false;
    int found = 0;
    for (int i = 0; i < 4; ++i) {
        const D3DVertexTL& v = vertices[quad.mCorners[i]];
        const bool left = v.mX == quad.mMinX;
        const bool top = v.mY == quad.mMinY;
        if ((!left && v.mX != quad.mMaxX) || (!top && v.mY != quad.mMaxY))
            return false;
        const int bit = (left ? 1 : 2) << (top ? 0 : 2);
        if ((found & bit) != 0)
            return false;
        found |= bit;
        float& u = left ? quad.mULeft : quad.mURight;
        float& w = top ? quad.mVTop : quad.mVBottom;
        // Another corner on the same side must have the same coordinate.
        if ((found & (left ? 0x5 : 0xA)) != bit && u != v.mU)
            return false;
        if ((found & (top ? 0x3 : 0xC)) != bit && w != v.mV)
            return false;
        u = v.mU;
        w = v.mV;
    }
    return true;
}

// Texel space along a quad's axes: t = t0 + (p - p0) * step, step +-1, and
// back: p = p0 + (t - t0) * step.
struct TexelAxes {
    float mU0 = 0;
    float mU1 = 0;
    float mV0 = 0;
    float mV1 = 0;
    float mStepX = 1;
    float mStepY = 1;
};

// Rows top..bottom and columns left..right of the quad's texels as a quad of
// their own, into quads and order (nothing when it lies outside the quad).
void EmitCut(const D3DVertexTL* vertices, const AxisQuad& quad, const TexelAxes& axes, int top, int bottom,
    int left, int right, std::vector<D3DVertexTL>& quads, std::vector<int>& order)
{
    auto xAt = [&](float t) { return quad.mMinX + (t - axes.mU0) * axes.mStepX; };
    auto yAt = [&](float t) { return quad.mMinY + (t - axes.mV0) * axes.mStepY; };
    const float xa = xAt(static_cast<float>(left));
    const float xb = xAt(static_cast<float>(right));
    const float ya = yAt(static_cast<float>(top));
    const float yb = yAt(static_cast<float>(bottom));
    const float x0 = std::max(quad.mMinX, std::min(xa, xb));
    const float x1 = std::min(quad.mMaxX, std::max(xa, xb));
    const float y0 = std::max(quad.mMinY, std::min(ya, yb));
    const float y1 = std::min(quad.mMaxY, std::max(ya, yb));
    if (!(x1 > x0 && y1 > y0))
        return;
    auto u = [&](float x) {
        return quad.mULeft + (x - quad.mMinX) / (quad.mMaxX - quad.mMinX) * (quad.mURight - quad.mULeft);
    };
    auto v = [&](float y) {
        return quad.mVTop + (y - quad.mMinY) / (quad.mMaxY - quad.mMinY) * (quad.mVBottom - quad.mVTop);
    };
    const int base = static_cast<int>(quads.size());
    for (int i = 0; i < 4; ++i) {
        D3DVertexTL corner = vertices[quad.mCorners[i]];
        corner.mX = corner.mX == quad.mMinX ? x0 : x1;
        corner.mY = corner.mY == quad.mMinY ? y0 : y1;
        corner.mU = u(corner.mX);
        corner.mV = v(corner.mY);
        quads.push_back(corner);
    }
    for (int slot : quad.mSlots)
        order.push_back(base + slot);
}

// Cuts the quad in bands of rows, each to the columns its texels (and the
// margin's) need; a band like the one before grows it.
void CutBands(const D3DVertexTL* vertices, const AxisQuad& quad, const TexelAxes& axes,
    const SdlQuadTexels& texels, int margin, std::vector<D3DVertexTL>& quads, std::vector<int>& order)
{
    // The texel rows and columns the quad covers.
    const int rowLow = std::max(0, static_cast<int>(std::floor(std::min(axes.mV0, axes.mV1))));
    const int rowHigh = std::min(texels.mHeight, static_cast<int>(std::ceil(std::max(axes.mV0, axes.mV1))));
    const int columnLow = static_cast<int>(std::floor(std::min(axes.mU0, axes.mU1)));
    const int columnHigh = static_cast<int>(std::ceil(std::max(axes.mU0, axes.mU1)));
    // Bands only where their edges fall on whole pixels (a pixel centre is
    // then under one band or the next, never both).
    const float edge = quad.mMinY + (static_cast<float>(rowLow) - axes.mV0) * axes.mStepY + 0.5f;
    const bool banded = edge == std::floor(edge) && std::abs(edge) < kFar;
    const int bandRows = banded ? kTexelBandRows : rowHigh - rowLow;
    int openTop = -1;
    int openBottom = 0;
    int openLeft = 0;
    int openRight = 0;
    for (int top = rowLow; top < rowHigh; top += bandRows) {
        const int bottom = std::min(top + bandRows, rowHigh);
        int left = 0;
        int right = 0;
        TexelBandColumns(texels.mRows, texels.mWidth, texels.mHeight, top, bottom, margin, left, right);
        left = std::max({ left - margin, 0, columnLow });
        right = std::min({ right + margin, texels.mWidth, columnHigh });
        const bool kept = right > left;
        if (openTop >= 0 && (!kept || left != openLeft || right != openRight)) {
            EmitCut(vertices, quad, axes, openTop, openBottom, openLeft, openRight, quads, order);
            openTop = -1;
        }
        if (kept) {
            if (openTop < 0) {
                openTop = top;
                openLeft = left;
                openRight = right;
            }
            openBottom = bottom;
        }
    }
    if (openTop >= 0)
        EmitCut(vertices, quad, axes, openTop, openBottom, openLeft, openRight, quads, order);
}

} // namespace

bool WholePixelQuad(const D3DVertexTL* vertices, const std::vector<int>& indices, DDRect& rect)
{
    if (indices.size() != 6)
        return false;
    float xs[6];
    float ys[6];
    for (size_t i = 0; i < 6; ++i) {
        xs[i] = vertices[indices[i]].mX + 0.5f;
        ys[i] = vertices[indices[i]].mY + 0.5f;
    }
    const float minX = *std::min_element(xs, xs + 6);
    const float maxX = *std::max_element(xs, xs + 6);
    const float minY = *std::min_element(ys, ys + 6);
    const float maxY = *std::max_element(ys, ys + 6);
    if (!(maxX > minX && maxY > minY) || minX != std::floor(minX) || maxX != std::floor(maxX)
        || minY != std::floor(minY) || maxY != std::floor(maxY) || std::abs(minX) > kFar || std::abs(maxX) > kFar
        || std::abs(minY) > kFar || std::abs(maxY) > kFar)
        return false;
    // Corners as bits: 1 top left, 2 top right, 4 bottom left, 8 bottom
    // right; each triangle three different corners, the two sharing a
    // diagonal.
    int triangles[2] = { 0, 0 };
    for (size_t i = 0; i < 6; ++i) {
        if ((xs[i] != minX && xs[i] != maxX) || (ys[i] != minY && ys[i] != maxY))
            return false;
        const int bit = (xs[i] == minX ? 1 : 2) << (ys[i] == minY ? 0 : 2);
        int& corners = triangles[i / 3];
        if ((corners & bit) != 0)
            return false;
        corners |= bit;
    }
    const int shared = triangles[0] & triangles[1];
    if ((triangles[0] | triangles[1]) != 0xF || (shared != (1 | 8) && shared != (2 | 4)))
        return false;
    rect = { static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX), static_cast<int>(maxY) };
    return true;
}

bool WholeTexelBlit(const D3DVertexTL* vertices, const std::vector<int>& indices, const SdlQuadTexels& texels,
    bool vertexColor, bool vertexAlpha, SdlTexelBlit& blit)
{
    if (indices.size() != 6 || texels.mWidth <= 0 || texels.mHeight <= 0)
        return false;
    for (size_t i = 0; i < 6; ++i) {
        uint32_t c = vertices[indices[i]].mDiffuse;
        if (!vertexColor)
            c |= 0x00FFFFFFu;
        if (!vertexAlpha)
            c |= 0xFF000000u;
        if (c != 0xFFFFFFFFu)
            return false;
    }
    DDRect rect;
    if (!WholePixelQuad(vertices, indices, rect))
        return false;
    // Texel coordinates of each corner, whole and one to one with pixels.
    constexpr float kSlack = 1e-3f;
    const float width = static_cast<float>(texels.mWidth);
    const float height = static_cast<float>(texels.mHeight);
    int texelX = 0;
    int texelY = 0;
    for (size_t i = 0; i < 6; ++i) {
        const D3DVertexTL& v = vertices[indices[i]];
        const float u = v.mU * width;
        const float w = v.mV * height;
        const float x = v.mX + 0.5f - static_cast<float>(rect.mLeft);
        const float y = v.mY + 0.5f - static_cast<float>(rect.mTop);
        // Inside the texture (which also keeps the conversions below in
        // range), on whole texels.
        if (!(u >= -kSlack && u <= width + kSlack && w >= -kSlack && w <= height + kSlack
                && std::abs(u - std::round(u)) <= kSlack && std::abs(w - std::round(w)) <= kSlack))
            return false;
        const int left = static_cast<int>(std::round(u)) - static_cast<int>(x);
        const int top = static_cast<int>(std::round(w)) - static_cast<int>(y);
        if (i > 0 && (left != texelX || top != texelY))
            return false;
        texelX = left;
        texelY = top;
    }
    blit.mPixels = rect;
    blit.mTexelX = texelX;
    blit.mTexelY = texelY;
    return true;
}

bool CutQuadToTexels(const D3DVertexTL* vertices, const std::vector<int>& indices, const SdlQuadTexels& texels,
    bool linear, std::vector<D3DVertexTL>& quads, std::vector<int>& order)
{
    quads.clear();
    order.clear();
    if (indices.size() != 6 || texels.mWidth <= 0 || texels.mHeight <= 0 || texels.mRows == nullptr)
        return false;
    AxisQuad quad;
    if (!NameCorners(vertices, indices, quad) || !MeasureAxes(vertices, quad))
        return false;
    // Outside 0..1 the clamped edge texels stretch on: left alone.
    auto inside = [](float t) { return t >= 0.0f && t <= 1.0f; };
    if (!inside(quad.mULeft) || !inside(quad.mURight) || !inside(quad.mVTop) || !inside(quad.mVBottom))
        return false;
    TexelAxes axes;
    axes.mU0 = quad.mULeft * static_cast<float>(texels.mWidth);
    axes.mU1 = quad.mURight * static_cast<float>(texels.mWidth);
    axes.mV0 = quad.mVTop * static_cast<float>(texels.mHeight);
    axes.mV1 = quad.mVBottom * static_cast<float>(texels.mHeight);
    if (std::abs(std::abs(axes.mU1 - axes.mU0) - (quad.mMaxX - quad.mMinX)) > 1e-3f
        || std::abs(std::abs(axes.mV1 - axes.mV0) - (quad.mMaxY - quad.mMinY)) > 1e-3f)
        return false;
    axes.mStepX = axes.mU1 > axes.mU0 ? 1.0f : -1.0f;
    axes.mStepY = axes.mV1 > axes.mV0 ? 1.0f : -1.0f;
    CutBands(vertices, quad, axes, texels, linear ? 2 : 1, quads, order);
    return true;
}

void QuadsOfBlits(const D3DVertexTL& corner, const std::vector<SdlTexelBlit>& parts, int width, int height,
    std::vector<D3DVertexTL>& quads, std::vector<int>& order)
{
    quads.clear();
    order.clear();
    for (const SdlTexelBlit& part : parts) {
        const int base = static_cast<int>(quads.size());
        for (int i = 0; i < 4; ++i) {
            const bool right = (i & 1) != 0;
            const bool bottom = (i & 2) != 0;
            D3DVertexTL v = corner;
            v.mX = static_cast<float>(right ? part.mPixels.mRight : part.mPixels.mLeft) - 0.5f;
            v.mY = static_cast<float>(bottom ? part.mPixels.mBottom : part.mPixels.mTop) - 0.5f;
            v.mU = static_cast<float>(part.mTexelX + (right ? part.mPixels.Width() : 0)) / static_cast<float>(width);
            v.mV = static_cast<float>(part.mTexelY + (bottom ? part.mPixels.Height() : 0))
                / static_cast<float>(height);
            quads.push_back(v);
        }
        for (int i : { 0, 1, 2, 1, 3, 2 })
            order.push_back(base + i);
    }
}

bool PlanShape(const SdlShapeRequest& request, SdlShape& shape)
{
    const SdlQuadTexels& texels = request.mTexels;
    shape.mVertices = request.mVertices;
    shape.mOrder = request.mIndices;
    shape.mPlanned = false;
    shape.mPlan.mCopies.clear();
    shape.mPlan.mDrawn.clear();
    const bool blended = request.mBlend == SdlShapeBlend::Blend;
    SdlTexelBlit blit;
    if (request.mTextured && (request.mBlend == SdlShapeBlend::None || (blended && !texels.mClear))
        && request.mCanCopy
        && WholeTexelBlit(
            request.mVertices, *request.mIndices, texels, request.mVertexColor, request.mVertexAlpha, blit)
        && PlanTexelBlit(blit, texels.mWidth, texels.mHeight, texels.mRows, !blended || texels.mOpaque,
            request.mLinear ? 2 : 1, request.mClip, shape.mPlan)) {
        shape.mPlanned = true;
        QuadsOfBlits(request.mVertices[(*request.mIndices)[0]], shape.mPlan.mDrawn, texels.mWidth, texels.mHeight,
            shape.mCut, shape.mCutOrder);
        shape.mVertices = shape.mCut.data();
        shape.mOrder = &shape.mCutOrder;
        return !shape.mCutOrder.empty() || !shape.mPlan.mCopies.empty();
    }
    // The texture's alpha weighs the source: where every texel is clear,
    // blending leaves the target as it is.
    if (request.mTextured && (blended || request.mBlend == SdlShapeBlend::Add)) {
        if (texels.mClear)
            return false;
        if (!texels.mOpaque
            && CutQuadToTexels(
                request.mVertices, *request.mIndices, texels, request.mLinear, shape.mCut, shape.mCutOrder)) {
            if (shape.mCut.empty())
                return false;
            shape.mVertices = shape.mCut.data();
            shape.mOrder = &shape.mCutOrder;
        }
    }
    return true;
}

bool ShapeCovers(const SdlShape& shape, bool unblended, const DDRect& clip, std::vector<DDRect>& covered)
{
    covered.clear();
    if (shape.mPlanned && shape.mOrder->empty()) {
        for (const SdlTexelBlit& copy : shape.mPlan.mCopies)
            covered.push_back(copy.mPixels);
        return true;
    }
    DDRect quad;
    if (!unblended || !WholePixelQuad(shape.mVertices, *shape.mOrder, quad))
        return false;
    const DDRect written = IntersectRects(quad, clip);
    if (written.Width() <= 0 || written.Height() <= 0)
        return false;
    covered.push_back(written);
    return true;
}

} // namespace Kolvi
