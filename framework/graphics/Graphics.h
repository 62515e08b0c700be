#pragma once

#include "framework/geometry/Color.h"
#include "framework/geometry/Rect.h"
#include "framework/graphics/Image.h"

#include <list>
#include <string>

namespace Kolvi {

class Font;
class Matrix3;
class Transform2D;

// The empty image a Graphics made without a destination draws into: size 0,
// every operation empty. Text is measured through it.
extern Image gDummyImage;

// The drawing state; copying shares the image and font pointers.
class GraphicsState {
public:
    Image* mDestImage = &gDummyImage; // not owned
    float mTransX = 0;
    float mTransY = 0;
    Rect mClipRect; // destination pixels, translation applied
    Color mColor; // opaque black
    Font* mFont = nullptr; // not owned
    int mDrawMode = DRAWMODE_NORMAL;
    bool mColorizeImages = false; // images modulated by mColor instead of white
    bool mFastStretch = false;
    bool mColorEscapes = true; // "^RRGGBBx" and "^^" in text (no setter: widgets switch it)
    bool mLinearFilter = false;
};

// The drawing interface of every screen, widget and font. Each operation adds
// the translation, clips, and calls exactly one drawing slot of the
// destination image (text goes to the current font).
class Graphics : public GraphicsState {
public:
    std::list<GraphicsState> mStateStack; // never copied

    // Without a destination the Graphics draws into gDummyImage, with an
    // all-zero clip rectangle.
    explicit Graphics(Image* destination = nullptr);
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A heap copy of this one (empty state stack); the caller deletes it.
    Graphics* Create() const;
    void PushState();
    // Restores the last pushed state; nothing when none is left.
    void PopState();

    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }
    void SetColor(const Color& color) { mColor = color; }
    const Color& GetColor() const { return mColor; }
    void SetDrawMode(int drawMode) { mDrawMode = drawMode; }
    int GetDrawMode() const { return mDrawMode; }
    void SetColorizeImages(bool colorize) { mColorizeImages = colorize; }
    bool GetColorizeImages() const { return mColorizeImages; }
    void SetFastStretch(bool fastStretch) { mFastStretch = fastStretch; }
    void SetLinearFilter(bool linearFilter) { mLinearFilter = linearFilter; }

    void Translate(int dx, int dy);
    // Narrows the clip rectangle to the given one (caller coordinates).
    void ClipRect(int x, int y, int width, int height);

    void FillRect(int x, int y, int width, int height);
    // An outline covering (width + 1) x (height + 1) pixels.
    void DrawRect(int x, int y, int width, int height);
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawString(const std::string& text, int x, int y);

    void DrawImage(Image* image, int x, int y);
    void DrawImage(Image* image, int x, int y, const Rect& sourceRect);
    void DrawImageMirrored(Image* image, int x, int y, const Rect& sourceRect, bool mirror);
    void DrawImageMirrored(Image* image, int x, int y, bool mirror);
    void DrawImageStretched(Image* image, const Rect& destRect, const Rect& sourceRect);
    void DrawImageSubpixel(Image* image, float x, float y);
    void DrawImageSubpixel(Image* image, float x, float y, const Rect& sourceRect);
    // Centres are relative to the source part's top left; a null source
    // rectangle is the whole image.
    void DrawImageRotated(Image* image, float x, float y, double angle, float centerX, float centerY,
        const Rect* sourceRect = nullptr);
    void DrawImageRotated(
        Image* image, int x, int y, double angle, int centerX, int centerY, const Rect* sourceRect = nullptr);
    void DrawImageRotated(Image* image, float x, float y, double angle, const Rect* sourceRect = nullptr);
    void DrawImageCel(Image* image, int x, int y, int column, int row);
    void DrawImageCel(Image* image, int x, int y, int cel);
    void DrawImageCelSubpixel(Image* image, float x, float y, int column, int row, bool mirror);
    void DrawImageRotatedCel(
        Image* image, float x, float y, int column, int row, double angle, int centerX, int centerY);
    void DrawImageRotatedCel(
        Image* image, int x, int y, int column, int row, double angle, int centerX, int centerY);
    void DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& sourceRect, float x, float y);
    // Draws with the cheapest operation the transform allows.
    void DrawImageTransformed(
        Image* image, const Transform2D& transform, const Rect& sourceRect, float x, float y, bool subpixel);
    void DrawImageTransformed(Image* image, const Transform2D& transform, float x, float y);
    void DrawImageTransformedCel(
        Image* image, float x, float y, int column, int row, const Transform2D& transform);
    // Corners as they are, edges and centre repeated (never stretched).
    void DrawNinePatch(const Rect& sourceRect, const Rect& destRect, Image* image);
    void DrawNinePatch(const Rect& destRect, Image* image);

    // Text layout over the current font. Justification 0 centres, 1 aligns
    // right, anything else aligns left. A negative length means the rest.
    int DrawJustifiedString(const std::string& text, int x, int y, int width, int justification,
        bool draw = true, int offset = 0, int length = -1);
    // Returns the height used; lineSpacing -1 takes the font's.
    int DrawWrappedText(const Rect& rect, const std::string& text, int lineSpacing = -1,
        int justification = -1, int* maxWidth = nullptr);
    int GetWrappedTextHeight(
        int width, const std::string& text, int lineSpacing = -1, int* maxWidth = nullptr);

private:
    int ConvertX(int x) const { return static_cast<int>(mTransX + static_cast<float>(x)); }
    int ConvertY(int y) const { return static_cast<int>(mTransY + static_cast<float>(y)); }
    const Color& ModulationColor() const;
    // The cel rectangle; false when the cel lies outside the grid.
    static bool CelRect(const Image* image, int column, int row, Rect& out);
    void BlitClipped(Image* image, int x, int y, const Rect& sourceRect, bool mirror);
};

} // namespace Kolvi
