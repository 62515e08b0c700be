/*
 * Keeps an image's pixels in one of several forms and converts between them on demand: 32-bit
 * words, a palette with indices, premultiplied native words or a texture held by the display.
 * GetBits is the way back to plain words from any of them, and PurgeBits drops the plain words
 * once another form can replace them. Native data, run lengths and additive words are caches
 * derived from the pixels. Code that writes through GetBits must call BitsChanged afterwards, or
 * those caches and the alpha flags go stale.
 */
#include "framework/graphics/MemoryImage.h"

#include "framework/graphics/AlphaScan.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/NativeDisplay.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Kolvi {

namespace {

// One entry for each value of an 8-bit index.
constexpr size_t PALETTE_SIZE = 256;

template <typename T> std::unique_ptr<T[]> CopyArray(const std::unique_ptr<T[]>& source, size_t count)
{
    if (!source)
        return nullptr;
    auto copy = std::make_unique_for_overwrite<T[]>(count);
    std::copy_n(source.get(), count, copy.get());
    return copy;
}

// Scaling by alpha + 1 leaves opaque values unchanged: 200 at alpha 255 stays 200, and at alpha
// 127 it becomes 200 * 128 / 256 = 100. A 5-bit channel then keeps the top bits, 100 >> 3 = 12.
uint32_t NativeChannel(uint32_t value, uint32_t alpha, uint32_t mask, int bits, int shift)
{
    uint32_t premultiplied = value * (alpha + 1) / 256;
    if (bits < 8)
        premultiplied >>= (8 - bits);
    return (premultiplied << shift) & mask;
}

// Undoes NativeChannel as far as rounding allows. At alpha 127 a stored 100 comes back as 200, but
// at alpha 10 a value of 200 is stored as 8 and comes back as 186. The mask must lie below bit 24,
// or the products overflow 32 bits.
uint32_t PixelChannel(uint32_t native, uint32_t alpha, uint32_t mask, int bits, int shift)
{
    uint32_t value = (((native & mask) * 256u) / (alpha + 1)) & mask;
    return (value * 256u) >> (shift + bits);
}

} // namespace

uint32_t PremultiplyToNative(uint32_t pixel, const NativeDisplay& display)
{
    uint32_t alpha = pixel >> 24;
    return (alpha << 24)
        | NativeChannel((pixel >> 16) & 0xFF, alpha, display.mRedMask, display.mRedBits, display.mRedShift)
        | NativeChannel(
            (pixel >> 8) & 0xFF, alpha, display.mGreenMask, display.mGreenBits, display.mGreenShift)
        | NativeChannel(pixel & 0xFF, alpha, display.mBlueMask, display.mBlueBits, display.mBlueShift);
}

uint32_t NativeToPixel(uint32_t native, const NativeDisplay& display)
{
    uint32_t alpha = native >> 24;
    uint32_t red = PixelChannel(native, alpha, display.mRedMask, display.mRedBits, display.mRedShift);
    uint32_t green = PixelChannel(native, alpha, display.mGreenMask, display.mGreenBits, display.mGreenShift);
    uint32_t blue = PixelChannel(native, alpha, display.mBlueMask, display.mBlueBits, display.mBlueShift);
    return (alpha << 24) + (red << 16) + (green << 8) + blue;
}

// Walks from right to left so that out[x] holds how many pixels from x onwards share its class.
// Classes 1 1 2 2 2 give 2 1 3 2 1. Runs are capped at 255: in a run of 300 a reader steps 255
// pixels and finds the remaining 45 there.
void BuildRunLengthRow(const uint8_t* classes, uint8_t* out, int width)
{
    int run = 0;
    for (int x = width - 1; x >= 0; --x) {
        if (x + 1 < width && classes[x] == classes[x + 1])
            ++run;
        else
            run = 1;
        out[x] = static_cast<uint8_t>(std::min(run, 255));
    }
}

MemoryImage::MemoryImage(ImageHost* app)
    : mApp(app ? app : &DefaultImageHost())
{
    mApp->RegisterImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other)
    , mChangeCount(other.mChangeCount)
    , mD3DFlags(other.mD3DFlags)
    , mForcedAlphaFlags(other.mForcedAlphaFlags)
    , mHasTrans(other.mHasTrans)
    , mHasAlpha(other.mHasAlpha)
    , mVolatile(other.mVolatile)
    , mPurged(other.mPurged)
    , mWantPalette(other.mWantPalette)
    , mNeedAlphaScan(other.mNeedAlphaScan)
    , mApp(other.mApp)
{
    // A purged source lends us its pixels for the copy and goes back to its
    // purged form afterwards.
    MemoryImage& source = const_cast<MemoryImage&>(other);
    // Neither plain words nor a palette means the pixels exist only as native data or as a
    // texture.
    bool restorePurged = !source.mBits && !source.mPalette;
    if (restorePurged)
        source.GetBits();

    size_t count = GetPixelCount();
    // The extra word is the guard behind the last pixel.
    mBits = CopyArray(source.mBits, count + 1);
    mPalette = CopyArray(source.mPalette, PALETTE_SIZE);
    mPaletteIndices = CopyArray(source.mPaletteIndices, count);
    // With a palette the native data is a converted palette of 256 entries, not one word per
    // pixel.
    mNativeAlphaData = CopyArray(source.mNativeAlphaData, source.mPalette ? PALETTE_SIZE : count);
    mRLAlphaData = CopyArray(source.mRLAlphaData, count);
    mRLAdditiveData = CopyArray(source.mRLAdditiveData, count);

    if (restorePurged)
        source.mBits.reset();

    mApp->RegisterImage(this);
}

MemoryImage::~MemoryImage()
{
    mApp->UnregisterImage(this);
}

size_t MemoryImage::GetPixelCount() const
{
    // The casts below come before the multiplication, so large images do not overflow int.
    if (mWidth <= 0 || mHeight <= 0)
        return 0;
    return static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
}

void MemoryImage::FreePaletteForm()
{
    mPalette.reset();
    mPaletteIndices.reset();
}

// Returns the plain words, rebuilding them if needed from the palette, the native data or the
// texture, in that order. An image with none of these becomes transparent black. A palettized
// image loses its palette form here.
uint32_t* MemoryImage::GetBits()
{
    if (mBits)
        return mBits.get();

    size_t count = GetPixelCount();
    mBits = std::make_unique<uint32_t[]>(count + 1); // zeroed: transparent black
    mBits[count] = BITS_GUARD_WORD;
    uint32_t* bits = mBits.get();

    // This test has to come before the native one: with a palette the native data has just 256
    // entries, and reading one per pixel would run past its end.
    if (mPalette && mPaletteIndices) {
        for (size_t i = 0; i < count; ++i)
            bits[i] = mPalette[mPaletteIndices[i]];
        FreePaletteForm();
        mNativeAlphaData.reset(); // it was a native palette
    } else if (mNativeAlphaData) {
        const NativeDisplay* display = mApp->GetNativeDisplay();
        UnpremultiplyNative(bits, display ? *display : DefaultNativeDisplay());
    } else if (mD3DData) {
        // A failed read may have left part of the buffer written, so it is cleared again.
        if (!mApp->ReadTexture(this, bits))
            std::fill_n(bits, count, 0u);
    }
    return bits;
}

void MemoryImage::UnpremultiplyNative(uint32_t* out, const NativeDisplay& display) const
{
    size_t count = GetPixelCount();
    for (size_t i = 0; i < count; ++i)
        out[i] = NativeToPixel(mNativeAlphaData[i], display);
}

void MemoryImage::BuildNativeAlphaData(const NativeDisplay& display)
{
    // Converting the palette keeps the indices valid; calling GetBits here would expand the image
    // and discard both.
    if (mPalette) {
        mNativeAlphaData = std::make_unique_for_overwrite<uint32_t[]>(PALETTE_SIZE);
        for (size_t i = 0; i < PALETTE_SIZE; ++i)
            mNativeAlphaData[i] = PremultiplyToNative(mPalette[i], display);
        return;
    }
    size_t count = GetPixelCount();
    const uint32_t* bits = GetBits();
    if (!bits)
        return;
    auto native = std::make_unique_for_overwrite<uint32_t[]>(count);
    for (size_t i = 0; i < count; ++i)
        native[i] = PremultiplyToNative(bits[i], display);
    mNativeAlphaData = std::move(native);
}

// Existing data is returned whatever display is passed, so a change of pixel format has to be
// followed by DeleteNativeData.
uint32_t* MemoryImage::GetNativeAlphaData(const NativeDisplay* display)
{
    if (mNativeAlphaData)
        return mNativeAlphaData.get();
    AnalyzeAlpha();
    BuildNativeAlphaData(display ? *display : *mApp->GetNativeDisplay());
    return mNativeAlphaData.get();
}

uint8_t* MemoryImage::GetRLAlphaData()
{
    AnalyzeAlpha();
    if (mRLAlphaData)
        return mRLAlphaData.get();

    size_t count = GetPixelCount();
    std::vector<uint8_t> classes(count);
    // Reads the colours through the indices, because GetBits would throw the palette form away.
    if (mPalette && mPaletteIndices) {
        for (size_t i = 0; i < count; ++i)
            classes[i] = AlphaClass(mPalette[mPaletteIndices[i]]);
    } else {
        // Native words keep the pixel's alpha in their top byte.
        const uint32_t* source = mNativeAlphaData ? mNativeAlphaData.get() : GetBits();
        if (!source)
            return nullptr;
        for (size_t i = 0; i < count; ++i)
            classes[i] = AlphaClass(source[i]);
    }

    auto data = std::make_unique_for_overwrite<uint8_t[]>(count);
    // A positive count proves that both sides are positive, so the cast of mHeight is sound. Rows
    // are handled one at a time, so no run crosses a row end.
    for (size_t row = 0; count > 0 && row < static_cast<size_t>(mHeight); ++row)
        BuildRunLengthRow(classes.data() + row * mWidth, data.get() + row * mWidth, mWidth);
    mRLAlphaData = std::move(data);
    return mRLAlphaData.get();
}

uint8_t* MemoryImage::GetRLAdditiveData(const NativeDisplay* display)
{
    if (mRLAdditiveData)
        return mRLAdditiveData.get();

    const uint32_t* native = GetNativeAlphaData(display);
    if (!native)
        return nullptr;
    size_t count = GetPixelCount();
    std::vector<uint8_t> classes(count);
    // The native data is a palette here and is looked up by index.
    if (mPalette && mPaletteIndices) {
        for (size_t i = 0; i < count; ++i)
            classes[i] = AdditiveClass(native[mPaletteIndices[i]]);
    } else {
        for (size_t i = 0; i < count; ++i)
            classes[i] = AdditiveClass(native[i]);
    }

    auto data = std::make_unique_for_overwrite<uint8_t[]>(count);
    for (size_t row = 0; count > 0 && row < static_cast<size_t>(mHeight); ++row)
        BuildRunLengthRow(classes.data() + row * mWidth, data.get() + row * mWidth, mWidth);
    mRLAdditiveData = std::move(data);
    return mRLAdditiveData.get();
}

// Frees the plain words when another form can stand in for them. With 3D on that is the texture,
// and without one the pixels stay. The purge wish is recorded even then, so that ReInit can try
// again.
void MemoryImage::PurgeBits()
{
    mPurged = true;
    bool hardware3D = mApp->IsHardware3DOn();
    if (hardware3D) {
        if (!mD3DData)
            return;
    } else {
        if (!mBits && !mPaletteIndices)
            return;
        // Must come before the reset below, since afterwards this is the only copy of an
        // unpalettized image.
        GetNativeAlphaData(mApp->GetNativeDisplay());
    }
    mBits.reset();
    mAdditiveWords.reset();
    // Without 3D a palettized image's native data is only a native palette:
    // its indices must stay.
    if (mD3DData && hardware3D) {
        // A native palette means nothing without the indices.
        if (mPalette)
            mNativeAlphaData.reset();
        FreePaletteForm();
    }
}

void MemoryImage::DeleteDerivedData()
{
    // Brings the pixels back first if the native data dropped below, or the texture, is all that
    // holds them.
    if (!mBits && !mPaletteIndices)
        GetBits();
    mNativeAlphaData.reset();
    mRLAdditiveData.reset();
    mRLAlphaData.reset();
    mAdditiveWords.reset();
}

// Gives the colours multiplied by alpha, with the top byte 0. It scales by alpha / 256, so 200 at
// alpha 128 gives 100 and at alpha 255 gives 199, one less than NativeChannel. Returns null for a
// palettized or purged image rather than expanding it.
const uint32_t* MemoryImage::GetAdditiveWords()
{
    if (mAdditiveWords && mAdditiveWordsChange == mChangeCount)
        return mAdditiveWords.get();
    mAdditiveWords.reset();
    if (!mBits)
        return nullptr;
    size_t count = GetPixelCount();
    auto words = std::make_unique_for_overwrite<uint32_t[]>(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = mBits[i];
        uint32_t a = p >> 24;
        words[i] = ((p >> 16 & 0xFF) * a >> 8) << 16 | ((p >> 8 & 0xFF) * a >> 8) << 8 | ((p & 0xFF) * a >> 8);
    }
    mAdditiveWords = std::move(words);
    mAdditiveWordsChange = mChangeCount;
    return mAdditiveWords.get();
}

void MemoryImage::DeleteTexture()
{
    mApp->DropImageTexture(this);
}

void MemoryImage::DeleteExtraBuffers()
{
    // The order matters: this step may still need to read the pixels back from the texture that
    // the next one drops.
    DeleteDerivedData();
    DeleteTexture();
}

void MemoryImage::ReInit()
{
    // Palettizing comes first because it may call GetBits, which would undo a purge made before
    // it.
    if (mWantPalette)
        Palettize();
    if (mPurged)
        PurgeBits();
}

// Unlike DeleteNativeData this does not rescue the pixels first, so the new ones must already be
// in place.
void MemoryImage::BitsChanged()
{
    ++mChangeCount;
    mNeedAlphaScan = true;
    mNativeAlphaData.reset();
    mRLAlphaData.reset();
    mRLAdditiveData.reset();
    mAdditiveWords.reset();
}

void MemoryImage::AnalyzeAlpha()
{
    // One scan serves until BitsChanged asks for another. An image with neither plain words nor a
    // palette counts as clear without partial alpha.
    if (!mNeedAlphaScan || mForcedAlphaFlags)
        return;
    AlphaKinds kinds;
    if (mBits)
        kinds = ScanAlphaKinds(mBits.get(), GetPixelCount());
    else if (mPalette)
        kinds = ScanAlphaKinds(mPalette.get(), PALETTE_SIZE);
    else
        kinds.mClear = true;
    mHasTrans = kinds.mClear;
    mHasAlpha = kinds.mPartial;
    mNeedAlphaScan = false;
}

void MemoryImage::DeleteNativeData()
{
    // A purged image keeps its pixels only in the native data: get them back
    // before that goes.
    if (!mBits && !mPaletteIndices)
        GetBits();
    mNativeAlphaData.reset();
    mRLAdditiveData.reset();
    mAdditiveWords.reset();
}

void MemoryImage::Clear()
{
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    std::fill_n(bits, GetPixelCount(), 0u);
    BitsChanged();
}

// Copies width x height words, or fills with transparent black when bits is null. The array must
// not be this image's own buffer, which is freed before the copy.
void MemoryImage::SetBits(const uint32_t* bits, int width, int height, bool analyze)
{
    FreePaletteForm();
    mBits.reset();
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    size_t count = GetPixelCount();
    mBits = std::make_unique_for_overwrite<uint32_t[]>(count + 1);
    if (bits)
        std::copy_n(bits, count, mBits.get());
    else
        std::fill_n(mBits.get(), count, 0u);
    mBits[count] = BITS_GUARD_WORD;
    BitsChanged();
    if (analyze)
        AnalyzeAlpha();
}

// Sets the size and drops the old pixels; the new buffer is not allocated until GetBits asks for
// it.
void MemoryImage::Create(int width, int height)
{
    mBits.reset();
    FreePaletteForm();
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    // Provisional values, since BitsChanged requests a new scan.
    mHasTrans = true;
    mHasAlpha = true;
    BitsChanged();
}

void MemoryImage::ForceAlphaFlags(bool hasTrans, bool hasAlpha)
{
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
    // AnalyzeAlpha returns at once from now on, so later pixel changes do not alter the flags.
    mForcedAlphaFlags = true;
}

void MemoryImage::SetVolatile(bool isVolatile)
{
    mVolatile = isVolatile;
}

// Returns false if the image has more than 256 colours; it then keeps its plain words, and ReInit
// will not try again.
bool MemoryImage::Palettize()
{
    // Scans before the palette exists, as a palette scan would also take in unused entries that no
    // pixel has.
    AnalyzeAlpha();
    if (mPalette)
        return true;

    const uint32_t* bits = GetBits();
    if (!bits)
        return false;
    size_t count = GetPixelCount();
    auto indices = std::make_unique_for_overwrite<uint8_t[]>(count);
    auto palette = std::make_unique<uint32_t[]>(PALETTE_SIZE); // unused entries stay 0

    // Colours met so far, sorted, each with its palette entry. Runs of one
    // colour (clear areas, flat fills) are the common case: one look-up and
    // one fill each.
    uint32_t sorted[PALETTE_SIZE];
    uint8_t sortedEntry[PALETTE_SIZE];
    size_t used = 0;
    for (size_t i = 0; i < count;) {
        const uint32_t color = bits[i];
        size_t runEnd = i + 1;
        while (runEnd < count && bits[runEnd] == color)
            ++runEnd;
        uint32_t* end = sorted + used;
        uint32_t* at = std::lower_bound(sorted, end, color);
        size_t pos = static_cast<size_t>(at - sorted);
        if (at == end || *at != color) {
            if (used == PALETTE_SIZE) {
                mWantPalette = false;
                return false;
            }
            // Both arrays shift together to stay sorted by colour, while palette entries keep
            // their order of arrival, so indices already written stay right. Colours 30, 10, 30
            // give sorted 10, 30 with entries 1, 0, the palette 30, 10 and the indices 0, 1, 0.
            std::memmove(sorted + pos + 1, sorted + pos, (used - pos) * sizeof(uint32_t));
            std::memmove(sortedEntry + pos + 1, sortedEntry + pos, used - pos);
            sorted[pos] = color;
            sortedEntry[pos] = static_cast<uint8_t>(used);
            palette[used] = color;
            ++used;
        }
        std::memset(indices.get() + i, sortedEntry[pos], runEnd - i);
        i = runEnd;
    }

    mPalette = std::move(palette);
    mPaletteIndices = std::move(indices);
    mBits.reset();
    // Data with one word per pixel would now be taken for a native palette. The run lengths can
    // stay, as the pixels are the same.
    mNativeAlphaData.reset();
    mWantPalette = true;
    return true;
}

void MemoryImage::ClearRect(const Rect& rect)
{
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    // Clipping keeps the fill inside the buffer: on an image 10 wide, a rectangle at x = -2 of
    // width 5 clears columns 0 to 2.
    Rect area = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    for (int y = area.mY; y < area.mY + area.mHeight; ++y)
        std::fill_n(bits + static_cast<size_t>(y) * mWidth + area.mX, area.mWidth, 0u);
    BitsChanged();
}

} // namespace Kolvi
