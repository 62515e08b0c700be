/*
 * Turns a strip of vertices into fixed-point triangles and draws them into a pixel buffer. For
 * each triangle RasterizeTriangles orders the corners, clips them to an inclusive box, converts
 * the resulting vertices to 16.16 records and passes the polygon to DrawRasterTriangle as a fan.
 * Clipping comes before conversion because the box bounds the positions that the fixed-point form
 * has to hold. The overload taking pointers fills in defaults and forwards.
 */
#include "framework/raster/Rasterizer.h"

#include "framework/raster/RasterClip.h"
#include "framework/raster/RasterFillTable.h"
#include "framework/raster/RasterFixed.h"

#include <algorithm>
#include <cstdint>

namespace Kolvi {

RasterTexture MakeRasterTexture(const uint32_t* bits, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    RasterTexture texture;
    texture.bits = bits;
    int shifts = 0;
    // Counts the halvings of width, the whole part of its base-2 logarithm. A width of 256 gives 8
    // and so a vShift of 8: v = 3.0 is 196608 in 16.16, and shifted right by 8 it is 768, the
    // start of row 3.
    for (int w = width >> 1; w != 0; w >>= 1)
        ++shifts;
    texture.vShift = 16 - shifts;
    // The last texel's position in 16.16, 255 << 16 for a width of 256. The shift is done unsigned
    // because a width of 0 makes width - 1 negative.
    texture.uLimit = static_cast<int32_t>(static_cast<uint32_t>(width - 1) << 16);
    texture.vLimit = static_cast<int32_t>(static_cast<uint32_t>(height - 1) << 16);
    texture.width = width;
    // No index can reach past the pixels: a product beyond 32 bits only
    // happens when the image holds more words than any index can name.
    uint64_t count = uint64_t(width) * uint64_t(height);
    texture.texelCount = bits ? static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX)) : 0;
    texture.height = height;
    return texture;
}

RasterDrawColor MakeRasterDrawColor(const Color& colour)
{
    RasterDrawColor drawColor;
    drawColor.a = std::clamp(colour.mAlpha, 0, 255);
    drawColor.r = std::clamp(colour.mRed, 0, 255);
    drawColor.g = std::clamp(colour.mGreen, 0, 255);
    drawColor.b = std::clamp(colour.mBlue, 0, 255);
    return drawColor;
}

RasterFixedVertex MakeRasterFixedVertex(
    const TriVertex& vertex, bool textured, int textureWidth, int textureHeight, bool vertexColours)
{
    using RasterFixed::TruncateToFixed;
    RasterFixedVertex fixed;
    fixed.x = TruncateToFixed(double(vertex.x) * 65536.0);
    fixed.y = TruncateToFixed(double(vertex.y) * 65536.0);
    if (textured) {
        // Scaled from 0..1 to texels: u = 0.5 on a texture 64 wide is texel 32, or 2097152 in
        // 16.16.
        fixed.u = TruncateToFixed(double(vertex.u) * double(textureWidth) * 65536.0);
        fixed.v = TruncateToFixed(double(vertex.v) * double(textureHeight) * 65536.0);
    }
    if (vertexColours) {
        uint32_t c = vertex.color;
        fixed.a = static_cast<int32_t>((c >> 24) << 16);
        // Each channel ends up in bits 16 to 23, its whole part in 16.16. Red already sits there,
        // so it is only masked.
        fixed.r = static_cast<int32_t>(c & 0xFF0000u);
        fixed.g = static_cast<int32_t>((c & 0xFF00u) << 8);
        fixed.b = static_cast<int32_t>((c & 0xFFu) << 16);
    }
    return fixed;
}

void RasterizeTriangles(const TriVertex* vertices, int count, const RasterTextureView* texture,
    const Color& colour, int /*drawMode*/, const Rect& clip, void* bits, int pitch, int formatCode,
    bool filter, bool vertexColours)
{
    // Inclusive bounds: the last column is x + width - 1.
    auto bound = [](int64_t value) {
        return static_cast<float>(std::clamp<int64_t>(value, -RASTER_COORD_LIMIT, RASTER_COORD_LIMIT));
    };
    const float left = bound(clip.mX);
    // Widened to 64 bits so that x + width cannot overflow before the clamp; x = 10 and width = 5
    // give 14.
    const float right = bound(int64_t(clip.mX) + clip.mWidth - 1);
    const float top = bound(clip.mY);
    const float bottom = bound(int64_t(clip.mY) + clip.mHeight - 1);

    const RasterDrawColor drawColor = MakeRasterDrawColor(colour);
    const bool modulate = colour != Color::White;
    const bool textured = texture != nullptr;
    const bool blended = textured && (texture->mHasAlpha || filter);
    if (count < 3 || vertices == nullptr)
        return;
    const uint32_t* textureBits = textured ? texture->mBits : nullptr;
    if (textured && textureBits == nullptr)
        return;

    const TriVertex* polygon[RASTER_CLIP_LIST_SIZE];
    RasterFixedVertex fixed[RASTER_CLIP_LIST_SIZE];
    RasterTexture rasterTexture;
    for (int k = 0; k + 2 < count; ++k) {
        // Neighbouring triangles of a strip alternate in winding; swapping two corners of the odd
        // ones makes them all turn the same way.
        const bool odd = (k & 1) != 0;
        const TriVertex* triangle[3]
            = { &vertices[k], &vertices[odd ? k + 2 : k + 1], &vertices[odd ? k + 1 : k + 2] };
        const int n = ClipPolygonToRect(triangle, polygon, left, right, top, bottom);
        // Any other n must be at least 3, as the fan below reads fixed[0] to fixed[2] without a
        // check.
        if (n == 0)
            continue;
        const int width = textured ? texture->mWidth : 0;
        const int height = textured ? texture->mHeight : 0;
        for (int i = 0; i < n; ++i)
            fixed[i] = MakeRasterFixedVertex(*polygon[i], textured, width, height, vertexColours);
        if (textured)
            rasterTexture = MakeRasterTexture(textureBits, width, height);

        // The polygon as a fan around its first vertex, with its winding.
        RasterFixedVertex fan[3] = { fixed[0], fixed[1], fixed[2] };
        DrawRasterTriangle(textured, blended, vertexColours, modulate, fan, bits, pitch, &rasterTexture,
            &drawColor, formatCode, filter);
        // Each further vertex adds one triangle, so five vertices draw (0, 1, 2), (0, 2, 3) and
        // (0, 3, 4). fan[0] is not refilled and has to come through each draw unchanged.
        for (int i = 3; i < n; ++i) {
            fan[1] = fixed[i - 1];
            fan[2] = fixed[i];
            DrawRasterTriangle(textured, blended, vertexColours, modulate, fan, bits, pitch, &rasterTexture,
                &drawColor, formatCode, filter);
        }
    }
}

int RasterizeTriangles(const TriVertex* vertices, int count, const RasterTextureView* texture,
    const Color* colour, int drawMode, const Rect* clip, void* bits, int pitch, int formatCode, bool filter,
    bool vertexColours)
{
    if (!clip)
        return 0;
    RasterizeTriangles(vertices, count, texture, colour ? *colour : Color::White, drawMode, *clip, bits,
        pitch, formatCode, filter, vertexColours);
    return 0;
}

} // namespace Kolvi
