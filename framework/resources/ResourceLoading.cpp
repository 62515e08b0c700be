// Loading the records of the manifest: images with their alpha merges, and fonts.

#include "framework/fonts/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagefiles/ImageLib.h"
#include "framework/resources/ResourceHost.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/StringUtil.h"

#include <cstring>

namespace Kolvi {

namespace {

// The alpha byte of each destination pixel from the blue channel of alpha.
void CopyAlphaRows(uint32_t* dest, int destStride, const uint32_t* alpha, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        uint32_t* row = dest + static_cast<size_t>(y) * destStride;
        const uint32_t* source = alpha + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | ((source[x] & 0xFFu) << 24);
    }
}

} // namespace

bool ResourceManager::LoadImageItem(ImageRes& res)
{
    // The image's own settings are made once, by the acquirer that reads the
    // file, before other acquirers (another thread, another record naming the
    // same file) can see the image: they only read it.
    bool prepared = true;
    ImageLib::gAlphaImageColor = res.mAlphaColor;
    bool isNew = false;
    ImageHandle handle = mHost->AcquireSharedImage(res.mPath, res.mVariant, &isNew, [&](MemoryImage& image) {
        ImageLib::gAlphaImageColor = 0xFFFFFF;
        prepared = PrepareSharedImage(res, image);
    });
    ImageLib::gAlphaImageColor = 0xFFFFFF;
    // Another thread may have made the entry and still be preparing it.
    if (!isNew)
        mHost->WaitForSharedImage(handle);

    if (handle.GetSharedImage() == nullptr)
        return RecordError(FormatString("Failed to load image: %s", res.mPath.c_str()));
    if (!prepared)
        return false;
    res.mHandle = handle;
    return true;
}

bool ResourceManager::PrepareSharedImage(ImageRes& res, MemoryImage& image)
{
    if (!res.mAlphaPath.empty() && !MergeAlphaImage(res, image))
        return false;
    if (!res.mAlphaGridPath.empty() && !MergeAlphaGrid(res, image))
        return false;

    image.AnalyzeAlpha();
    image.mPurged = res.mPurge;

    if (res.mKeepSurface) {
        image.AnalyzeAlpha();
        // Without translucent pixels the surface can be the master copy.
        if (!image.mHasAlpha) {
            mHost->SetWantSurface(&image);
            image.mPurged = true;
        }
    }

    if (res.mPalettize) {
        if (mHost->HasSurface(&image))
            image.mWantPalette = true;
        else
            image.Palettize();
    }

    if (res.mTextureA4R4G4B4)
        image.mD3DFlags |= D3DIMAGEFLAG_A4R4G4B4;
    if (res.mTextureA8R8G8B8)
        image.mD3DFlags |= D3DIMAGEFLAG_A8R8G8B8;
    if (res.mMinSubdivide)
        image.mD3DFlags |= D3DIMAGEFLAG_MIN_SUBDIVIDE;

    if (res.mAnimation.mKind != ANIM_NONE)
        image.mAnimation = std::make_unique<CelAnimation>(res.mAnimation);
    image.mRows = res.mRows;
    image.mCols = res.mCols;

    if (image.mPurged)
        image.PurgeBits();
    return true;
}

bool ResourceManager::MergeAlphaImage(ImageRes& res, MemoryImage& image)
{
    std::unique_ptr<ImageLib::Image> alpha(ImageLib::GetImage(res.mAlphaPath, true));
    if (!alpha)
        return RecordError(FormatString("Failed to load image: %s", res.mAlphaPath.c_str()));
    if (alpha->GetWidth() != image.mWidth || alpha->GetHeight() != image.mHeight) {
        return RecordError(FormatString(
            "AlphaImage size mismatch between %s and %s", res.mPath.c_str(), res.mAlphaPath.c_str()));
    }
    uint32_t* bits = image.GetBits();
    if (bits == nullptr)
        return RecordError(FormatString("Failed to load image: %s", res.mPath.c_str()));
    CopyAlphaRows(bits, image.mWidth, alpha->GetBits(), alpha->GetWidth(), alpha->GetHeight());
    image.BitsChanged();
    return true;
}

bool ResourceManager::MergeAlphaGrid(ImageRes& res, MemoryImage& image)
{
    std::unique_ptr<ImageLib::Image> alpha(ImageLib::GetImage(res.mAlphaGridPath, true));
    if (!alpha)
        return RecordError(FormatString("Failed to load image: %s", res.mAlphaGridPath.c_str()));
    // The manifest reader refuses grids below 1 x 1; a record filled in by
    // hand gets the size error rather than a division by zero.
    const int celWidth = res.mCols > 0 ? image.mWidth / res.mCols : 0;
    const int celHeight = res.mRows > 0 ? image.mHeight / res.mRows : 0;
    if (alpha->GetWidth() != celWidth || alpha->GetHeight() != celHeight) {
        return RecordError(FormatString(
            "GridAlphaImage size mismatch between %s and %s", res.mPath.c_str(), res.mAlphaGridPath.c_str()));
    }
    uint32_t* bits = image.GetBits();
    if (bits == nullptr)
        return RecordError(FormatString("Failed to load image: %s", res.mPath.c_str()));
    for (int row = 0; row < res.mRows; ++row) {
        for (int col = 0; col < res.mCols; ++col) {
            uint32_t* cel = bits + static_cast<size_t>(row) * celHeight * image.mWidth
                + static_cast<size_t>(col) * celWidth;
            CopyAlphaRows(cel, image.mWidth, alpha->GetBits(), celWidth, celHeight);
        }
    }
    image.BitsChanged();
    return true;
}

bool ResourceManager::LoadFontItem(FontRes& res)
{
    static const char kRefPrefix[] = "!ref:";
    std::unique_ptr<MemoryImage> fontImage;
    std::unique_ptr<Font> font;
    if (!res.mImagePath.empty()) {
        fontImage.reset(mHost->LoadImageFile(res.mImagePath, true));
        if (!fontImage)
            return RecordError(FormatString("Failed to load image: %s", res.mImagePath.c_str()));
        font = std::make_unique<ImageFont>(fontImage.get(), res.mPath);
    } else if (res.mPath.compare(0, std::strlen(kRefPrefix), kRefPrefix) == 0) {
        std::string refId = res.mPath.substr(std::strlen(kRefPrefix));
        Font* ref = FindFont(refId);
        if (ref == nullptr)
            return RecordError("Ref font not found: " + refId);
        font.reset(ref->Duplicate());
    } else {
        font = std::make_unique<ImageFont>(mHost->GetFontHost(), res.mPath);
    }

    auto* imageFont = dynamic_cast<ImageFont*>(font.get());
    if (font == nullptr || (imageFont != nullptr && !imageFont->IsLoaded())) {
        font.reset(); // before the image it draws from
        return RecordError(FormatString("Failed to load font: %s", res.mPath.c_str()));
    }

    if (imageFont != nullptr) {
        size_t start = 0;
        const std::string& tags = res.mTags;
        while (start < tags.size()) {
            size_t end = tags.find_first_of(", \r\n\t", start);
            if (end == std::string::npos)
                end = tags.size();
            if (end > start)
                imageFont->AddTag(tags.substr(start, end - start));
            start = end + 1;
        }
    }

    // The old font (if any) goes before the image it drew from.
    res.mFont = std::move(font);
    res.mFontImage = std::move(fontImage);
    return true;
}

} // namespace Kolvi
