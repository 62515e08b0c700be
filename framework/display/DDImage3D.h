#pragma once

#include "framework/geometry/Color.h"
#include "framework/geometry/Primitives.h"
#include "framework/geometry/Rect.h"

namespace Kolvi {

class DDImage;
class Image;
class Matrix3;

// The Direct3D side of DDImage's drawing slots: each operation is handed to
// the display's 3D interface, which draws onto the accelerated draw surface.
// The base draws nothing: it stands in until the display (DDInterface) makes
// its Direct3D interface, which puts D3DImageDrawing in place; a test may put
// another in place.
class DDImage3D {
public:
    virtual ~DDImage3D() = default;

    virtual void FillPolygon(DDImage& image, const Point* vertices, int count, const Rect* clip,
        const Color& color, int drawMode, int offsetX, int offsetY);
    virtual void FillRect(DDImage& image, const Rect& rect, const Color& color, int drawMode);
    virtual void DrawLine(
        DDImage& image, double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void Blt(DDImage& image, Image* source, float x, float y, const Rect& sourceRect,
        const Color& color, int drawMode, bool linear);
    virtual void BltF(DDImage& image, Image* source, float x, float y, const Rect& sourceRect,
        const Rect& clip, const Color& color, int drawMode);
    virtual void BltMirror(DDImage& image, Image* source, float x, float y, const Rect& sourceRect,
        const Color& color, int drawMode, bool linear);
    virtual void BltStretched(DDImage& image, Image* source, const Rect& destRect, const Rect& sourceRect,
        const Rect& clip, const Color& color, int drawMode, bool fastStretch, bool mirror);
    virtual void BltRotated(DDImage& image, Image* source, float x, float y, const Rect& clip,
        const Color& color, int drawMode, double angle, float centerX, float centerY, const Rect& sourceRect);
    virtual void BltTransformed(DDImage& image, Image* source, const Rect* clip, const Color& color,
        int drawMode, const Rect& sourceRect, const Matrix3& matrix, bool linear, float x, float y,
        bool center);
    virtual void DrawTrianglesTex(DDImage& image, const TriVertex (*triangles)[3], int count,
        const Color& color, int drawMode, Image* texture, float offsetX, float offsetY, bool linear);
    virtual void BltTwoTextures(DDImage& image, Image* source, float x, float y, const Rect& sourceRect,
        const Color& color, int drawMode, bool linear, Image* secondTexture, float sLeft, float sTop,
        float sRight, float sBottom, int blend);
    // Ends the scene in progress, so that what comes next lands after it.
    virtual void Flush(DDImage& image);

    // The one in use (never null); Set(null) puts the base back.
    static DDImage3D& Get();
    static void Set(DDImage3D* drawing);
};

} // namespace Kolvi
