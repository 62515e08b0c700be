/*
 * Follows an image's pixels into textures and back on a fake device. The usual path is Init3D,
 * MakeImage, then CreateImageTexture, which hangs a TextureSet on the image's mD3DData; the tests
 * then look at the format it chose, the first texel, and the fake's counts of textures made and
 * still alive. Calling CreateImageTexture again shows whether a change leads to a new upload, to
 * new textures or to nothing. Offered formats have to be configured before the display is
 * initialised.
 */
#include "D3DTestSupport.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/geometry/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/gfx/D3DDevice.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// The first texel of a piece's texture.
uint32_t FirstTexel(D3DTexture* texture)
{
    D3DLockedRect locked;
    // The value returned on failure matches no texel these tests expect, so a failed lock shows up
    // as a failed comparison.
    if (texture->Lock(TEXTURE_LOCK_READ_ONLY, locked) != GFX_OK)
        return 0xDEADBEEF;
    // A 16-bit format fills only two of these four bytes; the others must already be zero for the
    // result to equal values such as 0x07E0.
    uint32_t value = 0;
    std::memcpy(&value, locked.mBits, static_cast<size_t>(texture->GetFormat().BytesPerPixel()));
    texture->Unlock();
    return value;
}

} // namespace

class D3DTextureTest : public D3DTest { };

TEST_F(D3DTextureTest, OpaqueImageGoesToR5G6B5WithTheTopBits)
{
    Init3D();
    auto image = MakeImage(40, 20, 0xFF123456);
    ASSERT_TRUE(D3D().CreateImageTexture(image.get()));
    TextureSet* set = image->mD3DData;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mFormat, TEXFMT_R5G6B5);
    ASSERT_EQ(set->mTiles.size(), 1u);
    EXPECT_EQ(set->mTiles[0].mTexture->GetFormat(), TextureFormatR5G6B5());
    // Red 0x12 keeps 2, green 0x34 keeps 13 and blue 0x56 keeps 10, which pack to 0x11AA.
    EXPECT_EQ(FirstTexel(set->mTiles[0].mTexture), (0x12u >> 3) << 11 | (0x34u >> 2) << 5 | (0x56u >> 3));
    // 40 x 20 rounds up to a 64 x 32 texture of two bytes a texel, 4096 bytes in all.
    EXPECT_EQ(set->mTexMemSize, 64 * 32 * 2);
}

TEST_F(D3DTextureTest, OneTransparentPixelGivesA8R8G8B8OrFlaggedA4R4G4B4)
{
    Init3D();
    auto image = MakeImage(16, 16, 0xFF123456);
    // A single clear pixel is enough to rule out R5G6B5. It is not pixel 0, so the first texel
    // below still has the original colour.
    image->GetBits()[5] = 0x00FFFFFF;
    image->BitsChanged();
    ASSERT_TRUE(D3D().CreateImageTexture(image.get()));
    EXPECT_EQ(image->mD3DData->mFormat, TEXFMT_A8R8G8B8);
    EXPECT_EQ(FirstTexel(image->mD3DData->mTiles[0].mTexture), 0xFF123456u);

    auto flagged = MakeImage(16, 16, 0x80123456);
    flagged->mD3DFlags = TEXFLAG_A4R4G4B4;
    ASSERT_TRUE(D3D().CreateImageTexture(flagged.get()));
    EXPECT_EQ(flagged->mD3DData->mFormat, TEXFMT_A4R4G4B4);
    // Each channel keeps its upper four bits: 80, 12, 34 and 56 give 8, 1, 3 and 5.
    EXPECT_EQ(FirstTexel(flagged->mD3DData->mTiles[0].mTexture), 0x8135u);
}

TEST_F(D3DTextureTest, A8R8G8B8FlagKeepsOpaqueImagesWide)
{
    Init3D();
    auto image = MakeImage(8, 8, 0xFF102030);
    image->mD3DFlags = TEXFLAG_A8R8G8B8;
    ASSERT_TRUE(D3D().CreateImageTexture(image.get()));
    EXPECT_EQ(image->mD3DData->mFormat, TEXFMT_A8R8G8B8);
}

TEST_F(D3DTextureTest, FlaggedA4R4G4B4NotOfferedStaysA8R8G8B8)
{
    mFake.GetConfig().mFormats = { TextureFormatA8R8G8B8(), TextureFormatR5G6B5() };
    Init3D();
    auto image = MakeImage(8, 8, 0x80102030);
    image->mD3DFlags = TEXFLAG_A4R4G4B4;
    ASSERT_TRUE(D3D().CreateImageTexture(image.get()));
    EXPECT_EQ(image->mD3DData->mFormat, TEXFMT_A8R8G8B8);
}

TEST_F(D3DTextureTest, WithoutA8R8G8B8TheImageGoesToA4R4G4B4EvenWhenNotOffered)
{
    mFake.GetConfig().mFormats = { TextureFormatR5G6B5() };
    Init3D();
    auto image = MakeImage(8, 8, 0x80102030);
    // The device refuses the format: the set holds no textures and the
    // image draws nothing, but the attempt was A4R4G4B4.
    EXPECT_FALSE(D3D().CreateImageTexture(image.get()));
    EXPECT_EQ(CountCalls("CreateTexture 8x8 16"), 1);
    EXPECT_EQ(image->mD3DData->mFormat, 0);

    // The new list of formats counts only from the next initialisation, so the display is started
    // again with 3D asked for.
    mFake.GetConfig().mFormats = { TextureFormatA4R4G4B4() };
    mDisplay->mIs3D = true;
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    auto second = MakeImage(8, 8, 0x80102030);
    ASSERT_TRUE(D3D().CreateImageTexture(second.get()));
    EXPECT_EQ(second->mD3DData->mFormat, TEXFMT_A4R4G4B4);
}

TEST_F(D3DTextureTest, PixelChangeUploadsAgainWithoutNewTextures)
{
    Init3D();
    auto image = MakeImage(300, 100, 0xFF000000);
    ASSERT_TRUE(D3D().CreateImageTexture(image.get()));
    const int made = mFake.GetTexturesMade();
    EXPECT_GT(made, 1);
    EXPECT_TRUE(D3D().CreateImageTexture(image.get()));
    EXPECT_EQ(CountCalls("CreateTexture"), made); // nothing changed: no upload either

    image->GetBits()[0] = 0xFF00FF00;
    image->BitsChanged();
    ASSERT_TRUE(D3D().CreateImageTexture(image.get()));
    EXPECT_EQ(mFake.GetTexturesMade(), made);
    EXPECT_EQ(FirstTexel(image->mD3DData->mTiles[0].mTexture), 0x07E0u);
    // The set remembers the change count it was filled at; equal counts mean the textures are up
    // to date with the pixels.
    EXPECT_EQ(image->mD3DData->mBitsChangedCount, image->mChangeCount);
}

// Drawing on a display image's surface changes its pixels as much as
// drawing in memory does: its texture is made again from the surface.
TEST_F(D3DTextureTest, DrawingOnTheSurfaceUploadsTheTextureAgain)
{
    Init3D();
    DDImage image(mDisplay.get());
    std::vector<uint32_t> red(16 * 16, 0xFFFF0000);
    image.SetBits(red.data(), 16, 16);
    ASSERT_TRUE(D3D().CreateImageTexture(&image));
    EXPECT_EQ(FirstTexel(image.mD3DData->mTiles[0].mTexture), 0xF800u);
    // A matrix blit lands on the surface whatever 3D does.
    auto green = MakeImage(16, 16, 0xFF00FF00);
    Matrix3 identity;
    image.BlitMatrix(
        green.get(), 8, 8, identity, Rect(0, 0, 16, 16), Color::White, 0, Rect(0, 0, 16, 16), false);
    // Proves that the blit had a surface to land on; otherwise the upload below could have come
    // from pixels in memory.
    ASSERT_NE(image.mSurface, nullptr);
    ASSERT_TRUE(D3D().CreateImageTexture(&image));
    EXPECT_EQ(FirstTexel(image.mD3DData->mTiles[0].mTexture), 0x07E0u);
    // The display's test host does not drop textures of images that go.
    D3D().Remove3DData(&image);
}

TEST_F(D3DTextureTest, SizeOrFlagChangeMakesNewTextures)
{
    Init3D();
    auto image = MakeImage(64, 64, 0xFF000000);
    ASSERT_TRUE(D3D().CreateImageTexture(image.get()));
    EXPECT_EQ(mFake.GetTexturesMade(), 1);

    image->mD3DFlags = TEXFLAG_A8R8G8B8;
    ASSERT_TRUE(D3D().CreateImageTexture(image.get()));
    EXPECT_EQ(mFake.GetTexturesMade(), 2);
    // Two textures made but one alive: the R5G6B5 one was released when its A8R8G8B8 replacement
    // was made.
    EXPECT_EQ(mFake.GetLiveTextures(), 1);

    image->Create(128, 64);
    image->Clear();
    ASSERT_TRUE(D3D().CreateImageTexture(image.get()));
    EXPECT_EQ(mFake.GetTexturesMade(), 3);
    EXPECT_EQ(image->mD3DData->mImageWidth, 128);
}

TEST_F(D3DTextureTest, ReadBackGivesThePixelsOfEachFormat)
{
    Init3D();
    struct Case {
        uint32_t mPixel;
        unsigned int mFlags;
        uint32_t mBack;
    };
    const Case cases[] = {
        { 0x80ABCDEF, 0, 0x80ABCDEF }, // A8R8G8B8 as it is
        { 0xFFFFFFFF, 0, 0xFFF8FCF8 }, // R5G6B5: low bits zero
        { 0x8AABCDEF, TEXFLAG_A4R4G4B4, 0x88A0C0E0 }, // A4R4G4B4: nibbles on top, alpha widened
        { 0x00ABCDEF, TEXFLAG_A4R4G4B4, 0x00A0C0E0 },
    };
    for (const Case& c : cases) {
        auto image = MakeImage(70, 3, c.mPixel);
        image->mD3DFlags = c.mFlags;
        ASSERT_TRUE(D3D().CreateImageTexture(image.get()));
        std::vector<uint32_t> back(70 * 3, 0);
        ASSERT_TRUE(D3D().ReadTextures(image.get(), back.data()));
        EXPECT_EQ(back[0], c.mBack) << std::hex << c.mPixel;
        // Neither 70 nor 3 is a power of two, so the last pixel catches a mix-up between the
        // image's row length and the texture's.
        EXPECT_EQ(back[70 * 3 - 1], c.mBack) << std::hex << c.mPixel;
    }
}

TEST_F(D3DTextureTest, PurgedImageKeepsItsPixelsInTheTextures)
{
    Init3D();
    auto image = MakeImage(20, 10, 0x7F102030);
    image->mPurged = true;
    ASSERT_TRUE(D3D().CreateImageTexture(image.get()));
    EXPECT_FALSE(image->mBits); // the texture holds the only copy
    // Asking for the bits brings them back from the texture. The alpha of 0x7F led to A8R8G8B8, so
    // no colour bits were lost on the way; 199 is the last of 20 * 10 pixels.
    EXPECT_EQ(image->GetBits()[199], 0x7F102030u);
}

TEST_F(D3DTextureTest, RemovingAndCleaningUpDropsTheTextures)
{
    Init3D();
    auto a = MakeImage(8, 8, 0xFF000000);
    auto b = MakeImage(8, 8, 0xFF000000);
    ASSERT_TRUE(D3D().CreateImageTexture(a.get()));
    ASSERT_TRUE(D3D().CreateImageTexture(b.get()));
    // Two opaque images of 8 x 8 texels at two bytes each, 256 bytes together.
    EXPECT_EQ(D3D().GetTextureMemorySize(), 2 * 8 * 8 * 2);
    D3D().Remove3DData(a.get());
    EXPECT_EQ(a->mD3DData, nullptr);
    EXPECT_EQ(mFake.GetLiveTextures(), 1);
    D3D().Cleanup();
    // Cleanup was not handed this image, yet its pointer is cleared: the interface keeps track of
    // the images it made textures for, so none is left pointing at a freed set.
    EXPECT_EQ(b->mD3DData, nullptr);
    EXPECT_EQ(mFake.GetLiveTextures(), 0);
    EXPECT_EQ(mFake.GetLiveDevices(), 0);
    EXPECT_FALSE(D3D().CreateImageTexture(b.get())); // no device
}

TEST_F(D3DTextureTest, FailedTextureLeavesNoFormatAndIsTriedAgain)
{
    Init3D();
    // Only the first creation fails. The second call below succeeds with the image unchanged, so a
    // failure must not mark the set as up to date.
    mFake.Inject(FAKE_D3D_CREATE_TEXTURE, GFX_ERR_OUT_OF_VIDEO_MEMORY, 0, 1);
    auto image = MakeImage(8, 8, 0xFF000000);
    EXPECT_FALSE(D3D().CreateImageTexture(image.get()));
    EXPECT_EQ(image->mD3DData->mFormat, 0);
    EXPECT_TRUE(gD3DErrorText.empty()); // a failed creation is not recorded
    EXPECT_TRUE(D3D().CreateImageTexture(image.get()));
}
