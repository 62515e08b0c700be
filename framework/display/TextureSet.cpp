/*
 * Cuts an image into a grid of textures the device can hold, fills them with converted pixels,
 * finds the texture behind a given pixel and turns textures back into pixels. CheckCreateTextures
 * compares the set with the image and calls CreateTextures when they differ, which either refills
 * the present grid or lays out a new one through CreateTextureDimensions. GetTexture and
 * ReadTextures rely on that grid. An mFormat of 0 marks a set that is not usable and must be built
 * again. Sizes and formats depend on the gD3D globals, which describe the device's limits.
 */
#include "framework/display/D3DInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/gfx/D3DDevice.h"

#include <algorithm>
#include <cstring>

// An image cut into texture pieces: the piece sizes, the grid, the format
// choice, the upload of each piece and the read-back.

namespace Kolvi {

// Piece side for an image side of 0 to 1023 pixels, filled at the first call of
// GetBestTextureDimensions that needs it.
int gTexturePieceSizes[1024];

namespace {

bool gTexturePieceSizesBuilt = false;

// Zero, one and negative values give 1; 100 gives 128.
int CeilPowerOfTwo(int n)
{
    int c = 1;
    while (c < n)
        c *= 2;
    return c;
}

bool IsPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// Weighs wasted texture memory against the number of pieces. If rounding up wastes at most 64
// pixels, one piece is used: 200 gives 256. Otherwise the side is halved until the remainder is
// under 64 or a power of two: 300 gives 256 with 44 left, 640 gives 512 with 128 left, 900 gives
// 128 with 4 left.
void BuildTexturePieceSizes()
{
    for (int i = 0; i < 1024; ++i) {
        const int c = CeilPowerOfTwo(i);
        if (c - i <= 64) {
            gTexturePieceSizes[i] = c;
            continue;
        }
        int d = c / 2;
        // Ends at 64 at the latest, because a remainder of a division by 64 is at most 63; d
        // therefore cannot reach zero.
        while (i % d > 63 && !IsPowerOfTwo(i % d))
            d /= 2;
        gTexturePieceSizes[i] = d;
    }
    gTexturePieceSizesBuilt = true;
}

// Rounds a leftover strip up to one texture instead of splitting it further.
int EdgeSide(int side, int maximum)
{
    return side >= maximum ? maximum : CeilPowerOfTwo(side);
}

// Sides of 1024 and more lie outside the table and take the maximum; negative sides use entry 0,
// which holds 1.
int TableSide(int side, int maximum)
{
    return side >= maximum || side >= 1024 ? maximum : gTexturePieceSizes[std::max(side, 0)];
}

// Texture memory never holds more than a few pieces of 1024; a negative or
// huge size from a broken caller yields no copy.
void CopyRows(uint8_t* dest, int pitch, const MemoryImage* image, const uint32_t* bits, int x, int y,
    int width, int height, int format)
{
    const int imageWidth = image->mWidth;
    // A palette image needs both arrays. Its colours come from the palette, so bits may be null
    // for it.
    const bool palette = image->mPalette && image->mPaletteIndices;
    for (int r = 0; r < height; ++r) {
        // Computed in size_t so that a row number times a width does not overflow int.
        const size_t sourceRow
            = static_cast<size_t>(y + r) * static_cast<size_t>(imageWidth) + static_cast<size_t>(x);
        uint8_t* out = dest + static_cast<size_t>(r) * static_cast<size_t>(pitch);
        for (int c = 0; c < width; ++c) {
            if (format == TEXFMT_PALETTE8) {
                // The index itself is stored, with no colour lookup.
                out[c] = image->mPaletteIndices[sourceRow + c];
                continue;
            }
            const uint32_t p
                = palette ? image->mPalette[image->mPaletteIndices[sourceRow + c]] : bits[sourceRow + c];
            if (format == TEXFMT_A8R8G8B8) {
                std::memcpy(out + c * 4, &p, 4);
            } else if (format == TEXFMT_A4R4G4B4) {
                // Keeps the top four bits of each channel: 0xFF804020 becomes 0xF842.
                const uint16_t v = static_cast<uint16_t>(((p >> 28) & 0xF) << 12 | ((p >> 20) & 0xF) << 8
                    | ((p >> 12) & 0xF) << 4 | ((p >> 4) & 0xF));
                std::memcpy(out + c * 2, &v, 2);
            } else if (format == TEXFMT_R5G6B5) {
                // Keeps the top five, six and five bits of red, green and blue and drops alpha:
                // 0xFF804020 becomes 0x8204.
                const uint16_t v = static_cast<uint16_t>(
                    ((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F));
                std::memcpy(out + c * 2, &v, 2);
            }
        }
    }
}

// Uploads the part of the image at (x, y) into the texture; the part is cut
// to the image and to the texture.
void CopyImageToTexture(DisplayHost* app, D3DTexture* texture, MemoryImage* image, const uint32_t* bits,
    int x, int y, int width, int height, int format)
{
    // When the lock fails the texture is left as it was. Once it succeeds, the paths below all
    // lead to the Unlock at the end.
    D3DLockedRect locked;
    if (D3DInterface::CheckDXError(
            app, texture->Lock(TEXTURE_LOCK_WAIT | TEXTURE_LOCK_WRITE_ONLY, locked), "Lock Texture"))
        return;
    // What is left of the image from (x, y) on, which is less than a full piece in the last column
    // or row.
    int copyWidth = std::min(width, image->mWidth - x);
    int copyHeight = std::min(height, image->mHeight - y);
    // The whole texture is zeroed first, so the texels beyond the image's edge do not hold
    // leftovers.
    if (copyWidth < width || copyHeight < height)
        std::memset(
            locked.mBits, 0, static_cast<size_t>(texture->GetHeight()) * static_cast<size_t>(locked.mPitch));
    // The caller passes the ordinary piece size even for edge pieces, whose textures can be
    // smaller, so the copy is limited to the real texture as well.
    copyWidth = std::min(copyWidth, texture->GetWidth());
    copyHeight = std::min(copyHeight, texture->GetHeight());
    const bool haveSource = bits != nullptr || (image->mPalette && image->mPaletteIndices);
    if (copyWidth > 0 && copyHeight > 0 && haveSource)
        CopyRows(static_cast<uint8_t*>(locked.mBits), locked.mPitch, image, bits, x, y, copyWidth, copyHeight,
            format);
    D3DInterface::CheckDXError(app, texture->Unlock(), "Texture Unlock");
}

} // namespace

// Takes the wanted size in width and height and replaces it with the texture size to use. The
// table, edge rounding, minimum size and aspect ratio are applied in that order; the 64 x 64 flag
// skips them all.
void GetBestTextureDimensions(int& width, int& height, bool isEdge, unsigned int flags)
{
    if (flags & TEXFLAG_64X64) {
        width = height = 64;
        return;
    }
    if (!gTexturePieceSizesBuilt)
        BuildTexturePieceSizes();
    if (isEdge || (flags & TEXFLAG_MINSUBDIVIDE)) {
        width = EdgeSide(width, gD3DMaxTextureWidth);
        height = EdgeSide(height, gD3DMaxTextureHeight);
    } else {
        width = TableSide(width, gD3DMaxTextureWidth);
        height = TableSide(height, gD3DMaxTextureHeight);
    }
    // At least 1, because CreateTextureDimensions divides by the result.
    width = std::max({ width, gD3DMinTextureWidth, 1 });
    height = std::max({ height, gD3DMinTextureHeight, 1 });
    // A limit below 1 means no limit. The wide type keeps the products below from overflowing.
    const long long aspect = gD3DMaxTextureAspectRatio;
    if (aspect < 1)
        return;
    // The shorter side is doubled until the ratio fits: with a limit of 8, 256 x 16 becomes 256 x
    // 32.
    if (height < width) {
        while (aspect * height < width)
            height *= 2;
    } else if (width < height) {
        while (aspect * width < height)
            width *= 2;
    }
}

TextureSet::~TextureSet()
{
    ReleaseTextures();
}

// Emptying the tile list also makes the next CreateTextures build a new grid.
void TextureSet::ReleaseTextures()
{
    for (TextureTile& tile : mTiles)
        ReleaseDDObject(tile.mTexture);
    mTiles.clear();
    mTexMemSize = 0;
}

// Lays out the grid without creating textures. An image of 300 x 200, given limits that do not
// interfere, gets pieces of 256 x 256: two columns and one row, with the last column's 44 pixels
// held in a texture 64 wide.
void TextureSet::CreateTextureDimensions(MemoryImage* image)
{
    const int w = image->mWidth;
    const int h = image->mHeight;
    mPieceWidth = w;
    mPieceHeight = h;
    GetBestTextureDimensions(mPieceWidth, mPieceHeight, false, mImageFlags);

    int rightWidth = mPieceWidth;
    int rightHeight = mPieceHeight;
    // When the image divides evenly there is no leftover, and the last column keeps the ordinary
    // size.
    if (w % mPieceWidth > 0) {
        rightWidth = w % mPieceWidth;
        GetBestTextureDimensions(rightWidth, rightHeight, true, mImageFlags);
    }
    int bottomWidth = mPieceWidth;
    int bottomHeight = mPieceHeight;
    if (h % mPieceHeight > 0) {
        bottomHeight = h % mPieceHeight;
        GetBestTextureDimensions(bottomWidth, bottomHeight, true, mImageFlags);
    }
    int cornerWidth = rightWidth;
    int cornerHeight = bottomHeight;
    GetBestTextureDimensions(cornerWidth, cornerHeight, true, mImageFlags);

    // Rounds up, so a partial piece counts as a column: (300 + 255) / 256 = 2.
    mColumns = (w + mPieceWidth - 1) / mPieceWidth;
    mRows = (h + mPieceHeight - 1) / mPieceHeight;
    mTiles.assign(
        static_cast<size_t>(mColumns) * static_cast<size_t>(mRows), { nullptr, mPieceWidth, mPieceHeight });
    // The right column, the bottom row and the corner are set in this order because they share the
    // last tile, and the corner's size has to win.
    for (int row = 0; row < mRows; ++row) {
        TextureTile& tile = mTiles[static_cast<size_t>(row) * mColumns + (mColumns - 1)];
        tile.mWidth = rightWidth;
        tile.mHeight = rightHeight;
    }
    for (int column = 0; column < mColumns; ++column) {
        TextureTile& tile = mTiles[static_cast<size_t>(mRows - 1) * mColumns + column];
        tile.mWidth = bottomWidth;
        tile.mHeight = bottomHeight;
    }
    if (!mTiles.empty()) {
        mTiles.back().mWidth = cornerWidth;
        mTiles.back().mHeight = cornerHeight;
    }
    // Image size measured in pieces, not in texels: 300 pixels over pieces of 256 give 1.171875.
    mMaxTotalU = static_cast<float>(w) / static_cast<float>(mPieceWidth);
    mMaxTotalV = static_cast<float>(h) / static_cast<float>(mPieceHeight);
}

void TextureSet::CreateTextures(MemoryImage* image, D3DDevice* device)
{
    image->DeleteDerivedData();
    // Comes before the format choice, which reads mHasTrans and mHasAlpha.
    image->AnalyzeAlpha();

    // 32-bit is the starting choice. Images without transparency or alpha drop to 16-bit R5G6B5 if
    // the device offers it and the image does not ask for 32-bit.
    int format = TEXFMT_A8R8G8B8;
    if (!image->mHasTrans && !image->mHasAlpha && (gD3DTextureFormats & TEXFMT_R5G6B5)
        && !(image->mD3DFlags & TEXFLAG_A8R8G8B8))
        format = TEXFMT_R5G6B5;
    if (image->mPalette && image->mPaletteIndices && (gD3DTextureFormats & TEXFMT_PALETTE8)) {
        // The devices have no palette textures: the palette cannot be made,
        // and Palette8 is not tried again.
        gD3DTextureFormats &= ~TEXFMT_PALETTE8;
    }
    // Also the fallback when the device does not list A8R8G8B8, whether or not it lists A4R4G4B4.
    if (format == TEXFMT_A8R8G8B8
        && (((image->mD3DFlags & TEXFLAG_A4R4G4B4) && (gD3DTextureFormats & TEXFMT_A4R4G4B4))
            || !(gD3DTextureFormats & TEXFMT_A8R8G8B8)))
        format = TEXFMT_A4R4G4B4;

    // If none of these differ, as when just the pixels changed, the textures are kept and merely
    // filled again.
    const bool create = mTiles.empty() || mImageWidth != image->mWidth || mImageHeight != image->mHeight
        || mFormat != format || mImageFlags != image->mD3DFlags;
    if (create) {
        ReleaseTextures();
        mFormat = format;
        // Set before CreateTextureDimensions, which reads mImageFlags to pick the piece sizes.
        mImageFlags = image->mD3DFlags;
        CreateTextureDimensions(image);
    }

    const int bytes = TextureFormatBytes(format);
    const bool palette = image->mPalette && image->mPaletteIndices;
    const uint32_t* bits = palette ? nullptr : image->GetBits();
    for (int row = 0; row < mRows; ++row) {
        for (int column = 0; column < mColumns; ++column) {
            TextureTile& tile = mTiles[static_cast<size_t>(row) * mColumns + column];
            if (create || tile.mTexture == nullptr) {
                tile.mTexture = D3DInterface::CreateTexture(mApp, device, tile.mWidth, tile.mHeight, format);
                if (tile.mTexture == nullptr) {
                    // Marks the half-built set as unusable: CheckCreateTextures will try again,
                    // and ReadTextures refuses it.
                    mFormat = 0;
                    return;
                }
                mTexMemSize += tile.mWidth * tile.mHeight * bytes;
            }
            // The offset uses the ordinary piece size for edge pieces too, as it is the pieces
            // before them that fill the distance.
            CopyImageToTexture(mApp, tile.mTexture, image, bits, column * mPieceWidth, row * mPieceHeight,
                mPieceWidth, mPieceHeight, format);
        }
    }
    // Recorded after the last piece, so a set that failed on the way does not pass as up to date.
    mImageWidth = image->mWidth;
    mImageHeight = image->mHeight;
    mBitsChangedCount = image->mChangeCount;
    mFormat = format;
}

void TextureSet::CheckCreateTextures(MemoryImage* image, D3DDevice* device)
{
    if (mFormat == 0 || mImageWidth != image->mWidth || mImageHeight != image->mHeight
        || mBitsChangedCount != image->mChangeCount || mImageFlags != image->mD3DFlags)
        CreateTextures(image, device);
}

// Finds the piece holding pixel (x, y) and cuts width and height to what that piece covers; a
// caller with a larger area goes on from there. With pieces of 256, x = 250 and width = 50 return
// width 6, and the next call at x = 256 with width 44 lands in the second column.
D3DTexture* TextureSet::GetTexture(
    int x, int y, int& width, int& height, float& u1, float& v1, float& u2, float& v2)
{
    if (x < 0 || y < 0 || mPieceWidth <= 0 || mPieceHeight <= 0)
        return nullptr;
    const int column = x / mPieceWidth;
    const int row = y / mPieceHeight;
    // Outside the grid the result is null, and the size and coordinates are left untouched.
    if (column >= mColumns || row >= mRows)
        return nullptr;
    const TextureTile& tile = mTiles[static_cast<size_t>(row) * mColumns + column];
    const int px = x % mPieceWidth;
    const int py = y % mPieceHeight;
    // The limit is the texture, not the image, so a request that runs past the image's edge can
    // take in padding.
    const int right = std::min(px + width, tile.mWidth);
    const int bottom = std::min(py + height, tile.mHeight);
    width = right - px;
    height = bottom - py;
    // Coordinates are relative to this tile's own size: 44 pixels in an edge texture 64 wide end
    // at 0.6875.
    const float tw = static_cast<float>(tile.mWidth);
    const float th = static_cast<float>(tile.mHeight);
    u1 = static_cast<float>(px) / tw;
    v1 = static_cast<float>(py) / th;
    u2 = static_cast<float>(right) / tw;
    v2 = static_cast<float>(bottom) / th;
    return tile.mTexture;
}

// bits must have room for the image's width times height. A failure part of the way through
// returns false with the earlier pieces already written.
bool D3DInterface::ReadTextures(MemoryImage* image, uint32_t* bits)
{
    TextureSet* set = image != nullptr ? image->mD3DData : nullptr;
    if (set == nullptr || bits == nullptr || set->mFormat == 0 || set->mImageWidth != image->mWidth
        || set->mImageHeight != image->mHeight)
        return false;
    const int imageWidth = image->mWidth;
    for (int row = 0; row < set->mRows; ++row) {
        for (int column = 0; column < set->mColumns; ++column) {
            TextureTile& tile = set->mTiles[static_cast<size_t>(row) * set->mColumns + column];
            if (tile.mTexture == nullptr)
                return false;
            D3DLockedRect locked;
            if (CheckDXError(
                    tile.mTexture->Lock(TEXTURE_LOCK_WAIT | TEXTURE_LOCK_READ_ONLY, locked), "Lock Texture"))
                return false;
            const int px = column * set->mPieceWidth;
            const int py = row * set->mPieceHeight;
            // Cut to the image, so edge padding is not written past the end of a row or of the
            // buffer.
            const int width = std::min({ tile.mWidth, tile.mTexture->GetWidth(), image->mWidth - px });
            const int height = std::min({ tile.mHeight, tile.mTexture->GetHeight(), image->mHeight - py });
            for (int r = 0; r < height; ++r) {
                const uint8_t* in
                    = static_cast<const uint8_t*>(locked.mBits) + static_cast<size_t>(r) * locked.mPitch;
                uint32_t* out = bits + static_cast<size_t>(py + r) * imageWidth + px;
                for (int c = 0; c < width; ++c) {
                    if (set->mFormat == TEXFMT_A8R8G8B8) {
                        std::memcpy(&out[c], in + c * 4, 4);
                    } else if (set->mFormat == TEXFMT_A4R4G4B4) {
                        // Colour channels get their four bits back in the upper half of the byte,
                        // so a full 0xFF reads back as 0xF0.
                        uint16_t v;
                        std::memcpy(&v, in + c * 2, 2);
                        // Alpha is widened to the full byte so that opaque
                        // and transparent pixels read back as they were.
                        out[c] = static_cast<uint32_t>((v >> 12) & 0xF) * 17 << 24
                            | static_cast<uint32_t>((v >> 8) & 0xF) << 20
                            | static_cast<uint32_t>((v >> 4) & 0xF) << 12
                            | static_cast<uint32_t>(v & 0xF) << 4;
                    } else if (set->mFormat == TEXFMT_R5G6B5) {
                        // The format stores no alpha, so pixels come back opaque. The lost low
                        // bits stay zero: white reads back as 0xFFF8FCF8.
                        uint16_t v;
                        std::memcpy(&v, in + c * 2, 2);
                        out[c] = 0xFF000000u | static_cast<uint32_t>((v >> 11) & 0x1F) << 19
                            | static_cast<uint32_t>((v >> 5) & 0x3F) << 10
                            | static_cast<uint32_t>(v & 0x1F) << 3;
                    }
                }
            }
            CheckDXError(tile.mTexture->Unlock(), "Texture Unlock");
        }
    }
    return true;
}

} // namespace Kolvi
