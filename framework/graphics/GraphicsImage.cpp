/*
 * Draws images, whole or in part, through the state's translation, clip rectangle, modulation
 * colour and draw mode. Unscaled draws at whole pixels end in BlitClipped, which cuts the source
 * part itself; the stretched, subpixel, rotated and matrix draws hand the clip rectangle on to the
 * destination image instead. The cel forms first turn a grid position into a source rectangle with
 * CelRect and then take one of those paths. DrawImageTransformed picks a path from the parts a
 * transform has, and DrawNinePatch is built from many clipped DrawImage calls.
 */
#include "framework/geometry/Transform2D.h"
#include "framework/graphics/DisplayTarget.h"
#include "framework/graphics/Graphics.h"

namespace Kolvi {

bool Graphics::CelRect(const Image* image, int column, int row, Rect& out)
{
    // This test also guards the divisions below: with mCols or mRows at 0 no index passes. When it
    // fails, out is left as it was.
    if (column < 0 || column >= image->mCols || row < 0 || row >= image->mRows)
        return false;
    // The division drops the remainder: an image 100 wide with 3 columns has cels of 33, and its
    // last pixel column belongs to none.
    const int celWidth = image->mWidth / image->mCols;
    const int celHeight = image->mHeight / image->mRows;
    out = Rect(column * celWidth, row * celHeight, celWidth, celHeight);
    return true;
}

void Graphics::BlitClipped(Image* image, int x, int y, const Rect& sourceRect, bool mirror)
{
    // The destination has the size of the source part, so each pixel cut from one is a pixel cut
    // from the other.
    const Rect dest(ConvertX(x), ConvertY(y), sourceRect.mWidth, sourceRect.mHeight);
    const Rect visible = dest.Intersection(mClipRect);
    if (visible.mWidth < 1 || visible.mHeight < 1)
        return;
    const int cutLeft = visible.mX - dest.mX;
    Rect part(sourceRect.mX + cutLeft, sourceRect.mY + visible.mY - dest.mY, visible.mWidth, visible.mHeight);
    // For a source part at x 10, 20 wide, with 5 pixels clipped on the left, the plain draw reads
    // from x 15, while the mirrored one reads from 10 + 20 - 5 - 15 = 10.
    if (mirror) {
        // Cutting the destination's left side removes the source's right side.
        part.mX = sourceRect.mX + sourceRect.mWidth - cutLeft - visible.mWidth;
        mDestImage->BlitMirrored(image, visible.mX, visible.mY, part, ModulationColor(), mDrawMode);
    } else {
        mDestImage->Blit(image, visible.mX, visible.mY, part, ModulationColor(), mDrawMode);
    }
}

namespace {

// The source rectangle lies inside the image. Negative positions are refused
// too: the blit slots would read before the image's first pixel.
bool SourceFits(const Image* image, const Rect& sourceRect)
{
    // The sums are made in 64 bits, so a large position plus a large size cannot overflow and pass
    // as small.
    return sourceRect.mX >= 0 && sourceRect.mY >= 0
        && static_cast<long long>(image->mWidth) >= static_cast<long long>(sourceRect.mX) + sourceRect.mWidth
        && static_cast<long long>(image->mHeight)
        >= static_cast<long long>(sourceRect.mY) + sourceRect.mHeight;
}

} // namespace

void Graphics::DrawImage(Image* image, int x, int y)
{
    BlitClipped(image, x, y, Rect(0, 0, image->mWidth, image->mHeight), false);
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& sourceRect)
{
    if (!SourceFits(image, sourceRect))
        return;
    BlitClipped(image, x, y, sourceRect, false);
}

void Graphics::DrawImageMirrored(Image* image, int x, int y, const Rect& sourceRect, bool mirror)
{
    if (!SourceFits(image, sourceRect))
        return;
    BlitClipped(image, x, y, sourceRect, mirror);
}

void Graphics::DrawImageMirrored(Image* image, int x, int y, bool mirror)
{
    DrawImageMirrored(image, x, y, Rect(0, 0, image->mWidth, image->mHeight), mirror);
}

void Graphics::DrawImageStretched(Image* image, const Rect& destRect, const Rect& sourceRect)
{
    // Only the position is translated, the size stays. The rectangle goes on uncut together with
    // the clip, because a cut in a scaled picture need not fall on a whole source pixel.
    const Rect dest(ConvertX(destRect.mX), ConvertY(destRect.mY), destRect.mWidth, destRect.mHeight);
    mDestImage->BlitStretched(image, dest, sourceRect, mClipRect, ModulationColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageSubpixel(Image* image, float x, float y)
{
    DrawImageSubpixel(image, x, y, Rect(0, 0, image->mWidth, image->mHeight));
}

void Graphics::DrawImageSubpixel(Image* image, float x, float y, const Rect& sourceRect)
{
    // The translation is added in floats, without the truncation of ConvertX and ConvertY, so the
    // fraction of the position is kept.
    mDestImage->BlitSubpixel(
        image, mTransX + x, mTransY + y, sourceRect, mClipRect, ModulationColor(), mDrawMode);
}

void Graphics::DrawImageRotated(
    Image* image, float x, float y, double angle, float centerX, float centerY, const Rect* sourceRect)
{
    const Rect source = sourceRect != nullptr ? *sourceRect : Rect(0, 0, image->mWidth, image->mHeight);
    mDestImage->BlitRotated(image, mTransX + x, mTransY + y, source, mClipRect, ModulationColor(), mDrawMode,
        angle, centerX, centerY);
}

void Graphics::DrawImageRotated(
    Image* image, int x, int y, double angle, int centerX, int centerY, const Rect* sourceRect)
{
    DrawImageRotated(image, static_cast<float>(x), static_cast<float>(y), angle, static_cast<float>(centerX),
        static_cast<float>(centerY), sourceRect);
}

void Graphics::DrawImageRotated(Image* image, float x, float y, double angle, const Rect* sourceRect)
{
    const int width = sourceRect != nullptr ? sourceRect->mWidth : image->mWidth;
    const int height = sourceRect != nullptr ? sourceRect->mHeight : image->mHeight;
    // The default centre is halved in integers: a part 5 wide turns about 2, not 2.5.
    DrawImageRotated(
        image, x, y, angle, static_cast<float>(width / 2), static_cast<float>(height / 2), sourceRect);
}

void Graphics::DrawImageCel(Image* image, int x, int y, int column, int row)
{
    Rect cel;
    if (CelRect(image, column, row, cel))
        DrawImage(image, x, y, cel);
}

void Graphics::DrawImageCel(Image* image, int x, int y, int cel)
{
    const int columns = image->mCols;
    if (columns <= 0)
        return;
    // Cels are numbered row by row: with 4 columns, cel 6 is column 2 of row 1. A negative cel
    // gives a negative column or row, which CelRect refuses.
    DrawImageCel(image, x, y, cel % columns, cel / columns);
}

void Graphics::DrawImageCelSubpixel(Image* image, float x, float y, int column, int row, bool mirror)
{
    Rect cel;
    if (!CelRect(image, column, row, cel))
        return;
    // The mirrored draw works at whole pixels, so the fraction of the position is dropped here:
    // 3.7 becomes 3.
    if (mirror)
        DrawImageMirrored(image, static_cast<int>(x), static_cast<int>(y), cel, true);
    else
        DrawImageSubpixel(image, x, y, cel);
}

void Graphics::DrawImageRotatedCel(
    Image* image, float x, float y, int column, int row, double angle, int centerX, int centerY)
{
    Rect cel;
    if (CelRect(image, column, row, cel))
        DrawImageRotated(image, x, y, angle, static_cast<float>(centerX), static_cast<float>(centerY), &cel);
}

void Graphics::DrawImageRotatedCel(
    Image* image, int x, int y, int column, int row, double angle, int centerX, int centerY)
{
    Rect cel;
    if (CelRect(image, column, row, cel))
        DrawImageRotated(image, x, y, angle, centerX, centerY, &cel);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& sourceRect, float x, float y)
{
    mDestImage->BlitMatrix(image, mTransX + x, mTransY + y, matrix, mClipRect, ModulationColor(), mDrawMode,
        sourceRect, mLinearFilter);
}

// The point x, y is where the middle of the source part lands before the transform's own shifts,
// not its top left corner. A complex transform goes through the matrix; otherwise rotation is
// looked at first, then scale, and what is left is a plain shift.
void Graphics::DrawImageTransformed(
    Image* image, const Transform2D& transform, const Rect& sourceRect, float x, float y, bool subpixel)
{
    const Transform2D& t = transform;
    bool matrix = t.mComplex;
    if (!matrix && subpixel) {
        // The cast gives null for any other kind of destination image, and the simpler operations
        // below are then used even for a subpixel draw.
        auto* target = dynamic_cast<DisplayTarget*>(mDestImage);
        matrix = target != nullptr && target->Check3D();
    }
    if (matrix) {
        Transform2D copy = t; // the matrix is built on demand
        DrawImageMatrix(image, copy.GetMatrix(), sourceRect, x, y);
        return;
    }

    const float hw = static_cast<float>(sourceRect.mWidth) * 0.5f;
    const float hh = static_cast<float>(sourceRect.mHeight) * 0.5f;
    if (t.mHaveRot) {
        // Shifting the image before the rotation is the same as moving the pivot the other way
        // inside it. For a part 40 wide with mPreTransX 5, the pivot is at 20 - 5 = 15; with x 100
        // and no later shift, px is 85.5, cut to 85 for whole pixels, which puts the pivot back on
        // 100.
        const float centerX = hw - t.mPreTransX;
        const float centerY = hh - t.mPreTransY;
        const float px = x + t.mPostTransX - centerX + 0.5f;
        const float py = y + t.mPostTransY - centerY + 0.5f;
        if (subpixel) {
            DrawImageRotated(image, px, py, static_cast<double>(t.mAngle), centerX, centerY, &sourceRect);
        } else {
            DrawImageRotated(image, static_cast<int>(px), static_cast<int>(py), static_cast<double>(t.mAngle),
                static_cast<int>(centerX), static_cast<int>(centerY), &sourceRect);
        }
    } else if (t.mHaveScale) {
        // Half the scaled size is taken off so the picture grows evenly around its middle: 40 wide
        // at scale 1.5 and x 100 starts at 100 - 30 = 70 and is 60 wide.
        const Rect dest(static_cast<int>(x + t.mPostTransX - hw * t.mScaleX),
            static_cast<int>(y + t.mPostTransY - hh * t.mScaleY), static_cast<int>(hw * t.mScaleX * 2),
            static_cast<int>(hh * t.mScaleY * 2));
        DrawImageStretched(image, dest, sourceRect);
    } else {
        // With no rotation or scale between them, the shifts before and after simply add up. The
        // half pixel makes the truncation below round to nearest for positive positions: a part 41
        // wide at x 100 starts at 100 - 20.5 + 0.5 = 80.
        const float px = t.mPreTransX + x + t.mPostTransX - hw + 0.5f;
        const float py = t.mPreTransY + y + t.mPostTransY - hh + 0.5f;
        if (subpixel)
            DrawImageSubpixel(image, px, py, sourceRect);
        else
            DrawImage(image, static_cast<int>(px), static_cast<int>(py), sourceRect);
    }
}

void Graphics::DrawImageTransformed(Image* image, const Transform2D& transform, float x, float y)
{
    DrawImageTransformed(image, transform, Rect(0, 0, image->mWidth, image->mHeight), x, y, true);
}

void Graphics::DrawImageTransformedCel(
    Image* image, float x, float y, int column, int row, const Transform2D& transform)
{
    Rect cel;
    if (CelRect(image, column, row, cel))
        DrawImageTransformed(image, transform, cel, x, y, true);
}

namespace {

// How many pieces of size step cover length: the ceiling, 0 for nothing.
int PieceCount(int length, int step)
{
    if (length <= 0 || step <= 0)
        return 0;
    // Adding step - 1 rounds up: length 100 in steps of 30 gives 129 / 30 = 4 pieces. The sum is
    // made in 64 bits so that it cannot overflow.
    return static_cast<int>((static_cast<long long>(length) + step - 1) / step);
}

} // namespace

// Splits the source into a grid of three by three, where the middle column and row take what the
// division leaves over: a source 32 wide has corners of 10 and a middle of 12. The corners are
// placed once, and the other pieces are repeated at their own size and cut by a clip where they
// run over.
void Graphics::DrawNinePatch(const Rect& sourceRect, const Rect& destRect, Image* image)
{
    const Rect& s = sourceRect;
    const Rect& d = destRect;
    const int cw = s.mWidth / 3;
    const int ch = s.mHeight / 3;
    const int mw = s.mWidth - 2 * cw;
    const int mh = s.mHeight - 2 * ch;
    if (mw <= 0 || mh <= 0)
        return; // an empty source has no middle pieces to repeat

    // The right and bottom pieces are placed from the far edges of the destination. If it is
    // narrower or lower than two corners, these overlap and PieceCount gives 0 for that direction.
    const int rightX = d.mX + d.mWidth - cw;
    const int bottomY = d.mY + d.mHeight - ch;
    const int sourceRight = s.mX + s.mWidth - cw;
    const int sourceBottom = s.mY + s.mHeight - ch;

    DrawImage(image, d.mX, d.mY, Rect(s.mX, s.mY, cw, ch));
    DrawImage(image, rightX, d.mY, Rect(sourceRight, s.mY, cw, ch));
    DrawImage(image, d.mX, bottomY, Rect(s.mX, sourceBottom, cw, ch));
    DrawImage(image, rightX, bottomY, Rect(sourceRight, sourceBottom, cw, ch));

    // The last piece may reach too far: a destination 100 wide with corners of 10 and a middle of
    // 12 has a gap of 80, so 7 pieces cover 84 and the clip takes off the last 4.
    const int columns = PieceCount(d.mWidth - 2 * cw, mw);
    const int rows = PieceCount(d.mHeight - 2 * ch, mh);
    {
        // The clip is narrowed on a copy that ends with the block, so the caller's clip rectangle
        // stays as it was and the next block starts from it again. This one keeps the top and
        // bottom edges off the right corners.
        Graphics edges(*this);
        edges.ClipRect(d.mX + cw, d.mY, d.mWidth - 2 * cw, d.mHeight);
        for (int k = 0; k < columns; ++k) {
            const int x = d.mX + cw + k * mw;
            edges.DrawImage(image, x, d.mY, Rect(s.mX + cw, s.mY, mw, ch));
            edges.DrawImage(image, x, bottomY, Rect(s.mX + cw, sourceBottom, mw, ch));
        }
    }
    {
        Graphics edges(*this);
        // Now the height is limited instead, so the last piece of the left and right edges stops
        // above the bottom corners.
        edges.ClipRect(d.mX, d.mY + ch, d.mWidth, d.mHeight - 2 * ch);
        for (int k = 0; k < rows; ++k) {
            const int y = d.mY + ch + k * mh;
            edges.DrawImage(image, d.mX, y, Rect(s.mX, s.mY + ch, cw, mh));
            edges.DrawImage(image, rightX, y, Rect(sourceRight, s.mY + ch, cw, mh));
        }
    }
    {
        Graphics centre(*this);
        // The centre is repeated both ways, so its clip limits both directions and trims the last
        // column and the last row.
        centre.ClipRect(d.mX + cw, d.mY + ch, d.mWidth - 2 * cw, d.mHeight - 2 * ch);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                centre.DrawImage(
                    image, d.mX + cw + column * mw, d.mY + ch + row * mh, Rect(s.mX + cw, s.mY + ch, mw, mh));
        }
    }
}

void Graphics::DrawNinePatch(const Rect& destRect, Image* image)
{
    DrawNinePatch(Rect(0, 0, image->mWidth, image->mHeight), destRect, image);
}

} // namespace Kolvi
