/*
 * Passes each drawing call on a display image to the 3D interface of the display that owns it. A
 * call first looks that interface up from the image, and the textured ones also narrow their
 * source to a memory image. If either step gives null the call ends quietly, with no error
 * reported to the caller. Coordinates, colours and modes go through unchanged, so clipping,
 * blending and batching are left to the interface. The last function works the other way round: it
 * belongs to the display and reads an image's pixels back through the same interface.
 */
#include "framework/display/D3DImageDrawing.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"

// The drawing slots of a display image that is the accelerated draw surface,
// handed to the display's 3D interface.

namespace Kolvi {

namespace {

// Looked up afresh on each call and not cached, so a display that gains or loses its 3D interface
// is followed at once. Null means the image has no display or the display has no 3D interface.
D3DInterface* Interface(DDImage& image)
{
    return image.mDDInterface != nullptr ? image.mDDInterface->mD3DInterface : nullptr;
}

// Only memory images have textures: anything else draws nothing.
MemoryImage* Texture(Image* image)
{
    // A dynamic_cast of null gives null, so a missing source and a source of another kind end the
    // same way.
    return dynamic_cast<MemoryImage*>(image);
}

} // namespace

// The clip is a pointer here, unlike the reference in BltF, and is handed on as it is, null
// included.
void D3DImageDrawing::FillPolygon(DDImage& image, const Point* vertices, int count, const Rect* clip,
    const Color& color, int drawMode, int offsetX, int offsetY)
{
    if (D3DInterface* d3d = Interface(image))
        d3d->FillPolygon(vertices, count, clip, color, drawMode, offsetX, offsetY);
}

void D3DImageDrawing::FillRect(DDImage& image, const Rect& rect, const Color& color, int drawMode)
{
    if (D3DInterface* d3d = Interface(image))
        d3d->FillRect(rect, color, drawMode);
}

void D3DImageDrawing::DrawLine(
    DDImage& image, double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (D3DInterface* d3d = Interface(image))
        d3d->DrawLine(x1, y1, x2, y2, color, drawMode);
}

void D3DImageDrawing::Blt(DDImage& image, Image* source, float x, float y, const Rect& sourceRect,
    const Color& color, int drawMode, bool linear)
{
    D3DInterface* d3d = Interface(image);
    MemoryImage* texture = Texture(source);
    if (d3d != nullptr && texture != nullptr)
        d3d->Blt(texture, x, y, sourceRect, color, drawMode, linear);
}

// Takes its clip by reference, so a caller must always have a rectangle to give; there is no way
// to ask for no clip.
void D3DImageDrawing::BltF(DDImage& image, Image* source, float x, float y, const Rect& sourceRect,
    const Rect& clip, const Color& color, int drawMode)
{
    D3DInterface* d3d = Interface(image);
    MemoryImage* texture = Texture(source);
    if (d3d != nullptr && texture != nullptr)
        d3d->BltF(texture, x, y, sourceRect, clip, color, drawMode);
}

void D3DImageDrawing::BltMirror(DDImage& image, Image* source, float x, float y, const Rect& sourceRect,
    const Color& color, int drawMode, bool linear)
{
    D3DInterface* d3d = Interface(image);
    MemoryImage* texture = Texture(source);
    if (d3d != nullptr && texture != nullptr)
        d3d->BltMirror(texture, x, y, sourceRect, color, drawMode, linear);
}

// Size comes from destRect and the part of the source from sourceRect; mirroring is a flag here,
// not a separate call as with BltMirror.
void D3DImageDrawing::BltStretched(DDImage& image, Image* source, const Rect& destRect,
    const Rect& sourceRect, const Rect& clip, const Color& color, int drawMode, bool fastStretch, bool mirror)
{
    D3DInterface* d3d = Interface(image);
    MemoryImage* texture = Texture(source);
    if (d3d != nullptr && texture != nullptr)
        d3d->BltStretched(texture, destRect, sourceRect, clip, color, drawMode, fastStretch, mirror);
}

void D3DImageDrawing::BltRotated(DDImage& image, Image* source, float x, float y, const Rect& clip,
    const Color& color, int drawMode, double angle, float centerX, float centerY, const Rect& sourceRect)
{
    D3DInterface* d3d = Interface(image);
    MemoryImage* texture = Texture(source);
    if (d3d != nullptr && texture != nullptr)
        d3d->BltRotated(texture, x, y, clip, color, drawMode, angle, centerX, centerY, sourceRect);
}

void D3DImageDrawing::BltTransformed(DDImage& image, Image* source, const Rect* clip, const Color& color,
    int drawMode, const Rect& sourceRect, const Matrix3& matrix, bool linear, float x, float y, bool center)
{
    D3DInterface* d3d = Interface(image);
    MemoryImage* texture = Texture(source);
    if (d3d != nullptr && texture != nullptr)
        d3d->BltTransformed(texture, clip, color, drawMode, sourceRect, matrix, linear, x, y, center);
}

// Each element of triangles is an array of three vertices, so triangles[1] begins at the fourth
// vertex in memory.
void D3DImageDrawing::DrawTrianglesTex(DDImage& image, const TriVertex (*triangles)[3], int count,
    const Color& color, int drawMode, Image* texture, float offsetX, float offsetY, bool linear)
{
    D3DInterface* d3d = Interface(image);
    MemoryImage* memory = Texture(texture);
    if (d3d != nullptr && memory != nullptr)
        d3d->DrawTrianglesTex(triangles, count, color, drawMode, memory, offsetX, offsetY, linear);
}

// Only the first source decides whether anything is drawn. The second is converted in the argument
// list without a check, so if it is null or no memory image the interface receives null for it.
void D3DImageDrawing::BltTwoTextures(DDImage& image, Image* source, float x, float y, const Rect& sourceRect,
    const Color& color, int drawMode, bool linear, Image* secondTexture, float sLeft, float sTop,
    float sRight, float sBottom, int blend)
{
    D3DInterface* d3d = Interface(image);
    MemoryImage* texture = Texture(source);
    if (d3d != nullptr && texture != nullptr)
        d3d->BltTwoTextures(texture, x, y, sourceRect, color, drawMode, linear, Texture(secondTexture), sLeft,
            sTop, sRight, sBottom, blend);
}

void D3DImageDrawing::Flush(DDImage& image)
{
    if (D3DInterface* d3d = Interface(image))
        d3d->Flush();
}

// Built on the first call and shared by all display images; this works because every method is
// given its image and the class adds no fields of its own.
D3DImageDrawing& D3DImageDrawing::Instance()
{
    static D3DImageDrawing drawing;
    return drawing;
}

// False when the display has no 3D interface, in which case bits is left untouched; otherwise the
// interface's own result is returned.
bool DDInterface::ReadTexture(MemoryImage* image, uint32_t* bits)
{
    return mD3DInterface != nullptr && mD3DInterface->ReadTextures(image, bits);
}

} // namespace Kolvi
