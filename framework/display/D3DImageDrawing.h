/*
 * Declares the set of drawing overrides used for a display image when a 3D interface does the
 * work. The class adds no state: each override receives the target image and finds the interface
 * through it, so one shared object can serve all images. Sources arrive as plain Image pointers,
 * and those that are not memory images draw nothing.
 */
#pragma once

#include "framework/display/DDImage3D.h"

namespace Kolvi {

// Hands the drawing slots of the accelerated screen image to the display's
// Direct3D interface. The interface puts it in place when it is made.
class D3DImageDrawing : public DDImage3D {
public:
    // The untextured calls, this one, FillRect and DrawLine, need only the interface and have no
    // source to check.
    void FillPolygon(DDImage& image, const Point* vertices, int count, const Rect* clip, const Color& color,
        int drawMode, int offsetX, int offsetY) override;
    void FillRect(DDImage& image, const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(DDImage& image, double x1, double y1, double x2, double y2, const Color& color,
        int drawMode) override;
    void Blt(DDImage& image, Image* source, float x, float y, const Rect& sourceRect, const Color& color,
        int drawMode, bool linear) override;
    void BltF(DDImage& image, Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode) override;
    void BltMirror(DDImage& image, Image* source, float x, float y, const Rect& sourceRect,
        const Color& color, int drawMode, bool linear) override;
    void BltStretched(DDImage& image, Image* source, const Rect& destRect, const Rect& sourceRect,
        const Rect& clip, const Color& color, int drawMode, bool fastStretch, bool mirror) override;
    void BltRotated(DDImage& image, Image* source, float x, float y, const Rect& clip, const Color& color,
        int drawMode, double angle, float centerX, float centerY, const Rect& sourceRect) override;
    void BltTransformed(DDImage& image, Image* source, const Rect* clip, const Color& color, int drawMode,
        const Rect& sourceRect, const Matrix3& matrix, bool linear, float x, float y, bool center) override;
    // The texture comes after the geometry here, but is tested just like the source of the Blt
    // calls.
    void DrawTrianglesTex(DDImage& image, const TriVertex (*triangles)[3], int count, const Color& color,
        int drawMode, Image* texture, float offsetX, float offsetY, bool linear) override;
    // Only source must be a memory image; secondTexture may turn into null on the way.
    void BltTwoTextures(DDImage& image, Image* source, float x, float y, const Rect& sourceRect,
        const Color& color, int drawMode, bool linear, Image* secondTexture, float sLeft, float sTop,
        float sRight, float sBottom, int blend) override;
    // Does nothing when the image has no 3D interface.
    void Flush(DDImage& image) override;

    static D3DImageDrawing& Instance();
};

} // namespace Kolvi
