/*
 * Measures and draws text made of layered glyph images. PrepareLayers picks the layers of the
 * FontData that suit the font's point size and tags, and builds scaled glyph strips where needed;
 * the setters just clear mLayersPrepared, so the rebuild waits for the next measurement or draw.
 * DrawStringEx queues one entry per glyph and layer into buckets by draw order, then paints bucket
 * by bucket, holding gFontLock throughout because the queue is global. Copies of a font share the
 * counted FontData but keep their own prepared layers.
 */
#include "framework/fonts/ImageFont.h"

#include "framework/fonts/FontData.h"
#include "framework/fonts/FontHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagefiles/ImageLib.h"
#include "framework/util/StringUtil.h"

#include <algorithm>
#include <climits>

namespace Kolvi {

CriticalSection gFontLock;
FontDrawEntry gFontDrawEntries[FONT_DRAW_ENTRY_COUNT];
FontDrawEntry* gFontScratch[2][FONT_ORDER_BUCKETS];

namespace {

// Truncation toward zero, held within int.
int Truncate(double value)
{
    // The negated test also catches NaN, which fails every comparison; casting NaN or an
    // out-of-range double to int would be undefined.
    if (!(value > INT_MIN))
        return value < 0 ? INT_MIN : 0; // NaN gives 0
    if (value >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

int Saturate(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool ContainsTag(const std::vector<std::string>& tags, const std::string& tag)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Scales a channel by mult/255, then adds: color 200, mult 128, add 10 gives 25600 / 255 = 100,
// plus 10 = 110. Results above 255 are held at 255.
int LayerColor(int color, int mult, int add)
{
    const long long value = static_cast<long long>(color) * mult / 255 + add;
    return value >= 255 ? 255 : Saturate(value);
}

void ReleaseData(FontData* data)
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder.
    if (data != nullptr && data->mRefCount.fetch_sub(1) == 1)
        delete data;
}

} // namespace

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mLayer(other.mLayer)
    , mScaledImage(other.mScaledImage)
    , mOwnsImage(false)
    , mScaledRects(other.mScaledRects)
{
    // Each copy needs its own scaled image because both destructors delete what they own. If
    // duplication fails, the copy is left with a null image and owns nothing; DrawStringEx then
    // advances over its glyphs without painting them.
    if (other.mOwnsImage && other.mScaledImage != nullptr) {
        mScaledImage = mLayer->mOwner->Host().DuplicateImage(other.mScaledImage);
        mOwnsImage = mScaledImage != nullptr;
    }
}

ActiveFontLayer::~ActiveFontLayer()
{
    if (mOwnsImage)
        delete mScaledImage;
}

// Takes one count on data. The public constructors delegate here, so if their bodies throw
// afterwards, ~ImageFont still runs and gives the count back.
ImageFont::ImageFont(FontData* data)
    : mFontData(data)
{
    mFontData->mRefCount.fetch_add(1);
}

ImageFont::ImageFont(FontHost* app, const std::string& descriptorFile)
    : ImageFont(new FontData())
{
    mFontData->LoadDescriptorFile(app, descriptorFile);
    // Layer choice and scale factors depend on the point size, so it must be set before
    // PrepareLayers. After a failed load PrepareLayers returns at once and the font has no layers.
    mPointSize = mFontData->mDefaultPointSize;
    PrepareLayers();
    mLayersPrepared = true;
}

ImageFont::ImageFont(Image* image, const std::string& widthsFile)
    : ImageFont(new FontData())
{
    mFontData->LoadWidthsFile(image, widthsFile);
    mPointSize = mFontData->mDefaultPointSize;
    PrepareLayers();
    mLayersPrepared = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other)
    , mFontData(other.mFontData)
    , mPointSize(other.mPointSize)
    , mTags(other.mTags)
    , mLayersPrepared(other.mLayersPrepared)
    , mScale(other.mScale)
    , mWhitenScaledImages(other.mWhitenScaledImages)
{
    mFontData->mRefCount.fetch_add(1);
    // Prepared layers are copied, with owned images duplicated, so the copy need not scale them
    // again. Unprepared ones may be stale and are left for the copy to build.
    if (other.mLayersPrepared)
        mActiveLayers.insert(mActiveLayers.end(), other.mActiveLayers.begin(), other.mActiveLayers.end());
}

ImageFont::~ImageFont()
{
    // Active layers point into the FontData, so they go before this font's count is released.
    mActiveLayers.clear();
    ReleaseData(mFontData);
}

Font* ImageFont::Duplicate()
{
    return new ImageFont(*this);
}

bool ImageFont::IsLoaded() const
{
    return mFontData->mLoaded;
}

// A layer with point size 0 follows mScale alone. Otherwise, scale 1.5 at point size 12 over a
// layer made for 24 gives 1.5 * 12 / 24 = 0.75.
double ImageFont::LayerScale(const FontLayer& layer) const
{
    if (layer.mPointSize == 0)
        return mScale;
    return mScale * mPointSize / layer.mPointSize;
}

// Both size limits are inclusive and a maximum of -1 means no upper limit: limits 10 and 20 admit
// 20 but not 21. The font must then carry every required tag and none of the excluded ones.
bool ImageFont::TakesPart(const FontLayer& layer) const
{
    if (layer.mMinPointSize > mPointSize)
        return false;
    if (mPointSize > layer.mMaxPointSize && layer.mMaxPointSize != -1)
        return false;
    for (const std::string& tag : layer.mRequiredTags) {
        if (!ContainsTag(mTags, tag))
            return false;
    }
    for (const std::string& tag : mTags) {
        if (ContainsTag(layer.mExcludedTags, tag))
            return false;
    }
    return true;
}

// Draws the 256 glyphs into a new strip at the places PrepareLayers has already set in
// active.mScaledRects, which must therefore be filled first. The caller owns the result.
MemoryImage* ImageFont::BuildScaledImage(
    const FontLayer& layer, const ActiveFontLayer& active, int width, int height)
{
    auto* scaled = new MemoryImage(mFontData->Host().GetImageHost());
    scaled->Create(width, height);
    if (Image* image = layer.mImage.GetImage()) {
        Graphics g(scaled);
        for (int c = 0; c < 256; ++c) {
            const Rect& source = layer.mGlyphs[c].mImageRect;
            const Rect& dest = active.mScaledRects[c];
            // Glyph rectangles reaching outside the source image are skipped. The sums are widened
            // so that a huge offset cannot overflow int and pass the test.
            const bool inside = source.mX >= 0 && source.mY >= 0
                && static_cast<long long>(source.mX) + source.mWidth <= image->mWidth
                && static_cast<long long>(source.mY) + source.mHeight <= image->mHeight;
            if (inside && dest.mWidth > 0 && dest.mHeight > 0)
                g.DrawImageStretched(image, dest, source);
        }
    }
    if (mWhitenScaledImages) {
        uint32_t* bits = scaled->GetBits();
        const size_t count = bits != nullptr ? scaled->GetPixelCount() : 0;
        // Sets red, green and blue to full and keeps alpha, so 0x80102030 becomes 0x80FFFFFF and
        // the glyph's colour comes from the drawing colour alone.
        for (size_t i = 0; i < count; ++i)
            bits[i] |= 0x00FFFFFFu;
        scaled->BitsChanged();
    }
    scaled->Palettize();
    return scaled;
}

void ImageFont::PrepareLayers()
{
    if (!mFontData->mLoaded)
        return;
    mActiveLayers.clear();
    mAscent = 0;
    mHeight = 0;
    mAscentPadding = 0;
    mLineSpacingOffset = 0;
    // Padding takes the minimum and line spacing the maximum over the layers, so both start from
    // the first layer; starting from 0 would hide positive padding or negative spacing.
    bool first = true;

    for (FontLayer& layer : mFontData->mLayers) {
        if (!TakesPart(layer))
            continue;
        ActiveFontLayer& active = mActiveLayers.emplace_back();
        active.mLayer = &layer;
        double f = 1.0;

        // Layers already at the right size skip scaling and borrow the shared image, which
        // mOwnsImage, left false, protects from deletion.
        if (mScale != 1.0 || (layer.mPointSize != 0 && layer.mPointSize != mPointSize)) {
            f = LayerScale(layer);
            long long totalWidth = 0;
            int maxHeight = 0;
            for (int c = 0; c < 256; ++c) {
                const Rect& source = layer.mGlyphs[c].mImageRect;
                const int width = std::max(0, Truncate(f * source.mWidth));
                const int height = std::max(0, Truncate(f * source.mHeight));
                // Glyphs are packed left to right, each starting where the last ended: at factor
                // 0.5, source widths 10 and 7 become 5 and 3, placed at 0 and 5, and the next
                // glyph starts at 8.
                active.mScaledRects[c] = Rect(Saturate(totalWidth), 0, width, height);
                totalWidth += width;
                maxHeight = std::max(maxHeight, height);
            }
            // A scale that would need an absurd image leaves the layer without one.
            const bool buildable = totalWidth <= ImageLib::MAX_IMAGE_SIDE
                && maxHeight <= ImageLib::MAX_IMAGE_SIDE
                && static_cast<size_t>(totalWidth) * static_cast<size_t>(maxHeight)
                    <= ImageLib::MAX_IMAGE_PIXELS;
            // The side limits are tested before the product, so the multiplication and the cast to
            // int work on bounded values. The rectangles stay valid without an image.
            if (buildable) {
                active.mScaledImage
                    = BuildScaledImage(layer, active, static_cast<int>(totalWidth), maxHeight);
                active.mOwnsImage = true;
            }
        } else {
            active.mScaledImage = layer.mImage.GetImage();
            for (int c = 0; c < 256; ++c)
                active.mScaledRects[c] = layer.mGlyphs[c].mImageRect;
        }

        const int ascent = Truncate(f * layer.mAscent);
        const int height = Truncate(f * layer.mHeight);
        const int padding = Truncate(f * layer.mAscentPadding);
        const int spacing = Truncate(f * layer.mLineSpacingOffset);
        mAscent = std::max(mAscent, ascent);
        mHeight = std::max(mHeight, height);
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        mLineSpacingOffset = first ? spacing : std::max(mLineSpacingOffset, spacing);
        first = false;
    }
}

void ImageFont::EnsureLayersPrepared()
{
    if (!mLayersPrepared) {
        PrepareLayers();
        mLayersPrepared = true;
    }
}

// Returns the widest layer's advance for c, including the kerning from previous; a previous of 0
// means none. Width and kerning are truncated separately: at factor 1.5, width 10 gives 15, and
// kerning -2 with spacing 1 gives -1, together 14.
int ImageFont::CharWidthKern(char c, char previous)
{
    EnsureLayersPrepared();
    const auto& map = mFontData->mCharMap;
    const uint8_t m = map[static_cast<uint8_t>(c)];
    const uint8_t p = previous != 0 ? map[static_cast<uint8_t>(previous)] : 0;
    bool any = false;
    long long widest = 0;
    for (const ActiveFontLayer& active : mActiveLayers) {
        const FontLayer& layer = *active.mLayer;
        const double f = LayerScale(layer);
        const long long w = Truncate(f * layer.mGlyphs[m].mWidth);
        long long k = 0;
        if (previous != 0)
            k = Truncate(f * (layer.mGlyphs[p].mKerning[m] + layer.mSpacing));
        // The first layer's value stands even when negative, instead of being compared with the
        // initial 0.
        widest = any ? std::max(widest, w + k) : w + k;
        any = true;
    }
    return Saturate(widest);
}

int ImageFont::CharWidth(char c)
{
    return CharWidthKern(c, 0);
}

int ImageFont::StringWidth(const std::string& text)
{
    long long width = 0;
    char previous = 0;
    for (char c : text) {
        width += CharWidthKern(c, previous);
        previous = c;
    }
    return Saturate(width);
}

void ImageFont::DrawString(
    Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip)
{
    DrawStringEx(g, x, y, text, color, clip, nullptr, nullptr);
}

void ImageFont::DrawStringEx(Graphics* g, int x, int y, const std::string& text, const Color& color,
    const Rect& /*clip*/, std::list<Rect>* charRects, int* width)
{
    ScopedLock lock(gFontLock);
    // The buckets still point at the previous call's entries, which this call reuses.
    std::fill(&gFontScratch[0][0], &gFontScratch[0][0] + 2 * FONT_ORDER_BUCKETS, nullptr);
    if (charRects != nullptr)
        charRects->clear();
    if (!mFontData->mLoaded) {
        if (width != nullptr)
            *width = 0;
        return;
    }

    EnsureLayersPrepared();
    const bool savedColorize = g->mColorizeImages;
    g->mColorizeImages = true;

    const auto& map = mFontData->mCharMap;
    int used = 0;
    long long pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = map[static_cast<uint8_t>(text[i])];
        const uint8_t n = i + 1 < text.size() ? map[static_cast<uint8_t>(text[i + 1])] : 0;
        // Starting at pen means a negative advance cannot move the pen left.
        long long advanceEnd = pen;
        for (const ActiveFontLayer& active : mActiveLayers) {
            // With the queue full, later glyphs are neither drawn nor counted in the width; two
            // active layers allow 4096 / 2 = 2048 characters.
            if (used == FONT_DRAW_ENTRY_COUNT)
                break;
            const FontLayer& layer = *active.mLayer;
            const GlyphRecord& glyph = layer.mGlyphs[c];
            const double f = LayerScale(layer);
            long long destX;
            long long destY;
            long long advance;
            long long kern = 0;
            if (f == 1.0) {
                destX = pen + glyph.mOffsetX + layer.mOffsetX;
                destY = static_cast<long long>(y) + glyph.mOffsetY + layer.mOffsetY - layer.mAscent;
                advance = glyph.mWidth;
                if (n != 0)
                    kern = glyph.mKerning[n] + layer.mSpacing;
            } else {
                destX = pen + Truncate(f * (glyph.mOffsetX + layer.mOffsetX));
                // The whole distance above the baseline is scaled and truncated once: y 100,
                // factor 0.5, ascent 21 and offsets totalling 2 give 100 - 9 = 91.
                destY = y
                    - static_cast<long long>(Truncate(f * (layer.mAscent - glyph.mOffsetY - layer.mOffsetY)));
                advance = Truncate(f * glyph.mWidth);
                if (n != 0)
                    kern = Truncate(f * (glyph.mKerning[n] + layer.mSpacing));
            }

            const long long order = static_cast<long long>(glyph.mOrder) + layer.mBaseOrder;
            // Orders -128 to 127 map to buckets 0 to 255, with 0 at 128; anything beyond shares
            // the end bucket, so order 200 lands in 255.
            const int bucket
                = static_cast<int>(std::clamp<long long>(order + 128, 0, FONT_ORDER_BUCKETS - 1));
            FontDrawEntry& entry = gFontDrawEntries[used++];
            entry.mImage = active.mScaledImage;
            entry.mX = Saturate(destX);
            entry.mY = Saturate(destY);
            entry.mSourceRect = active.mScaledRects[c];
            entry.mDrawMode = layer.mDrawMode;
            entry.mRed = LayerColor(color.mRed, layer.mColorMult.mRed, layer.mColorAdd.mRed);
            entry.mGreen = LayerColor(color.mGreen, layer.mColorMult.mGreen, layer.mColorAdd.mGreen);
            entry.mBlue = LayerColor(color.mBlue, layer.mColorMult.mBlue, layer.mColorAdd.mBlue);
            entry.mAlpha = LayerColor(color.mAlpha, layer.mColorMult.mAlpha, layer.mColorAdd.mAlpha);
            // Entries are recycled between calls, so an old link would splice stale glyphs into
            // this bucket.
            entry.mNext = nullptr;
            // Appending at the tail keeps queue order within a bucket: later characters and layers
            // paint over earlier ones.
            if (gFontScratch[0][bucket] == nullptr)
                gFontScratch[0][bucket] = &entry;
            else
                gFontScratch[1][bucket]->mNext = &entry;
            gFontScratch[1][bucket] = &entry;

            if (charRects != nullptr)
                charRects->push_back(
                    Rect(entry.mX, entry.mY, entry.mSourceRect.mWidth, entry.mSourceRect.mHeight));
            // The layer reaching farthest right sets the next character's position for all layers.
            advanceEnd = std::max(advanceEnd, pen + advance + kern);
        }
        pen = advanceEnd;
    }
    if (width != nullptr)
        *width = Saturate(pen - x);

    const Color savedColor = g->mColor;
    for (int bucket = 0; bucket < FONT_ORDER_BUCKETS; ++bucket) {
        for (FontDrawEntry* entry = gFontScratch[0][bucket]; entry != nullptr; entry = entry->mNext) {
            // The mode is restored after each entry, so one with -1 gets the caller's mode and not
            // its predecessor's.
            const int savedMode = g->mDrawMode;
            if (entry->mDrawMode != -1)
                g->mDrawMode = entry->mDrawMode;
            g->mColor = Color(entry->mRed, entry->mGreen, entry->mBlue, entry->mAlpha);
            if (entry->mImage != nullptr)
                g->DrawImage(entry->mImage, entry->mX, entry->mY, entry->mSourceRect);
            g->mDrawMode = savedMode;
        }
    }
    g->mColor = savedColor;
    g->mColorizeImages = savedColorize;
}

// The layers are rebuilt at the next measurement or draw; until then mAscent and mHeight keep
// their old values.
void ImageFont::SetPointSize(int pointSize)
{
    mPointSize = pointSize;
    mLayersPrepared = false;
}

int ImageFont::GetPointSize()
{
    return mPointSize;
}

void ImageFont::SetScale(double scale)
{
    mScale = scale;
    mLayersPrepared = false;
}

int ImageFont::GetDefaultPointSize()
{
    return mFontData->mDefaultPointSize;
}

bool ImageFont::AddTag(const std::string& tag)
{
    // A tag already present in any letter case changes nothing, so the prepared layers stay valid.
    if (HasTag(tag))
        return false;
    mTags.push_back(StringToUpper(tag));
    mLayersPrepared = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    auto found = std::find(mTags.begin(), mTags.end(), StringToUpper(tag));
    if (found == mTags.end())
        return false;
    mTags.erase(found);
    mLayersPrepared = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag)
{
    return ContainsTag(mTags, StringToUpper(tag));
}

std::string ImageFont::GetDefine(const std::string& name)
{
    const DataElement* define = mFontData->FindDefine(name);
    return define != nullptr ? DescParser::DataElementToString(define) : std::string();
}

} // namespace Kolvi
