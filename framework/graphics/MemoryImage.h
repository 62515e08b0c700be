#pragma once

#include "framework/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kolvi {

class ImageHost;
class NativeDisplay;
class TextureSet;

enum D3DImageFlags : unsigned int {
    D3DIMAGEFLAG_MIN_SUBDIVIDE = 1,
    D3DIMAGEFLAG_A4R4G4B4 = 4,
    D3DIMAGEFLAG_A8R8G8B8 = 8,
};

// An image held in memory. Its pixels live in one master form at a time, in
// this order of preference: 32-bit 0xAARRGGBB words (mBits, width x height
// plus a guard word), 8-bit indices into a 256-colour palette, the display's
// premultiplied native data (after a purge without 3D) or a texture (after a
// purge with 3D). The native, run-length alpha and run-length additive caches
// are built on demand and dropped by every BitsChanged.
class MemoryImage : public Image {
public:
    // Written after the last pixel of mBits; nothing reads it.
    static constexpr uint32_t BITS_GUARD_WORD = 0x4B564C4Fu;

    std::unique_ptr<uint32_t[]> mBits;
    int mChangeCount = 0;
    TextureSet* mD3DData = nullptr; // owned by the 3D interface
    unsigned int mD3DFlags = 0;
    std::unique_ptr<uint32_t[]> mPalette; // 256 entries
    std::unique_ptr<uint8_t[]> mPaletteIndices;
    bool mForcedAlphaFlags = false;
    bool mHasTrans = false; // some pixel has alpha 0
    bool mHasAlpha = false; // some pixel has an alpha other than 0 and 255
    bool mVolatile = false;
    bool mPurged = false;
    bool mWantPalette = false;
    // 256 entries for a palettized image, else one per pixel.
    std::unique_ptr<uint32_t[]> mNativeAlphaData;
    std::unique_ptr<uint8_t[]> mRLAlphaData;
    std::unique_ptr<uint8_t[]> mRLAdditiveData;
    bool mNeedAlphaScan = false;
    // What an additive draw adds for each pixel (see GetAdditiveWords), and
    // the change count it was built at.
    std::unique_ptr<uint32_t[]> mAdditiveWords;
    int mAdditiveWordsChange = 0;
    ImageHost* mApp = nullptr; // never null

    // Without a host the image uses DefaultImageHost().
    explicit MemoryImage(ImageHost* app = nullptr);
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    void ClearRect(const Rect& rect) override;

    // Software drawing on the 32-bit pixels. Each call ends with BitsChanged
    // unless it is documented to draw nothing. Rectangles and positions are
    // expected inside the images (the drawing interface clips); anything
    // outside is never touched: a source rectangle that leaves the source
    // draws nothing, and destination pixels outside the image are skipped.
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) override;
    void BlitSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode) override;
    void BlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode, double angle, float centerX, float centerY) override;
    void BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode, bool fastStretch) override;
    // Both go through the software triangle rasteriser.
    void BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
        const Color& color, int drawMode, const Rect& sourceRect, bool linearFilter) override;
    void BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
        const Color& color, int drawMode, float offsetX, float offsetY, bool linearFilter) override;

    // The rasteriser's pixel format for this image: 0x888 (opaque) when its
    // alpha flags were forced to "no transparent or translucent pixels",
    // else 0x8888.
    int GetRasterFormat() const;

    // The point-sampled and the filtered stretch of srcPart (source pixels)
    // onto destClip, as ClipStretchRects gives them.
    virtual void StretchBlitFast(
        Image* source, const Rect& destClip, const RectD& srcPart, const Color& color, int drawMode);
    virtual void StretchBlitFiltered(
        Image* source, const Rect& destClip, const RectD& srcPart, const Color& color, int drawMode);

    virtual uint32_t* GetNativeAlphaData(const NativeDisplay* display);
    virtual uint8_t* GetRLAlphaData();
    virtual uint8_t* GetRLAdditiveData(const NativeDisplay* display);
    // One word per pixel: each colour channel scaled by the pixel's alpha,
    // floor(c * alpha / 256), alpha byte 0. Built on first use from the 32-bit
    // pixels and kept until they change; null without them.
    const uint32_t* GetAdditiveWords();
    virtual void PurgeBits();
    virtual void DeleteDerivedData();
    virtual void DeleteTexture();
    virtual void DeleteExtraBuffers();
    virtual void ReInit();
    virtual void BitsChanged();
    virtual void AnalyzeAlpha();
    virtual void DeleteNativeData();
    virtual void Clear();
    virtual void SetBits(const uint32_t* bits, int width, int height, bool analyze = true);
    virtual void Create(int width, int height);
    virtual uint32_t* GetBits();
    virtual void ForceAlphaFlags(bool hasTrans, bool hasAlpha);
    virtual void SetVolatile(bool isVolatile);
    virtual bool Palettize();

    // width x height, 0 for a negative size.
    size_t GetPixelCount() const;
    bool HasTransparentPixels() const { return mHasTrans; }
    bool HasTranslucentPixels() const { return mHasAlpha; }

protected:
    // Fills out (width x height words) from the native data, undoing the
    // premultiplication in the given format.
    void UnpremultiplyNative(uint32_t* out, const NativeDisplay& display) const;
    void BuildNativeAlphaData(const NativeDisplay& display);
    void FreePaletteForm();
    void DrawLinePixels(double x1, double y1, double x2, double y2, const Color& color, bool additive);
};

// One native word for the 0xAARRGGBB pixel: each channel premultiplied by
// (alpha + 1) / 256, cut to its width and moved into place; alpha on top.
uint32_t PremultiplyToNative(uint32_t pixel, const NativeDisplay& display);
// The inverse, as far as the premultiplication allows.
uint32_t NativeToPixel(uint32_t native, const NativeDisplay& display);

// The run classes of a pixel or native word: by alpha, 0 for 0, 1 for 255,
// 2 for anything between; for the additive runs, 0 for a word without
// colour bits, else 1.
inline uint8_t AlphaClass(uint32_t pixel)
{
    uint32_t alpha = pixel >> 24;
    return alpha == 0 ? 0 : (alpha == 255 ? 1 : 2);
}
inline uint8_t AdditiveClass(uint32_t native)
{
    return (native & 0xFFFFFF) == 0 ? 0 : 1;
}

// Run lengths of the classes in one row: every entry holds how many pixels its
// run continues from there (itself included), capped at 255.
void BuildRunLengthRow(const uint8_t* classes, uint8_t* out, int width);

} // namespace Kolvi
