#pragma once

#include "framework/geometry/Color.h"
#include "framework/geometry/Primitives.h"
#include "framework/geometry/Rect.h"
#include "framework/graphics/CelAnimation.h"

#include <memory>

namespace Kolvi {

class Matrix3;

enum DrawMode {
    DRAWMODE_NORMAL = 0,
    DRAWMODE_ADDITIVE = 1,
};

// The destination and source of all drawing: a size, a grid of cels and an
// optional cel animation. The virtual operations below, in this order, are the
// whole drawing interface; the base draws nothing except the outline and
// scan-line helpers, which it builds from FillRect.
class Image {
public:
    int mWidth = 0;
    int mHeight = 0;
    int mRows = 1;
    int mCols = 1;
    std::unique_ptr<CelAnimation> mAnimation;

    Image() = default;
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // Returns false when the caller has to fill the polygon another way.
    virtual bool FillPolygon(const Point* vertices, int count, const Rect& clip, const Color& color,
        int drawMode, int offsetX, int offsetY);
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
    virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void FillScanLines(const Span* spans, int count, const Color& color, int drawMode);
    virtual void Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode);
    virtual void BlitSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode);
    virtual void BlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode, double angle, float centerX, float centerY);
    virtual void BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode, bool fastStretch);
    virtual void BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
        const Color& color, int drawMode, const Rect& sourceRect, bool linearFilter);
    virtual void BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
        const Color& color, int drawMode, float offsetX, float offsetY, bool linearFilter);
    virtual void BlitMirrored(
        Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode);
    virtual void BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
        const Rect& clip, const Color& color, int drawMode, bool fastStretch);
    virtual void BlitTwoTextures(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
        int drawMode, Image* secondTexture, float u1, float v1, float u2, float v2, int blend);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetCelRows() const { return mRows; }
    int GetCelCols() const { return mCols; }
    int GetCelWidth() const { return mCols > 0 ? mWidth / mCols : 0; }
    int GetCelHeight() const { return mRows > 0 ? mHeight / mRows : 0; }
    CelAnimation* GetAnimation() const { return mAnimation.get(); }

    // Takes the other image's cel grid and a copy of its animation.
    void CopyAttributes(const Image& other);
};

} // namespace Kolvi
