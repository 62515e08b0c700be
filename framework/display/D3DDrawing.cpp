/*
 * Turns image blits, fills, lines and triangles into device calls. A D3DInterface method first
 * makes sure that a scene is open and its default states are set, then has the image's texture
 * created, picks blend mode and filter, and hands over to the image's TextureSet. An image may be
 * spread over several textures, so the TextureSet methods walk the pieces and bind and draw them
 * one at a time. The open scene (mSceneBegun) is shared by successive calls until Flush ends it,
 * and gD3DLinearFilter mirrors the filter set on the device.
 */
#include "framework/display/D3DInterface.h"
#include "framework/display/DisplayHost.h"
#include "framework/geometry/ClipVertexList.h"
#include "framework/geometry/Matrix3.h"
#include "framework/geometry/PolygonClip.h"
#include "framework/geometry/Primitives.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/gfx/D3DDevice.h"

#include <algorithm>
#include <cmath>

// Every drawing operation of the 3D path as pre-transformed primitives: the
// scene and its default states, blend modes, filters, quads cut along the
// texture pieces, transformed corners and clipping.

namespace Kolvi {

namespace {

// Triangles per draw call in DrawTriangles, which keeps three vertices for each of them on the
// stack.
constexpr int TRIANGLE_BATCH = 100;

// Positions are already in screen pixels, so depth is a constant 0 and rhw a constant 1: the
// texture is mapped flat, without perspective.
D3DTLVERTEX Vertex(float x, float y, uint32_t color, float u, float v)
{
    D3DTLVERTEX vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0.0f;
    vertex.rhw = 1.0f;
    vertex.diffuse = color;
    vertex.specular = 0;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

void Draw(DisplayHost* app, D3DDevice* device, D3DPrimitiveType type, const D3DTLVERTEX* vertices, int count,
    const char* step)
{
    D3DInterface::CheckDXError(app, device->DrawPrimitive(type, VERTEX_FORMAT_TL, vertices, count, 0), step);
}

// Stage 1 is emptied as well, because BltTwoTextures leaves its second texture bound there.
void BindPiece(DisplayHost* app, D3DDevice* device, D3DTexture* texture)
{
    D3DInterface::CheckDXError(app, device->SetTexture(0, texture), "SetTexture gTexture");
    D3DInterface::CheckDXError(app, device->SetTexture(1, nullptr), "SetTexture2 0");
}

// The part of the source rectangle that lies on the image: pieces outside it
// have no textures.
Rect SourceOnImage(const Rect& sourceRect, const TextureSet& set)
{
    return sourceRect.Intersection(Rect(0, 0, set.mImageWidth, set.mImageHeight));
}

// One piece of a blit: its texture, the quad's top-left corner (half a pixel
// up and left of the destination position), its size, the texture
// coordinates of its part and the source position of its top-left pixel.
struct BlitPiece {
    D3DTexture* mTexture = nullptr;
    float mX = 0;
    float mY = 0;
    float mWidth = 0;
    float mHeight = 0;
    float mU1 = 0;
    float mV1 = 0;
    float mU2 = 0;
    float mV2 = 0;
    // BltTwoTextures works out the coordinates of its second texture from these; Blt has no use
    // for them.
    int mSourceX = 0;
    int mSourceY = 0;
};

// Walks the source rectangle piece by piece, rows from the top and each row
// from the left, handing each piece with its destination to emit.
template <typename Emit>
void WalkBlitPieces(TextureSet& set, float x, float y, const Rect& sourceRect, Emit emit)
{
    const Rect source = SourceOnImage(sourceRect, set);
    const int right = source.mX + source.mWidth;
    const int bottom = source.mY + source.mHeight;
    // The destination keeps the place of the source's first pixel.
    float destY = y + static_cast<float>(source.mY - sourceRect.mY);
    for (int srcY = source.mY; srcY < bottom;) {
        // A source rectangle that starts at -10 is cut to start at 0, and the destination moves
        // right by 10. The part outside the image leaves a gap instead of shifting the rest.
        float destX = x + static_cast<float>(source.mX - sourceRect.mX);
        int rowHeight = 0;
        for (int srcX = source.mX; srcX < right;) {
            // w and h go into GetTexture as what is left of the rectangle and come back as the
            // size of this piece. If 300 pixels come back as 256, the next piece starts 256
            // further on with 44 left.
            int w = right - srcX;
            int h = bottom - srcY;
            BlitPiece piece;
            piece.mTexture = set.GetTexture(srcX, srcY, w, h, piece.mU1, piece.mV1, piece.mU2, piece.mV2);
            // A piece without size would not move srcX or srcY on, and the loops would not end.
            if (w <= 0 || h <= 0)
                return;
            // Direct3D puts the centre of a pre-transformed pixel on whole coordinates, but the
            // centre of a texel half a texel in. The shift lines them up, so an unscaled blit
            // shows each texel on exactly one pixel.
            piece.mX = destX - 0.5f;
            piece.mY = destY - 0.5f;
            piece.mWidth = static_cast<float>(w);
            piece.mHeight = static_cast<float>(h);
            piece.mSourceX = srcX;
            piece.mSourceY = srcY;
            emit(piece);
            srcX += w;
            destX += piece.mWidth;
            // The pieces of a row share one height, so that of the last one tells where the next
            // row starts.
            rowHeight = h;
        }
        srcY += rowHeight;
        destY += static_cast<float>(rowHeight);
    }
}

} // namespace

// Alpha 255, red 16, green 32 and blue 48 give 0xFF102030. Nothing is masked, so a channel must
// lie within 0 to 255 or it would spill into its neighbour.
uint32_t PackD3DColor(const Color& color)
{
    return (static_cast<uint32_t>(color.mAlpha) << 24) | (static_cast<uint32_t>(color.mRed) << 16)
        | (static_cast<uint32_t>(color.mGreen) << 8) | static_cast<uint32_t>(color.mBlue);
}

// Cuts the polygon against one edge of the rectangle after another: left, top, right, bottom. The
// two lists take turns as input and output, the output being emptied before it is reused, and the
// fourth pass ends in a. A convex polygon stays convex through this, so the result can be drawn as
// a fan; a list in any other order than round the outline would not work.
void DrawClippedPolygon(DisplayHost* app, D3DDevice* device, const ClipVertexList& list, const Rect& clip)
{
    ClipVertexList a(list);
    ClipVertexList b;
    const float left = static_cast<float>(clip.mX);
    const float top = static_cast<float>(clip.mY);
    ClipPolygonMin(CLIP_X, left, a, b);
    a.Clear();
    ClipPolygonMin(CLIP_Y, top, b, a);
    b.Clear();
    ClipPolygonMax(CLIP_X, static_cast<float>(clip.mX + clip.mWidth), a, b);
    a.Clear();
    ClipPolygonMax(CLIP_Y, static_cast<float>(clip.mY + clip.mHeight), b, a);
    // Fewer than three corners left means that nothing of the polygon is inside.
    if (a.Size() > 2)
        Draw(app, device, PRIMITIVE_TRIANGLE_FAN, a.Data(), static_cast<int>(a.Size()),
            "DrawPrimitive (Tri) 2");
}

bool D3DInterface::PreDraw()
{
    return BeginDrawing(false);
}

bool D3DInterface::PreDrawTwoStages()
{
    return BeginDrawing(true);
}

// Opens the scene if it is not open yet and says whether drawing may go on. The states below are
// set once per scene; between two Flush calls later drawing finds them as the previous operation
// left them, which is why each operation sets its own blend mode and textures.
bool D3DInterface::BeginDrawing(bool twoStages)
{
    if (mApp != nullptr && mApp->IsMinimized())
        return false;
    if (mSceneBegun)
        return true;
    if (mD3DDevice == nullptr)
        return false;
    // The target is chosen before the scene begins. On failure mSceneBegun stays false, so the
    // next drawing call tries again, and the flag keeps the outcome for others to see.
    if (GfxFailed(mD3DDevice->SetRenderTarget(mDrawSurface))) {
        gD3DSetRenderTargetFailed = true;
        return false;
    }
    gD3DSetRenderTargetFailed = false;

    D3DDevice* d = mD3DDevice;
    d->BeginScene();
    d->SetRenderState(RENDER_ALPHA_BLEND_ENABLE, 1);
    d->SetRenderState(RENDER_SRC_BLEND, BLEND_SRC_ALPHA);
    d->SetRenderState(RENDER_DEST_BLEND, BLEND_INV_SRC_ALPHA);
    d->SetRenderState(RENDER_LIGHTING, 0);
    // Must agree with gD3DLinearFilter being set to false below: SetLinearFilter sends nothing to
    // the device when it believes the filter is already right.
    d->SetTextureStageState(0, STAGE_MIN_FILTER, FILTER_POINT);
    d->SetTextureStageState(0, STAGE_MAG_FILTER, FILTER_POINT);
    d->SetTextureStageState(0, STAGE_MIP_FILTER, MIP_NONE);
    // Multiplies the texture's alpha with that of the vertex colour, so that the colour passed to
    // a blit can fade the image.
    d->SetTextureStageState(0, STAGE_ALPHA_OP, TEXOP_MODULATE);
    // Clamping stops linear filtering at a piece's border from mixing in texels of the opposite
    // border.
    d->SetTextureStageState(0, STAGE_ADDRESS_U, ADDRESS_CLAMP);
    d->SetTextureStageState(0, STAGE_ADDRESS_V, ADDRESS_CLAMP);
    if (twoStages) {
        // Stage 1 combines its own texture with the result of stage 0, but stays disabled until
        // BltTwoTextures chooses an operation. Its coordinates wrap, so the second texture repeats
        // outside 0 to 1.
        d->SetTextureStageState(1, STAGE_COLOR_ARG1, TEXARG_TEXTURE);
        d->SetTextureStageState(1, STAGE_COLOR_ARG2, TEXARG_CURRENT);
        d->SetTextureStageState(1, STAGE_COLOR_OP, TEXOP_DISABLE);
        d->SetTextureStageState(1, STAGE_ALPHA_OP, TEXOP_DISABLE);
        d->SetTextureStageState(1, STAGE_ADDRESS_U, ADDRESS_WRAP);
        d->SetTextureStageState(1, STAGE_ADDRESS_V, ADDRESS_WRAP);
    }
    d->SetRenderState(RENDER_DITHER_ENABLE, 0);
    d->SetRenderState(RENDER_SPECULAR_ENABLE, 0);
    // With the depth buffer neither written nor tested, what is drawn later covers what was drawn
    // before.
    d->SetRenderState(RENDER_Z_WRITE_ENABLE, 0);
    d->SetRenderState(RENDER_Z_ENABLE, 0);
    // Mirrored blits reverse the winding of their triangles and would vanish if one side were
    // culled.
    d->SetRenderState(RENDER_CULL_MODE, CULL_NONE);
    mSceneBegun = true;
    gD3DLinearFilter = false;
    return true;
}

void D3DInterface::Flush()
{
    if (!mSceneBegun)
        return;
    if (mD3DDevice != nullptr)
        mD3DDevice->EndScene();
    // Cleared even if the device is gone, so the next drawing call goes through the full setup.
    mSceneBegun = false;
    gD3DErrorText.clear();
}

// Mode 0 is ordinary alpha blending, any other value adds. A channel of 200 at half alpha over 100
// gives 100 + 50 = 150 in mode 0 and 100 + 100 = 200 otherwise.
void D3DInterface::SetDrawMode(int drawMode)
{
    mD3DDevice->SetRenderState(RENDER_SRC_BLEND, BLEND_SRC_ALPHA);
    mD3DDevice->SetRenderState(RENDER_DEST_BLEND, drawMode == 0 ? BLEND_INV_SRC_ALPHA : BLEND_ONE);
}

void D3DInterface::SetLinearFilter(bool linear)
{
    // Saves three device calls when the filter does not change. Code that sets these stage states
    // by other means must keep gD3DLinearFilter in step.
    if (linear == gD3DLinearFilter)
        return;
    const char* step = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    const uint32_t filter = linear ? FILTER_LINEAR : FILTER_POINT;
    CheckDXError(mD3DDevice->SetTextureStageState(0, STAGE_MIN_FILTER, filter), step);
    CheckDXError(mD3DDevice->SetTextureStageState(0, STAGE_MAG_FILTER, filter), step);
    CheckDXError(mD3DDevice->SetTextureStageState(0, STAGE_MIP_FILTER, linear ? MIP_POINT : MIP_NONE), step);
    gD3DLinearFilter = linear;
}

// The common start of the image operations. Callers use mD3DData without a null check, so they may
// do so only after this has returned true; with twoStages that goes for the second image too.
bool D3DInterface::DrawStart(
    MemoryImage* image, int drawMode, bool linear, bool twoStages, MemoryImage* secondImage)
{
    if (!BeginDrawing(twoStages))
        return false;
    if (!CreateImageTexture(image) || (twoStages && !CreateImageTexture(secondImage)))
        return false;
    SetDrawMode(drawMode);
    SetLinearFilter(linear);
    return true;
}

// Without this a fill or line would still take its colour through the texture of the image drawn
// before it.
void D3DInterface::Untextured()
{
    CheckDXError(mD3DDevice->SetTexture(0, nullptr), "SetTexture NULL");
    CheckDXError(mD3DDevice->SetTexture(1, nullptr), "SetTexture2 0");
}

void D3DInterface::Blt(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& color,
    int drawMode, bool linear)
{
    if (!DrawStart(image, drawMode, linear))
        return;
    image->mD3DData->Blt(mD3DDevice, x, y, sourceRect, PackD3DColor(color));
}

// A null clip means no clipping. The matrix acts on coordinates that start at the source
// rectangle's top-left corner, or at its middle with center set; x and y are added after it.
void D3DInterface::BltTransformed(MemoryImage* image, const Rect* clip, const Color& color, int drawMode,
    const Rect& sourceRect, const Matrix3& matrix, bool linear, float x, float y, bool center)
{
    if (!DrawStart(image, drawMode, linear))
        return;
    image->mD3DData->BltTransformed(mD3DDevice, matrix, sourceRect, PackD3DColor(color), clip, x, y, center);
}

void D3DInterface::BltF(MemoryImage* image, float x, float y, const Rect& sourceRect, const Rect& clip,
    const Color& color, int drawMode)
{
    Matrix3 matrix;
    // The whole position goes into the matrix, so x and y are passed on as 0. Filtering is linear,
    // which lets an image sit between two pixels.
    matrix.Translate(x, y);
    BltTransformed(image, &clip, color, drawMode, sourceRect, matrix, true, 0, 0, false);
}

void D3DInterface::BltMirror(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& color,
    int drawMode, bool linear)
{
    Matrix3 matrix;
    // The steps apply in the order written. With a width of 40 and x = 100 the left edge goes 0,
    // -40, 40, 140 and the right edge 40, 0, 0, 100: the image fills 100 to 140 with its sides
    // swapped.
    matrix.Translate(static_cast<float>(-sourceRect.mWidth), 0);
    matrix.Scale(-1, 1);
    matrix.Translate(x, y);
    BltTransformed(image, nullptr, color, drawMode, sourceRect, matrix, linear, 0, 0, false);
}

void D3DInterface::BltStretched(MemoryImage* image, const Rect& destRect, const Rect& sourceRect,
    const Rect& clip, const Color& color, int drawMode, bool fastStretch, bool mirror)
{
    // An empty source has no scale.
    if (sourceRect.mWidth <= 0 || sourceRect.mHeight <= 0)
        return;
    const float sx = static_cast<float>(destRect.mWidth) / static_cast<float>(sourceRect.mWidth);
    const float sy = static_cast<float>(destRect.mHeight) / static_cast<float>(sourceRect.mHeight);
    Matrix3 matrix;
    if (mirror) {
        // The mirror works as in BltMirror, with the stretch folded into the scale. A source 50
        // wide on a destination 100 wide at 10 has sx = 2: its left edge goes 0, -50, 100, 110 and
        // its right edge ends at 10.
        matrix.Translate(static_cast<float>(-sourceRect.mWidth), 0);
        matrix.Scale(-sx, sy);
    } else {
        matrix.Scale(sx, sy);
    }
    matrix.Translate(static_cast<float>(destRect.mX), static_cast<float>(destRect.mY));
    // A fast stretch picks the nearest texel; otherwise the filter is linear.
    BltTransformed(image, &clip, color, drawMode, sourceRect, matrix, !fastStretch, 0, 0, false);
}

void D3DInterface::BltRotated(MemoryImage* image, float x, float y, const Rect& clip, const Color& color,
    int drawMode, double angle, float centerX, float centerY, const Rect& sourceRect)
{
    Matrix3 matrix;
    // Moves the turning point to the origin, turns there and moves it back. centerX and centerY
    // count from the top-left corner of the drawn part: for centre (20, 10) at x = 100, y = 50
    // that point lands on (120, 60) whatever the angle.
    matrix.Translate(-centerX, -centerY);
    matrix.Rotate(static_cast<float>(angle));
    matrix.Translate(x + centerX, y + centerY);
    BltTransformed(image, &clip, color, drawMode, sourceRect, matrix, true, 0, 0, false);
}

void D3DInterface::DrawTrianglesTex(const TriVertex (*triangles)[3], int count, const Color& color,
    int drawMode, MemoryImage* texture, float offsetX, float offsetY, bool linear)
{
    // The cheap checks come first, so an empty list neither opens a scene nor creates a texture.
    if (triangles == nullptr || count <= 0 || !DrawStart(texture, drawMode, linear))
        return;
    texture->mD3DData->DrawTriangles(mD3DDevice, triangles, count, PackD3DColor(color), offsetX, offsetY);
}

void D3DInterface::BltTwoTextures(MemoryImage* image, float x, float y, const Rect& sourceRect,
    const Color& color, int drawMode, bool linear, MemoryImage* secondImage, float sLeft, float sTop,
    float sRight, float sBottom, int blend)
{
    if (!DrawStart(image, drawMode, linear, true, secondImage))
        return;
    image->mD3DData->BltTwoTextures(mD3DDevice, x, y, sourceRect, PackD3DColor(color), secondImage->mD3DData,
        sLeft, sTop, sRight, sBottom, blend);
}

void D3DInterface::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (!PreDraw())
        return;
    SetDrawMode(drawMode);
    Untextured();
    const uint32_t packed = PackD3DColor(color);
    // A rectangle at 10 with width 4 spans 9.5 to 13.5 and so covers the pixel centres 10, 11, 12
    // and 13, with none lying on an edge.
    const float x = static_cast<float>(rect.mX) - 0.5f;
    const float y = static_cast<float>(rect.mY) - 0.5f;
    const float w = static_cast<float>(rect.mWidth);
    const float h = static_cast<float>(rect.mHeight);
    const D3DTLVERTEX quad[4] = { Vertex(x, y, packed, 0, 0), Vertex(x, y + h, packed, 0, 0),
        Vertex(x + w, y, packed, 0, 0), Vertex(x + w, y + h, packed, 0, 0) };
    Draw(mApp, mD3DDevice, PRIMITIVE_TRIANGLE_STRIP, quad, 4, "DrawPrimitive (Rect)");
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!PreDraw())
        return;
    SetDrawMode(drawMode);
    Untextured();
    const uint32_t packed = PackD3DColor(color);
    // The third point carries the strip half a pixel past the end, so that (x2, y2) lies within
    // the line and not at its very tip.
    const D3DTLVERTEX line[3] = { Vertex(static_cast<float>(x1), static_cast<float>(y1), packed, 0, 0),
        Vertex(static_cast<float>(x2), static_cast<float>(y2), packed, 0, 0),
        Vertex(static_cast<float>(x2 + 0.5), static_cast<float>(y2 + 0.5), packed, 0, 0) };
    Draw(mApp, mD3DDevice, PRIMITIVE_LINE_STRIP, line, 3, "DrawPrimitive (Line)");
}

// The points must go round the outline of a convex polygon, since both paths draw it as a fan from
// the first point. The offset is added before clipping, so clip is in screen coordinates.
void D3DInterface::FillPolygon(const Point* points, int count, const Rect* clip, const Color& color,
    int drawMode, int offsetX, int offsetY)
{
    if (points == nullptr || count < 3)
        return;
    if (!PreDraw())
        return;
    SetDrawMode(drawMode);
    Untextured();
    const uint32_t packed = PackD3DColor(color);
    ClipVertexList list;
    for (int i = 0; i < count; ++i)
        list.Add(Vertex(static_cast<float>(points[i].mX + offsetX),
            static_cast<float>(points[i].mY + offsetY), packed, 0, 0));
    if (clip == nullptr)
        Draw(mApp, mD3DDevice, PRIMITIVE_TRIANGLE_FAN, list.Data(), static_cast<int>(list.Size()),
            "DrawPrimitive (FillPoly)");
    else
        DrawClippedPolygon(mApp, mD3DDevice, list, *clip);
}

void TextureSet::Blt(D3DDevice* device, float x, float y, const Rect& sourceRect, uint32_t color)
{
    WalkBlitPieces(*this, x, y, sourceRect, [&](const BlitPiece& p) {
        const float X = p.mX;
        const float Y = p.mY;
        // Strip order: top left, bottom left, top right, bottom right. The two triangles share the
        // diagonal between the middle two.
        const D3DTLVERTEX quad[4] = { Vertex(X, Y, color, p.mU1, p.mV1),
            Vertex(X, Y + p.mHeight, color, p.mU1, p.mV2), Vertex(X + p.mWidth, Y, color, p.mU2, p.mV1),
            Vertex(X + p.mWidth, Y + p.mHeight, color, p.mU2, p.mV2) };
        BindPiece(mApp, device, p.mTexture);
        Draw(mApp, device, PRIMITIVE_TRIANGLE_STRIP, quad, 4, "DrawPrimitive (Tri) 1");
    });
}

void TextureSet::BltTwoTextures(D3DDevice* device, float x, float y, const Rect& sourceRect, uint32_t color,
    TextureSet* second, float sLeft, float sTop, float sRight, float sBottom, int blend)
{
    // Without a second texture nothing is drawn, not even the first image.
    if (second == nullptr || second->mTiles.empty())
        return;
    // Only the first tile is used, so a second image spread over several tiles would show just
    // that part.
    D3DTexture* secondTexture = second->mTiles[0].mTexture;
    const float width = static_cast<float>(sourceRect.mWidth);
    const float height = static_cast<float>(sourceRect.mHeight);
    WalkBlitPieces(*this, x, y, sourceRect, [&](const BlitPiece& p) {
        const float left = static_cast<float>(p.mSourceX);
        const float top = static_cast<float>(p.mSourceY);
        // Maps source positions 0 to width onto sLeft to sRight: from 0 to 1 over a width of 200,
        // position 50 gives 0.25. Positions count from the edge of the image, not of the source
        // rectangle, and run on across pieces, so the second texture shows no seams between them.
        // The divisor is not 0, because an empty rectangle yields no pieces.
        auto s = [&](float sx) { return sLeft + sx * (sRight - sLeft) / width; };
        auto t = [&](float sy) { return sTop + sy * (sBottom - sTop) / height; };
        auto vertex = [&](float vx, float vy, float u, float v, float sx, float sy) {
            // The order of the values must match VERTEX_FORMAT_TL_TWO_TEXTURES: position, colour,
            // then the coordinate pairs for stage 0 and stage 1.
            return D3DVertexTL2 { vx, vy, 0.0f, 1.0f, color, u, v, s(sx), t(sy) };
        };
        const float X = p.mX;
        const float Y = p.mY;
        const D3DVertexTL2 quad[4] = { vertex(X, Y, p.mU1, p.mV1, left, top),
            vertex(X, Y + p.mHeight, p.mU1, p.mV2, left, top + p.mHeight),
            vertex(X + p.mWidth, Y, p.mU2, p.mV1, left + p.mWidth, top),
            vertex(X + p.mWidth, Y + p.mHeight, p.mU2, p.mV2, left + p.mWidth, top + p.mHeight) };
        D3DInterface::CheckDXError(mApp, device->SetTexture(0, p.mTexture), "SetTexture gTexture");
        device->SetTextureStageState(0, STAGE_TEXCOORD_INDEX, 0);
        // The second texture is filtered linearly whatever the caller chose for the first.
        device->SetTextureStageState(1, STAGE_MIN_FILTER, FILTER_LINEAR);
        device->SetTextureStageState(1, STAGE_MAG_FILTER, FILTER_LINEAR);
        device->SetTextureStageState(1, STAGE_MIP_FILTER, MIP_NONE);
        // With 0 the colour comes from the second texture alone and the first contributes its
        // alpha; 2 multiplies the two colours, and other values add them.
        if (blend == 0) {
            device->SetTextureStageState(1, STAGE_COLOR_OP, TEXOP_SELECT_ARG1);
            device->SetTextureStageState(1, STAGE_ALPHA_OP, TEXOP_MODULATE);
        } else if (blend == 2) {
            device->SetTextureStageState(1, STAGE_COLOR_OP, TEXOP_MODULATE);
        } else {
            device->SetTextureStageState(1, STAGE_COLOR_OP, TEXOP_ADD);
        }
        D3DInterface::CheckDXError(mApp, device->SetTexture(1, secondTexture), "SetTexture gTexture");
        device->SetTextureStageState(1, STAGE_TEXCOORD_INDEX, 1);
        D3DInterface::CheckDXError(mApp,
            device->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL_TWO_TEXTURES, quad, 4, 0),
            "DrawPrimitive (Tri) 1");
    });
}

void TextureSet::BltTransformed(D3DDevice* device, const Matrix3& matrix, const Rect& sourceRect,
    uint32_t color, const Rect* clip, float x, float y, bool center)
{
    const Rect source = SourceOnImage(sourceRect, *this);
    const int right = source.mX + source.mWidth;
    const int bottom = source.mY + source.mHeight;
    // For a width of 40 this is -19.5; the half pixel taken off in offsetX then puts the left edge
    // of an untransformed image at x - 20.
    float startX = center ? 0.5f - static_cast<float>(sourceRect.mWidth) / 2.0f : 0.0f;
    float startY = center ? 0.5f - static_cast<float>(sourceRect.mHeight) / 2.0f : 0.0f;
    startX += static_cast<float>(source.mX - sourceRect.mX);
    startY += static_cast<float>(source.mY - sourceRect.mY);
    // Added after the matrix, so the half pixel is neither turned nor scaled with the image.
    const float offsetX = x - 0.5f;
    const float offsetY = y - 0.5f;
    float top = startY;
    for (int srcY = source.mY; srcY < bottom;) {
        float left = startX;
        int rowHeight = 0;
        for (int srcX = source.mX; srcX < right;) {
            int w = right - srcX;
            int h = bottom - srcY;
            float u1, v1, u2, v2;
            D3DTexture* texture = GetTexture(srcX, srcY, w, h, u1, v1, u2, v2);
            if (w <= 0 || h <= 0)
                return;
            const float fw = static_cast<float>(w);
            const float fh = static_cast<float>(h);
            // Corners are laid out before the transformation, so neighbouring pieces still meet
            // edge to edge after it. They are in strip order, and us and vs must follow the same
            // order.
            const Vector2 corners[4] = { Vector2(left, top), Vector2(left, top + fh), Vector2(left + fw, top),
                Vector2(left + fw, top + fh) };
            const float us[4] = { u1, u1, u2, u2 };
            const float vs[4] = { v1, v2, v1, v2 };
            D3DTLVERTEX quad[4];
            bool needsClip = false;
            for (int i = 0; i < 4; ++i) {
                const Vector2 p = matrix.TransformPoint(corners[i]);
                quad[i] = Vertex(p.x + offsetX, p.y + offsetY, color, us[i], vs[i]);
                // If the four corners are inside the rectangle, or on its edge, so is the whole
                // quad, and the clipping passes can be skipped.
                if (clip != nullptr
                    && (quad[i].x < static_cast<float>(clip->mX)
                        || quad[i].x > static_cast<float>(clip->mX + clip->mWidth)
                        || quad[i].y < static_cast<float>(clip->mY)
                        || quad[i].y > static_cast<float>(clip->mY + clip->mHeight)))
                    needsClip = true;
            }
            BindPiece(mApp, device, texture);
            if (!needsClip) {
                Draw(mApp, device, PRIMITIVE_TRIANGLE_STRIP, quad, 4, "DrawPrimitive (Tri) 3");
            } else {
                ClipVertexList list;
                // A fan needs its corners in order round the outline, so the last two of the strip
                // change places; in strip order the outline would cross itself.
                list.Add(quad[0]);
                list.Add(quad[1]);
                list.Add(quad[3]);
                list.Add(quad[2]);
                DrawClippedPolygon(mApp, device, list, *clip);
            }
            srcX += w;
            left += fw;
            rowHeight = h;
        }
        srcY += rowHeight;
        top += static_cast<float>(rowHeight);
    }
}

void TextureSet::DrawTriangles(D3DDevice* device, const TriVertex (*triangles)[3], int count, uint32_t color,
    float offsetX, float offsetY)
{
    if (mTiles.empty())
        return;
    auto convert = [&](const TriVertex& t) {
        // A vertex colour of 0 stands for the colour passed in. Texture coordinates become
        // multiples of a full tile: with mMaxTotalU at 1.5, a u of 0.8 gives 1.2, a fifth of the
        // way into column 1.
        return Vertex(
            t.x + offsetX, t.y + offsetY, t.color != 0 ? t.color : color, t.u * mMaxTotalU, t.v * mMaxTotalV);
    };

    // The image fits in one tile, so one texture serves the whole list and no triangle has to be
    // cut.
    if (mMaxTotalU <= 1.0f && mMaxTotalV <= 1.0f) {
        BindPiece(mApp, device, mTiles[0].mTexture);
        D3DTLVERTEX batch[TRIANGLE_BATCH * 3];
        int collected = 0;
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < 3; ++k)
                batch[collected * 3 + k] = convert(triangles[i][k]);
            ++collected;
            // Sends a full batch, or what has gathered by the last triangle: 250 triangles go out
            // as 100, 100 and 50.
            if (collected == TRIANGLE_BATCH || i == count - 1) {
                Draw(mApp, device, PRIMITIVE_TRIANGLE_LIST, batch, collected * 3, "DrawPrimitive (TriList)");
                collected = 0;
            }
        }
        return;
    }

    const TextureTile& first = mTiles[0];
    for (int i = 0; i < count; ++i) {
        D3DTLVERTEX v[3];
        float minU = 0, maxU = 0, minV = 0, maxV = 0;
        for (int k = 0; k < 3; ++k) {
            v[k] = convert(triangles[i][k]);
            minU = k == 0 ? v[k].u : std::min(minU, v[k].u);
            maxU = k == 0 ? v[k].u : std::max(maxU, v[k].u);
            minV = k == 0 ? v[k].v : std::min(minV, v[k].v);
            maxV = k == 0 ? v[k].v : std::max(maxV, v[k].v);
        }
        // The range of pieces the triangle touches; a coordinate that is
        // not a number touches none.
        const float firstU = std::floor(std::min(mMaxTotalU, minU));
        // The end of the range is exclusive. A triangle from 0.3 to 1.2 gives 0 and 2, which means
        // columns 0 and 1.
        const float lastU = std::ceil(std::max(0.0f, maxU));
        const float firstV = std::floor(std::min(mMaxTotalV, minV));
        const float lastV = std::ceil(std::max(0.0f, maxV));
        // A value that is not a number differs from itself. Converting one to an integer would be
        // undefined, so the triangle is left out.
        if (!(firstU == firstU && lastU == lastU && firstV == firstV && lastV == lastV))
            continue;
        // Clamped while still a float, because converting a value too large for int is undefined
        // too. It also keeps the tile index below within mTiles.
        const int column0 = static_cast<int>(std::clamp(firstU, 0.0f, static_cast<float>(mColumns)));
        const int column1 = static_cast<int>(std::clamp(lastU, 0.0f, static_cast<float>(mColumns)));
        const int row0 = static_cast<int>(std::clamp(firstV, 0.0f, static_cast<float>(mRows)));
        const int row1 = static_cast<int>(std::clamp(lastV, 0.0f, static_cast<float>(mRows)));
        for (int row = row0; row < row1; ++row) {
            for (int column = column0; column < column1; ++column) {
                const TextureTile& tile = mTiles[static_cast<size_t>(row) * mColumns + column];
                ClipVertexList list;
                for (const D3DTLVERTEX& vertex : v) {
                    // Each tile gets its own copy of the triangle, with coordinates counted from
                    // the tile's corner: 1.2 becomes 0.2 in column 1.
                    D3DTLVERTEX moved = vertex;
                    moved.u -= static_cast<float>(column);
                    moved.v -= static_cast<float>(row);
                    // Tiles in the last row and column may be smaller than the first. If the first
                    // is 256 high and this one 64, a v of 0.1 stands for 25.6 pixels, which is 0.4
                    // of this tile.
                    if (row == mRows - 1)
                        moved.v *= static_cast<float>(first.mHeight) / static_cast<float>(tile.mHeight);
                    if (column == mColumns - 1)
                        moved.u *= static_cast<float>(first.mWidth) / static_cast<float>(tile.mWidth);
                    list.Add(moved);
                }
                // Keeps the part of the triangle that falls on this tile; the neighbouring tiles
                // draw the rest in their own turn. Fewer than three corners left means the
                // triangle only passes near it.
                ClipPolygonToTexture(list);
                if (list.Size() > 2) {
                    BindPiece(mApp, device, tile.mTexture);
                    Draw(mApp, device, PRIMITIVE_TRIANGLE_FAN, list.Data(), static_cast<int>(list.Size()),
                        "DrawPrimitive (Tri) 4");
                }
            }
        }
    }
}

} // namespace Kolvi
