/*
 * Checks how a ResourceManager turns manifest records into loaded images and sounds, and which
 * error text is left after a failure. Tests write small PNG files and a manifest into a test
 * folder, read the manifest, load a group, and then look at the finished images or at the host's
 * log of load calls. The manager keeps its first error until LoadGroup starts afresh, so the order
 * of failing calls inside a test decides which text it sees. Loaded items stay loaded between
 * calls, and later loads skip them.
 */
#include "ResourceTestSupport.h"

#include "framework/fonts/ImageFont.h"

using Kolvi::ImageHandle;
using Kolvi::MemoryImage;
using Kolvi::ResourceManager;
using Kolvi::ResourceManagerException;

namespace {

class LoadingTest : public ResourceFolderTest {
protected:
    RecordingHost mHost;
    // Built with the address of mHost, so it must stay declared after it: members are destroyed in
    // reverse order, and the host then outlives the manager.
    std::unique_ptr<ResourceManager> mManager = std::make_unique<ResourceManager>(&mHost);

    // Puts the elements into a single group and reads it, for tests whose manifest is expected to
    // be valid. Tests that expect reading to fail call WriteManifest and ReadManifestFile
    // themselves.
    void ReadGroup(const std::string& elements, const std::string& group = "Game")
    {
        WriteManifest("<Resources id=\"" + group + "\">\n" + elements + "</Resources>\n");
        // A failed ASSERT returns from this helper only and the calling test runs on, so the
        // manager's error text is printed here, where the cause is still known.
        ASSERT_TRUE(mManager->ReadManifestFile("data/data.xml")) << mManager->ErrorText();
    }

    // Throws if the image is not loaded. The result owns nothing: the local handle is gone on
    // return, and the tests count on the manager's record still holding the image.
    MemoryImage* Image(const std::string& id)
    {
        ImageHandle handle = mManager->RequireImage(id);
        return handle.GetSharedImage();
    }

    // Gives the exception text as a plain value, so that a missing exception shows up as a failed
    // string comparison instead of needing a FAIL in the test.
    std::string RequireImageError(const std::string& id)
    {
        try {
            mManager->RequireImage(id);
        } catch (const ResourceManagerException& e) {
            return e.what();
        }
        return "no exception";
    }
};

TEST_F(LoadingTest, ImagesLoadInIdOrderThenSounds)
{
    WritePng("b.png", 2, 2);
    WritePng("a.png", 2, 2);
    // The sound comes first and b before a, so the expected log can come only from taking images
    // before sounds and sorting the images by id.
    ReadGroup("<Sound path=\"c\"/><Image path=\"b.png\"/><Image path=\"a.png\"/>");
    EXPECT_TRUE(mManager->LoadGroup("Game")) << mManager->ErrorText();
    EXPECT_EQ(mHost.mLog, (std::vector<std::string> { "image a.png", "image b.png", "sound 0 c" }));
}

TEST_F(LoadingTest, ProgramSuppliedImagesAreNeverLoaded)
{
    WritePng("a.png", 2, 2);
    ReadGroup("<Image path=\"!program\" id=\"SCREEN\"/><Image path=\"a.png\"/>");
    EXPECT_TRUE(mManager->LoadGroup("Game"));
    EXPECT_EQ(mHost.mLog, (std::vector<std::string> { "image a.png" }));
    // Loading the group succeeds without the program's image, but asking for it still fails until
    // the program supplies one. The failed getter also records its text as the manager's error.
    EXPECT_EQ(RequireImageError("SCREEN"), "Image resource not found: SCREEN");
    EXPECT_EQ(mManager->ErrorText(), "Image resource not found: SCREEN");
}

TEST_F(LoadingTest, GettersThrowTheirNotFoundTexts)
{
    ReadGroup("<Sound path=\"s\"/>");
    EXPECT_EQ(RequireImageError("NOPE"), "Image resource not found: NOPE");
    // No record belongs to this group, so nothing is loaded. Without the reset, RequireSound would
    // throw the kept image text instead of its own.
    mManager->LoadGroup("Other"); // clears the error
    try {
        mManager->RequireSound("s");
        FAIL();
    } catch (const ResourceManagerException& e) {
        EXPECT_STREQ(e.what(), "Sound resource not found: s"); // declared but not loaded
    }
    mManager->LoadGroup("Other");
    try {
        mManager->RequireFont("F");
        FAIL();
    } catch (const ResourceManagerException& e) {
        EXPECT_STREQ(e.what(), "Font resource not found: F");
    }
    // The Find call reports an absent font with null, where the Require call throws.
    EXPECT_EQ(mManager->FindFont("F"), nullptr);
}

TEST_F(LoadingTest, TheExceptionCarriesTheFirstError)
{
    ReadGroup("<Image path=\"missing.png\"/>");
    EXPECT_FALSE(mManager->LoadGroup("Game"));
    EXPECT_EQ(mManager->ErrorText(), "Failed to load image: missing.png");
    // The getter fails for its own reason here, yet throws the text kept from LoadGroup, which
    // names the real cause.
    EXPECT_EQ(RequireImageError("missing"), "Failed to load image: missing.png");
}

TEST_F(LoadingTest, LoadedImageTakesTheRecordsSettings)
{
    WritePng("sheet.png", 6, 4);
    WritePng("raw.png", 2, 2);
    ReadGroup("<Image path=\"sheet.png\" rows=\"2\" cols=\"3\" anim=\"loop\" framedelay=\"5\""
              " a4r4g4b4 minsubdivide />"
              "<Image path=\"raw.png\" nopal a8r8g8b8 rows=\"2\"/>");
    ASSERT_TRUE(mManager->LoadGroup("Game")) << mManager->ErrorText();

    MemoryImage* sheet = Image("sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->mRows, 2);
    EXPECT_EQ(sheet->mCols, 3);
    ASSERT_NE(sheet->mAnimation, nullptr);
    EXPECT_EQ(sheet->mAnimation->mKind, Kolvi::ANIM_LOOP);
    // Two rows and three columns give max(2, 3) = 3 frames, not 6.
    EXPECT_EQ(sheet->mAnimation->mFrameCount, 3);
    EXPECT_EQ(sheet->mAnimation->mDelay, 5);
    // The 4 comes from a4r4g4b4 and the 1 from minsubdivide; a8r8g8b8 on the other image gives 8.
    EXPECT_EQ(sheet->mD3DFlags, 4u | 1u);
    EXPECT_NE(sheet->mPalette, nullptr); // palettized by default
    EXPECT_FALSE(sheet->mPurged);

    MemoryImage* raw = Image("raw");
    EXPECT_EQ(raw->mD3DFlags, 8u);
    EXPECT_EQ(raw->mPalette, nullptr);
    EXPECT_EQ(raw->mAnimation, nullptr);
    EXPECT_EQ(raw->mRows, 2); // a cel grid needs no animation
    EXPECT_NE(raw->mBits, nullptr);
    EXPECT_TRUE(mHost.mWantSurface.empty());
}

TEST_F(LoadingTest, ASecondRecordOfTheSameFileTakesTheImageAsTheFirstMadeIt)
{
    // Once shared, an image is only read: a later record's settings would
    // change it under the records and threads that already hold it.
    WritePng("sheet.png", 4, 2);
    // The paths differ only in case, so both records reach one image only if file names are
    // matched without regard to case. Loading runs in id order, which makes FIRST the record whose
    // settings count.
    ReadGroup("<Image id=\"FIRST\" path=\"sheet.png\" cols=\"2\" a4r4g4b4 />"
              "<Image id=\"SECOND\" path=\"SHEET.PNG\" rows=\"2\" nobits nopal a8r8g8b8 />");
    ASSERT_TRUE(mManager->LoadGroup("Game")) << mManager->ErrorText();
    MemoryImage* image = Image("FIRST");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Image("SECOND"), image);
    EXPECT_EQ(image->mCols, 2);
    // Still the default; the second record's rows="2" was not applied, nor were its nobits, nopal
    // and a8r8g8b8 below.
    EXPECT_EQ(image->mRows, 1);
    EXPECT_EQ(image->mD3DFlags, 4u);
    EXPECT_NE(image->mPalette, nullptr);
    EXPECT_FALSE(image->mPurged);
}

TEST_F(LoadingTest, NoBitsPurgesTheImage)
{
    WritePng("a.png", 2, 2);
    ReadGroup("<Image path=\"a.png\" nobits nopal />");
    ASSERT_TRUE(mManager->LoadGroup("Game"));
    MemoryImage* image = Image("a");
    EXPECT_TRUE(image->mPurged);
    EXPECT_EQ(image->mBits, nullptr);
    // Purging drops the pixel bits but keeps the native alpha data, so that data has to be made
    // before the bits go.
    EXPECT_NE(image->mNativeAlphaData, nullptr);
}

TEST_F(LoadingTest, KeepSurfaceOnlyForImagesWithoutTranslucency)
{
    WritePng("solid.png", 2, 2);
    // The left column is half transparent, and that alone sets this image apart from the solid
    // one.
    WritePng("soft.png", 2, 2, [](int x, int) { return x == 0 ? 0x80FFFFFFu : 0xFFFFFFFFu; });
    ReadGroup("<Image path=\"solid.png\" ddsurface nopal /><Image path=\"soft.png\" ddsurface nopal />");
    ASSERT_TRUE(mManager->LoadGroup("Game"));
    MemoryImage* solid = Image("solid");
    MemoryImage* soft = Image("soft");
    EXPECT_EQ(mHost.mWantSurface, (std::vector<MemoryImage*> { solid }));
    // The record has no nobits; keeping the surface is what purges the bits. The translucent image
    // gets no surface and so must keep them.
    EXPECT_TRUE(solid->mPurged);
    EXPECT_FALSE(soft->mPurged);
    EXPECT_TRUE(soft->mHasAlpha);
}

TEST_F(LoadingTest, AnImageOnASurfaceIsOnlyMarkedForPalettizing)
{
    // Must be set before loading, because the choice between making a palette at once and only
    // marking the image is taken during the load.
    mHost.mHasSurface = true;
    WritePng("a.png", 2, 2);
    ReadGroup("<Image path=\"a.png\"/>");
    ASSERT_TRUE(mManager->LoadGroup("Game"));
    MemoryImage* image = Image("a");
    EXPECT_TRUE(image->mWantPalette);
    EXPECT_EQ(image->mPalette, nullptr);
}

TEST_F(LoadingTest, AlphaImageSuppliesTheAlphaChannel)
{
    WritePng("a.png", 3, 2, [](int, int) { return 0xFF112233u; });
    // The low byte, blue, holds a different value for each pixel, at most 2 * 40 + 100 = 180,
    // while green stays 255. Reading the wrong channel or swapping x and y would show: pixel (1,
    // 1) has 140, so the result there is 0x8C112233.
    WritePng("mask.png", 3, 2, [](int x, int y) { return 0xFF00FF00u | uint32_t(x * 40 + y * 100); });
    ReadGroup("<Image path=\"a.png\" alphaimage=\"mask.png\" nopal />");
    ASSERT_TRUE(mManager->LoadGroup("Game")) << mManager->ErrorText();
    MemoryImage* image = Image("a");
    const uint32_t* bits = image->GetBits();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bits[y * 3 + x], (uint32_t(x * 40 + y * 100) << 24) | 0x112233u) << x << "," << y;
}

TEST_F(LoadingTest, AlphaImageOfTheWrongSize)
{
    WritePng("img/a.png", 3, 2);
    WritePng("img/mask.png", 2, 2);
    ReadGroup("<SetDefaults path=\"img\"/><Image path=\"a.png\" alphaimage=\"mask.png\"/>");
    EXPECT_FALSE(mManager->LoadGroup("Game"));
    EXPECT_EQ(mManager->ErrorText(), "AlphaImage size mismatch between img/a.png and img/mask.png");
    // The main image itself was readable, but a failed alpha step leaves the record without an
    // image.
    EXPECT_EQ(mManager->FindImageRes("a")->mHandle.GetImage(), nullptr);
}

TEST_F(LoadingTest, MissingAlphaImage)
{
    WritePng("b.png", 3, 2);
    ReadGroup("<Image path=\"b.png\" alphaimage=\"none.png\"/>");
    EXPECT_FALSE(mManager->LoadGroup("Game"));
    EXPECT_EQ(mManager->ErrorText(), "Failed to load image: none.png");
}

TEST_F(LoadingTest, AlphaGridFillsEveryCel)
{
    WritePng("a.png", 5, 4, [](int, int) { return 0xFF445566u; });
    // 5 / 2 = 2 wide, 4 / 2 = 2 high; the fifth column is no cel and keeps its alpha.
    WritePng("grid.png", 2, 2, [](int x, int y) { return 0xFF000000u | uint32_t(10 + x + 2 * y); });
    ReadGroup("<Image path=\"a.png\" alphagrid=\"grid.png\" rows=\"2\" cols=\"2\" nopal />");
    ASSERT_TRUE(mManager->LoadGroup("Game")) << mManager->ErrorText();
    const uint32_t* bits = Image("a")->GetBits();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The grid repeats in each cel, so its pixel is found by the remainder. For x = 3, y =
            // 1 the alpha is 10 + 1 + 2 = 13, giving 0x0D445566.
            uint32_t alpha = x == 4 ? 0xFF : uint32_t(10 + x % 2 + 2 * (y % 2));
            EXPECT_EQ(bits[y * 5 + x], (alpha << 24) | 0x445566u) << x << "," << y;
        }
    }
}

TEST_F(LoadingTest, AlphaGridOfTheWrongSize)
{
    WritePng("a.png", 4, 4);
    // The cels are 4 / 2 = 2 wide and 2 high, so the grid would have to be 2 by 2; here the width
    // is wrong.
    WritePng("grid.png", 4, 2);
    ReadGroup("<Image path=\"a.png\" alphagrid=\"grid.png\" rows=\"2\" cols=\"2\"/>");
    EXPECT_FALSE(mManager->LoadGroup("Game"));
    EXPECT_EQ(mManager->ErrorText(), "GridAlphaImage size mismatch between a.png and grid.png");
}

TEST_F(LoadingTest, ARejectedGridNeverDividesByZero)
{
    WritePng("a.png", 4, 4);
    // As large as the image, so it would fit a single cel; cols="0" is the one thing wrong.
    WritePng("grid.png", 4, 4);
    WriteManifest("<Resources id=\"Game\"><Image path=\"a.png\" alphagrid=\"grid.png\" cols=\"0\"/>"
                  "</Resources>");
    EXPECT_FALSE(mManager->ReadManifestFile("data/data.xml"));
    EXPECT_EQ(mManager->ErrorText(), "Invalid rows/cols. on Line 2 in File 'data/data.xml'");
    // The record stays; loading it anyway reports the size, not a crash.
    EXPECT_FALSE(mManager->LoadGroup("Game"));
    EXPECT_EQ(mManager->ErrorText(), "GridAlphaImage size mismatch between a.png and grid.png");
}

TEST_F(LoadingTest, AlphaColorColoursAnImageMadeOnlyOfItsAlphaFile)
{
    // Only "_a.png" exists: the image library builds the image from it in gAlphaImageColor.
    WritePng("_a.png", 2, 1, [](int x, int) { return x == 0 ? 0xFF000000u : 0xFFFFFFFFu; });
    ReadGroup("<Image path=\"a.png\" alphacolor=\"00FF00\" nopal />");
    ASSERT_TRUE(mManager->LoadGroup("Game")) << mManager->ErrorText();
    const uint32_t* bits = Image("a")->GetBits();
    // A black mask pixel becomes alpha 0 but still carries the colour; a white one becomes alpha
    // 255.
    EXPECT_EQ(bits[0], 0x0000FF00u);
    EXPECT_EQ(bits[1], 0xFF00FF00u);
    // The colour is shared by the image library, so it has to be white again after the load, or it
    // would tint the next image built from an alpha file alone.
    EXPECT_EQ(Kolvi::ImageLib::gAlphaImageColor.load(), 0xFFFFFFu);
}

TEST_F(LoadingTest, ItemByItemWalksOneGroup)
{
    WritePng("a.png", 2, 2);
    WritePng("b.png", 2, 2);
    WriteManifest("<Resources id=\"Loading\"><Image path=\"a.png\"/><Sound path=\"s1\"/></Resources>"
                  "<Resources id=\"Game\"><Image path=\"b.png\"/><Sound path=\"s2\"/><Sound path=\"s3\"/>"
                  "<Image path=\"!program\" id=\"P\"/></Resources>");
    ASSERT_TRUE(mManager->ReadManifestFile("data/data.xml"));
    mManager->BeginGroupLoad("Game");
    int loaded = 0;
    // False means either the end of the group or an error, hence the HasFailed check below. The
    // program's image is not counted, which leaves b, s2 and s3.
    while (mManager->LoadNextItem())
        ++loaded;
    EXPECT_EQ(loaded, 3);
    EXPECT_FALSE(mManager->HasFailed());
    EXPECT_EQ(mHost.mLog, (std::vector<std::string> { "image b.png", "sound 0 s2", "sound 1 s3" }));
    EXPECT_EQ(mManager->RequireSound("s3"), 1);

    // The empty group means every group; loaded records are skipped.
    mHost.mLog.clear();
    EXPECT_TRUE(mManager->LoadGroup(""));
    EXPECT_EQ(mHost.mLog, (std::vector<std::string> { "image a.png", "sound 2 s1" }));
}

TEST_F(LoadingTest, AnErrorStopsItemByItemLoadingUntilLoadGroup)
{
    // The file does not exist yet, so this sets the error that the later calls run into.
    EXPECT_FALSE(mManager->ReadManifestFile("data/data.xml"));
    WritePng("a.png", 2, 2);
    WriteManifest("<Resources id=\"Game\"><Image path=\"a.png\"/></Resources>");
    // The records are added, but the earlier error is still the answer.
    EXPECT_FALSE(mManager->ReadManifestFile("data/data.xml"));
    EXPECT_EQ(mManager->ErrorText(), "Resource file not found: data/data.xml");
    ASSERT_NE(mManager->FindImageRes("a"), nullptr);
    mManager->BeginGroupLoad("Game");
    EXPECT_FALSE(mManager->LoadNextItem());
    EXPECT_FALSE(mManager->LoadNextImageItem());
    EXPECT_TRUE(mHost.mLog.empty());
    EXPECT_TRUE(mManager->LoadGroup("Game"));
    EXPECT_EQ(mManager->ErrorText(), "");
    EXPECT_NE(Image("a"), nullptr);
}

TEST_F(LoadingTest, LoadGroupAfterAFailureTriesAgain)
{
    // Makes the host refuse s2. Clearing the set later lets the same record succeed without
    // reading the manifest again.
    mHost.mSounds.mMissing.insert("s2");
    ReadGroup("<Sound path=\"s1\"/><Sound path=\"s2\"/>");
    EXPECT_FALSE(mManager->LoadGroup("Game"));
    EXPECT_EQ(mManager->ErrorText(), "Failed to load sound: s2");
    mHost.mSounds.mMissing.clear();
    EXPECT_TRUE(mManager->LoadGroup("Game"));
    EXPECT_EQ(mManager->ErrorText(), "");
    // s1 stayed loaded; s2 took the next id (the failed attempt used none).
    EXPECT_EQ(mManager->RequireSound("s1"), 0);
    EXPECT_EQ(mManager->RequireSound("s2"), 1);
}

} // namespace
