#pragma once

#include "framework/graphics/DisplayTarget.h"
#include "framework/graphics/MemoryImage.h"

namespace Kolvi {

class DDInterface;
class DDSurface;

// A memory image that can also keep a display surface in the display's pixel
// format. Its pixels live in the 32-bit copy (or palette), on the surface, or
// both: the surface is made from the pixel copy when a surface operation
// needs it, the copy is read back from the surface when a memory operation
// needs it, and software drawing on the surface leaves the surface as the
// only copy. Each drawing slot picks Direct3D (the accelerated draw surface),
// a hardware blit between surfaces, drawing on the locked surface, or the
// memory image's own drawing.
class DDImage : public MemoryImage, public DisplayTarget {
public:
    DDInterface* mDDInterface = nullptr; // not owned
    DDSurface* mSurface = nullptr; // one reference held
    // Attached from outside (SetSurface): never rebuilt from pixels, and the
    // pixel-dropping operations leave it alone.
    bool mSurfaceAttached = false;
    // No software access: surface drawing and read-back do nothing.
    bool mVideoMemoryOnly = false;
    // A surface made from pixels goes to video memory, else system memory.
    bool mVideoMemory = false;
    // ReInit and PurgeBits rebuild the surface.
    bool mWantSurface = false;
    int mLockCount = 0; // nesting of LockSurface; not guarded
    // Filled by the outermost lock: first pixel, pitch, depth and masks.
    SurfacePixels mLockedSurfaceDesc;

    // The memory part belongs to the display's application, or to the host
    // given (an image made without a display stays in memory).
    explicit DDImage(DDInterface* display, ImageHost* host = nullptr);
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;
    ~DDImage() override;

    // Drawing slots.
    bool FillPolygon(const Point* vertices, int count, const Rect& clip, const Color& color, int drawMode,
        int offsetX, int offsetY) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) override;
    void BlitSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode) override;
    void BlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode, double angle, float centerX, float centerY) override;
    void BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode, bool fastStretch) override;
    void BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
        const Color& color, int drawMode, const Rect& sourceRect, bool linearFilter) override;
    void BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
        const Color& color, int drawMode, float offsetX, float offsetY, bool linearFilter) override;
    void BlitMirrored(
        Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) override;
    void BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode, bool fastStretch) override;
    void BlitTwoTextures(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
        int drawMode, Image* secondTexture, float u1, float v1, float u2, float v2, int blend) override;

    // Storage.
    void PurgeBits() override;
    void DeleteExtraBuffers() override;
    void ReInit() override;
    void BitsChanged() override;
    void AnalyzeAlpha() override;
    void DeleteNativeData() override;
    void Create(int width, int height) override;
    // Null when the pixels live only on a surface that cannot be read
    // (video memory only, or the lock failed): the caller draws nothing.
    uint32_t* GetBits() override;
    bool Palettize() override;

    // Own operations.
    virtual void SetVideoMemory(bool videoMemory);
    virtual bool CreateSurface();
    virtual void SurfaceFillRect(const Rect& rect, const Color& color);
    virtual void SurfaceFillRectAdditive(const Rect& rect, const Color& color);
    virtual void SurfaceBlit(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void SurfaceBlitAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceBlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void SurfaceBlitMirroredAdditive(
        Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    bool LockSurface() override;
    bool UnlockSurface() override;
    virtual void SetSurface(DDSurface* surface);

    // The display's 3D flag is on and this image is its draw surface.
    bool Check3D() override;
    // Makes the surface when there is none yet; null when it cannot be made.
    DDSurface* GetSurface();
    // Makes the surface from the pixel copy; false for translucent images,
    // which stay in memory.
    bool BuildSurface();
    // Lets go of the surface, reading the pixels back first when the surface
    // is their only home.
    void ReleaseSurface();
    // After software drawing on the surface: the surface is the only copy,
    // and the pixels count as changed (copies made before, such as a
    // texture, are old).
    void DeleteAllNonSurfaceData();

    // System text (the surface's pixels opened for the text renderer).
    bool BeginSystemText(SurfacePixels& pixels) override;
    void EndSystemText() override;

    // Whether surface drawing may be used: a display with its 3D flag off,
    // and neither transparent nor translucent pixels.
    bool SurfaceDrawingAllowed();

protected:
    // The hardware blit from the source's surface at (x, y); a lock held on
    // this image is let go around it and taken again.
    void HardwareBlit(DDImage* source, int x, int y, const Rect& sourceRect);
    // Locks the surface whole into mLockedSurfaceDesc; false on failure.
    bool LockWhole();
    // The software stretch onto the locked surface (the mapping of destRect,
    // sourceRect and clip is worked out again here), and the rotated blit
    // onto it; both end by making the surface the only copy when they drew.
    virtual void SurfaceBlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect,
        const Rect& clip, const Color& color, int drawMode, bool fastStretch, bool mirror);
    virtual void SurfaceBlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode, double angle, float centerX, float centerY);
    // These fall back to the pixel copy when no surface can be had.
    virtual void SurfaceBlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
        const Color& color, int drawMode, const Rect& sourceRect, bool linearFilter);
    virtual void SurfaceBlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count,
        const Rect& clip, const Color& color, int drawMode, float offsetX, float offsetY, bool linearFilter);

private:
    // Set while BeginSystemText let go of a held lock.
    bool mTextRelock = false;
    bool mTextOpen = false;
};

// True for a DDImage drawn through Direct3D, false for every other image.
bool IsDDImage3D(Image* image);

// A new image of the display bound to one of its surfaces (the screen image
// and the cursor save areas).
DDImage* MakeAttachedDDImage(DDInterface* display, DDSurface* surface);

} // namespace Kolvi
