/*
 * Checks how an image is cut into a grid of texture pieces, and how the limits a device reports
 * become the ones that shape the grid. The limits are never passed to the sizing code, so they
 * must be in place before a grid is made: the first group holds a TextureLimits object for the
 * whole test, the second configures the fake device and then calls Init3D. MakeGrid works out the
 * layout alone, and the tests read the sizes from the set it returns.
 */
#include "D3DTestSupport.h"

#include "framework/display/D3DInterface.h"
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kolvi;
using namespace KolviTest;

namespace {

struct TileSize {
    int mWidth;
    int mHeight;
};

// Tiles lie row by row: in a grid of 4 columns, column 3 of row 9 is entry 9 * 4 + 3 = 39. The
// indices are not checked, so both must lie inside the grid.
TileSize Tile(const TextureSet& set, int column, int row)
{
    const TextureTile& tile = set.mTiles[static_cast<size_t>(row) * set.mColumns + column];
    return { tile.mWidth, tile.mHeight };
}

std::unique_ptr<TextureSet> MakeGrid(int width, int height, unsigned int flags)
{
    MemoryImage image;
    image.Create(width, height);
    image.mD3DFlags = flags;
    auto set = std::make_unique<TextureSet>();
    set->mImageFlags = flags;
    set->CreateTextureDimensions(&image);
    return set;
}

} // namespace

TEST(TexturePieces, TableEntries)
{
    TextureLimits limits(1, 1024, 8);
    int w = 10;
    int h = 10;
    GetBestTextureDimensions(w, h, false, 0); // builds the table
    // Pairs of a length and its piece size. One piece need not cover the length: 800 goes with
    // 256, for three full pieces and a rest of 32, while 960 goes with a single 1024.
    const int cases[][2] = { { 40, 64 }, { 65, 128 }, { 130, 128 }, { 300, 256 }, { 400, 128 }, { 600, 64 },
        { 640, 512 }, { 800, 256 }, { 960, 1024 }, { 0, 1 }, { 1023, 1024 } };
    for (const auto& c : cases)
        EXPECT_EQ(gTexturePieceSizes[c[0]], c[1]) << "length " << c[0];
}

TEST(TexturePieces, EightHundredBySixHundredWithAspectEight)
{
    TextureLimits limits(1, 1024, 8);
    const auto grid = MakeGrid(800, 600, 0);
    const TextureSet& set = *grid;
    EXPECT_EQ(set.mPieceWidth, 256);
    EXPECT_EQ(set.mPieceHeight, 64);
    EXPECT_EQ(set.mColumns, 4);
    EXPECT_EQ(set.mRows, 10);
    ASSERT_EQ(set.mTiles.size(), 40u);
    EXPECT_EQ(Tile(set, 0, 0).mWidth, 256);
    EXPECT_EQ(Tile(set, 0, 0).mHeight, 64);
    // Three pieces of 256 cover 768 of the 800 pixels, and the 32 left get a narrower tile.
    // Likewise nine rows of 64 cover 576, and the last 24 round up to 32.
    EXPECT_EQ(Tile(set, 3, 0).mWidth, 32); // right column
    EXPECT_EQ(Tile(set, 3, 0).mHeight, 64);
    EXPECT_EQ(Tile(set, 1, 9).mWidth, 256); // bottom row
    EXPECT_EQ(Tile(set, 1, 9).mHeight, 32);
    EXPECT_EQ(Tile(set, 3, 9).mWidth, 32); // corner
    EXPECT_EQ(Tile(set, 3, 9).mHeight, 32);
    EXPECT_FLOAT_EQ(set.mMaxTotalU, 3.125f);
    EXPECT_FLOAT_EQ(set.mMaxTotalV, 9.375f);
}

TEST(TexturePieces, AspectOneMakesSquarePiecesEverywhere)
{
    TextureLimits limits(1, 1024, 1);
    const auto grid = MakeGrid(800, 600, 0);
    const TextureSet& set = *grid;
    EXPECT_EQ(set.mColumns, 4);
    EXPECT_EQ(set.mRows, 3);
    // With a ratio of 1 the edge tiles do not shrink: the right column stays 256 wide though only
    // 32 pixels of the image reach it.
    for (const TextureTile& tile : set.mTiles) {
        EXPECT_EQ(tile.mWidth, 256);
        EXPECT_EQ(tile.mHeight, 256);
    }
}

TEST(TexturePieces, SmallImageIsOnePiece)
{
    TextureLimits limits(1, 1024, 8);
    const auto grid = MakeGrid(100, 100, 0);
    const TextureSet& set = *grid;
    ASSERT_EQ(set.mTiles.size(), 1u);
    EXPECT_EQ(Tile(set, 0, 0).mWidth, 128);
    EXPECT_EQ(Tile(set, 0, 0).mHeight, 128);
    EXPECT_FLOAT_EQ(set.mMaxTotalU, 0.78125f);
    EXPECT_FLOAT_EQ(set.mMaxTotalV, 0.78125f);
}

TEST(TexturePieces, SixtyFourFlagGivesSixtyFourEverywhere)
{
    TextureLimits limits(1, 1024, 8);
    const auto grid = MakeGrid(150, 70, TEXFLAG_64X64);
    const TextureSet& set = *grid;
    EXPECT_EQ(set.mColumns, 3);
    EXPECT_EQ(set.mRows, 2);
    for (const TextureTile& tile : set.mTiles) {
        EXPECT_EQ(tile.mWidth, 64);
        EXPECT_EQ(tile.mHeight, 64);
    }
}

TEST(TexturePieces, MinSubdivideCoversTheImageWithOnePowerOfTwo)
{
    TextureLimits limits(1, 1024, 8);
    const auto grid = MakeGrid(600, 300, TEXFLAG_MINSUBDIVIDE);
    const TextureSet& set = *grid;
    // 600 rounds up to 1024 and 300 to 512, where the table's entry for 600 is 64.
    EXPECT_EQ(set.mPieceWidth, 1024);
    EXPECT_EQ(set.mPieceHeight, 512);
    EXPECT_EQ(set.mTiles.size(), 1u);
}

TEST(TexturePieces, WidthThatIsAMultipleKeepsARegularRightColumn)
{
    TextureLimits limits(1, 1024, 8);
    const auto grid = MakeGrid(512, 64, 0);
    const TextureSet& set = *grid;
    EXPECT_EQ(set.mPieceWidth, 512);
    // 512 divides with nothing left over, and the last column must then be a whole piece, not one
    // of width zero.
    EXPECT_EQ(Tile(set, set.mColumns - 1, 0).mWidth, 512);
}

// The limits the device reports, as InitD3D takes them.
class DeviceLimitsTest : public D3DTest { };

TEST_F(DeviceLimitsTest, ReportedMaximumOfZeroMeansSixtyFourAndAspectOne)
{
    mFake.GetConfig().mCaps = { 0, 0, 0, 0, 0, false, true };
    Init3D();
    EXPECT_EQ(gD3DMaxTextureWidth, 64);
    EXPECT_EQ(gD3DMaxTextureHeight, 64);
    EXPECT_EQ(gD3DMinTextureWidth, 64);
    EXPECT_EQ(gD3DMinTextureHeight, 64);
    EXPECT_EQ(gD3DMaxTextureAspectRatio, 1);
    const auto grid = MakeGrid(100, 30, 0);
    const TextureSet& set = *grid;
    EXPECT_EQ(set.mPieceWidth, 64);
    EXPECT_EQ(set.mPieceHeight, 64);
}

TEST_F(DeviceLimitsTest, MinimumOfZeroBecomesOneAndBigMaximaAreCut)
{
    mFake.GetConfig().mCaps = { 0, 0, 4096, 2048, 0, false, true };
    Init3D();
    EXPECT_EQ(gD3DMinTextureWidth, 1);
    EXPECT_EQ(gD3DMinTextureHeight, 1);
    EXPECT_EQ(gD3DMaxTextureWidth, 1024);
    EXPECT_EQ(gD3DMaxTextureHeight, 1024);
    EXPECT_EQ(gD3DMaxTextureAspectRatio, 65536); // no limit: never doubles
    const auto grid = MakeGrid(1000, 8, 0);
    const TextureSet& set = *grid;
    EXPECT_EQ(set.mPieceWidth, 1024);
    // A ratio of 128 to 1 passes here, so the height stays at 8 instead of growing with the width.
    EXPECT_EQ(set.mPieceHeight, 8);
}

TEST_F(DeviceLimitsTest, FormatsAreRecognisedOnlyExactly)
{
    DDPixelFormat extraFlag = TextureFormatA8R8G8B8();
    // One stray flag bit, or one stray alpha mask as below, is enough to keep a format out of the
    // result.
    extraFlag.mFlags |= 0x80;
    DDPixelFormat r5g6b5WithAlpha = TextureFormatR5G6B5();
    r5g6b5WithAlpha.mAlphaMask = 0x1;
    mFake.GetConfig().mFormats
        = { extraFlag, r5g6b5WithAlpha, TextureFormatA4R4G4B4(), DDPixelFormat::Palette8() };
    Init3D();
    // Palette8 is dropped: the device has no alpha palettes.
    EXPECT_EQ(gD3DTextureFormats, TEXFMT_A4R4G4B4);
}
