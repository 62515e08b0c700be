#pragma once

#include "framework/geometry/Rect.h"
#include "framework/graphics/Font.h"
#include "framework/util/CriticalSection.h"

#include <array>
#include <list>
#include <string>
#include <vector>

namespace Kolvi {

class FontData;
class FontHost;
class FontLayer;
class Image;
class MemoryImage;

// A layer prepared for one font's point size and scale.
class ActiveFontLayer {
public:
    FontLayer* mLayer = nullptr; // not owned
    Image* mScaledImage = nullptr;
    bool mOwnsImage = false; // the scaled image was made for this layer
    std::array<Rect, 256> mScaledRects {};

    ActiveFontLayer() = default;
    // An owned image is duplicated; otherwise the pointer is shared.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();
};

// One glyph draw queued by ImageFont::DrawStringEx.
struct FontDrawEntry {
    Image* mImage = nullptr;
    int mX = 0; // caller coordinates
    int mY = 0;
    Rect mSourceRect;
    int mDrawMode = -1; // -1: the caller's
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 0;
    FontDrawEntry* mNext = nullptr; // next entry of the same bucket
};

constexpr int FONT_DRAW_ENTRY_COUNT = 4096;
constexpr int FONT_ORDER_BUCKETS = 256;

// String drawing's work tables, all guarded by gFontLock.
extern CriticalSection gFontLock;
extern FontDrawEntry gFontDrawEntries[FONT_DRAW_ENTRY_COUNT];
// [0]: first entry of each draw-order bucket, [1]: last entry.
extern FontDrawEntry* gFontScratch[2][FONT_ORDER_BUCKETS];

// A layered bitmap font. Copies share one FontData; each copy has its own
// point size, scale, tags and prepared layers.
class ImageFont : public Font {
public:
    FontData* mFontData; // counted
    int mPointSize = 0;
    std::vector<std::string> mTags; // upper-cased
    bool mLayersPrepared = false;
    std::list<ActiveFontLayer> mActiveLayers;
    double mScale = 1.0;
    bool mWhitenScaledImages = false;

    // The font exists even when loading failed; the caller tests
    // mFontData->mLoaded. A null app uses the default font host.
    ImageFont(FontHost* app, const std::string& descriptorFile);
    // One layer: the glyphs side by side in image (not owned), widths from the file.
    ImageFont(Image* image, const std::string& widthsFile);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int StringWidth(const std::string& text) override;
    int CharWidth(char c) override;
    int CharWidthKern(char c, char previous) override;
    void DrawString(
        Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip) override;
    Font* Duplicate() override;

    virtual void PrepareLayers();
    // Draws text with its baseline at y; clipping comes from g. Fills
    // charRects with each glyph's destination and width with the advance.
    virtual void DrawStringEx(Graphics* g, int x, int y, const std::string& text, const Color& color,
        const Rect& clip, std::list<Rect>* charRects, int* width);
    virtual void SetPointSize(int pointSize);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    virtual std::string GetDefine(const std::string& name);
    virtual void EnsureLayersPrepared();

    // Whether the descriptor or widths file was read without error.
    bool IsLoaded() const;
    // The factor a layer's pixels are scaled by at this point size and scale.
    double LayerScale(const FontLayer& layer) const;

private:
    explicit ImageFont(FontData* data);
    MemoryImage* BuildScaledImage(
        const FontLayer& layer, const ActiveFontLayer& active, int width, int height);
    bool TakesPart(const FontLayer& layer) const;
};

} // namespace Kolvi
