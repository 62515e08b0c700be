/*
 * Checks the developer dump, which writes an HTML list of the live images together with a PNG and
 * a thumbnail for those that have pixels. The fixture swaps the application's image set for one
 * the test controls, fixes the clock and works in a scratch folder, so that the page can be
 * compared text for text. A test adds images, runs the dump and reads the results back from the
 * relative _dump folder. The thumbnail sampler is also tested alone, without an application.
 */
#include "AppTestSupport.h"

#include "framework/app/DeveloperImages.h"
#include "framework/display/D3DInterface.h"
#include "framework/imagefiles/ImageLib.h"
#include "framework/util/StringUtil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// The application with a chosen set of live images, dumping into a scratch
// working folder.
struct DumpFixture : AppFixture {
    // Has to be declared before mWorking, whose initialiser takes this folder's path.
    TempDir mFolder;
    ScopedWorkingFolder mWorking { mFolder.Path() };
    std::set<MemoryImage*> mSavedSet;
    std::vector<std::unique_ptr<MemoryImage>> mImages;
    std::vector<std::unique_ptr<TextureSet>> mTextures;

    DumpFixture()
    {
        // The page begins with the local time, so a fixed one is needed for an exact comparison.
        // Day of week 4 is printed as Thu.
        LocalTime time;
        time.mYear = 2009;
        time.mMonth = 3;
        time.mDay = 5;
        time.mDayOfWeek = 4;
        time.mHour = 9;
        time.mMinute = 8;
        time.mSecond = 7;
        Clock().SetLocalTime(time);
        // Sets aside the images the application already holds, so that the dump lists nothing but
        // the test's own. The destructor puts them back.
        mSavedSet = mApp->mImageSet;
        mApp->mImageSet.clear();
    }
    ~DumpFixture()
    {
        // The textures belong to mTextures and the images merely borrow them, so the links are cut
        // before the images are destroyed.
        for (auto& image : mImages)
            image->mD3DData = nullptr;
        mImages.clear();
        // Restored last, which leaves the application with its former images and no pointer to
        // those just destroyed.
        mApp->mImageSet = mSavedSet;
    }

    // A new live image of the application, pixels filled with colour.
    MemoryImage* Add(int width, int height, uint32_t colour = 0xFF808080u)
    {
        // Constructing the image with the application is enough to enter it in mImageSet; the
        // first test counts on this when it expects four live images.
        mImages.push_back(std::make_unique<MemoryImage>(mApp));
        MemoryImage* image = mImages.back().get();
        // With a zero size Create is skipped and the image has no pixel data at all, which serves
        // both as the empty image and as the base of the palette image.
        if (width > 0 && height > 0) {
            image->Create(width, height);
            std::fill(image->GetBits(), image->GetBits() + width * height, colour);
            image->mHasAlpha = false; // opaque
            image->mHasTrans = false;
        }
        return image;
    }
    void AddTexture(MemoryImage* image, int format, int bytes)
    {
        mTextures.push_back(std::make_unique<TextureSet>());
        mTextures.back()->mFormat = format;
        mTextures.back()->mTexMemSize = bytes;
        image->mD3DData = mTextures.back().get();
    }
    // A palette image with native alpha data and no 32-bit pixels.
    MemoryImage* AddPaletteImage(int width, int height)
    {
        // Starts from an empty image and sets the size by hand, so no 32-bit pixels are allocated.
        // The sizes add up as 256 * 4 bytes of palette plus one byte per pixel, and another 256 *
        // 4 for the native alpha: for 10 x 10 that is 1,124 + 1,024.
        MemoryImage* image = Add(0, 0);
        image->mWidth = width;
        image->mHeight = height;
        image->mPalette = std::make_unique<uint32_t[]>(256);
        // The indices are filled with 1 below, so this one palette entry gives the colour of the
        // whole image.
        image->mPalette[1] = 0xFF00FF00u;
        image->mPaletteIndices = std::make_unique<uint8_t[]>(static_cast<size_t>(width * height));
        std::fill(image->mPaletteIndices.get(), image->mPaletteIndices.get() + width * height, 1);
        image->mNativeAlphaData = std::make_unique<uint32_t[]>(256);
        return image;
    }

    std::string Page() { return ReadFileBytes("_dump/imagelist.html"); }
};

// The lines of the page that hold one row's cells, by the row's index.
std::vector<std::string> RowCells(const std::string& page, int row)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (int r = 0; r <= row; ++r) {
        // Finds the opening of row r and moves past its 5 characters, so that the next search
        // meets the following row. Too few rows give an empty list.
        at = page.find("<TR>\n", at);
        if (at == std::string::npos)
            return {};
        at += 5;
    }
    const size_t end = page.find("</TR>\n", at);
    for (size_t line = at; line < end;) {
        const size_t next = page.find('\n', line);
        lines.push_back(page.substr(line, next - line));
        line = next + 1;
    }
    return lines;
}

} // namespace

TEST(DumpImages, TheWholePageForFourImages)
{
    DumpFixture f;
    // The images are added from the largest total to the smallest, which is the order of the
    // page's rows: 40,000, then 2,148, then 1,712, then 0. Together they make 43,860 bytes.
    f.Add(100, 100); // 40,000 in mBits
    MemoryImage* palette = f.AddPaletteImage(10, 10); // 1,124 + 1,024
    palette->mVolatile = true;
    MemoryImage* mixed = f.Add(20, 10); // 800 + 512 + 200 + 200
    f.AddTexture(mixed, 4, 512);
    mixed->mRLAlphaData = std::make_unique<uint8_t[]>(200);
    mixed->mRLAdditiveData = std::make_unique<uint8_t[]>(200);
    mixed->mForcedAlphaFlags = true;
    mixed->mHasAlpha = true;
    mixed->mHasTrans = true;
    f.Add(0, 0); // nothing at all
    const size_t live = f.mApp->mImageSet.size();
    ASSERT_EQ(live, 4u);

    f.mApp->DumpImages();
    // A cell for data or a flag the image lacks still has to be written, or the later cells of the
    // row would slide into the wrong columns.
    const std::string nbsp = "<TD>&nbsp;</TD>\n";
    const std::string expected = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>Thu Mar  5 09:08:07 2009\n"
                                 "</B></FONT><BR>\n"
                                 "Total Image Allocation: 43,860 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>"
                                 "<TR>\n"
                                 "<TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
                                 "<TD ALIGN=RIGHT>100 x 100<BR>40,000 bytes</TD>\n"
                                 "<TD>mBits<BR>40,000</TD>\n"
        + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp
        + "</TR>\n"
          "<TR>\n"
          "<TD><A HREF=img0001.png><IMG SRC=thumb0001.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
          "<TD ALIGN=RIGHT>10 x 10<BR>2,148 bytes</TD>\n"
        + nbsp + "<TD>Palletized<BR>1,124</TD>\n" + nbsp + nbsp + "<TD>Volatile</TD>\n" + nbsp + nbsp + nbsp
        + "<TD>NativeAlpha<BR>1,024</TD>\n" + nbsp + nbsp
        + "</TR>\n"
          "<TR>\n"
          "<TD><A HREF=img0002.png><IMG SRC=thumb0002.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
          "<TD ALIGN=RIGHT>20 x 10<BR>1,712 bytes</TD>\n"
          "<TD>mBits<BR>800</TD>\n"
        + nbsp + nbsp
        + "<TD>Texture<BR>R5G6B5<BR>512</TD>\n"
          "<TD>&nbsp;</TD>\n"
          "<TD>Forced</TD>\n"
          "<TD>HasAlpha</TD>\n"
          "<TD>HasTrans</TD>\n"
        + nbsp
        + "<TD>RLAlpha<BR>200</TD>\n"
          "<TD>RLAdditive<BR>200</TD>\n"
          "</TR>\n"
          "<TR>\n"
          "<TD><A HREF=img0003.png><IMG SRC=thumb0003.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
          "<TD ALIGN=RIGHT>0 x 0<BR>0 bytes</TD>\n"
        + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp
        + "</TR>\n"
          "<TD>Totals</TD>\n"
          "<TD>43,860</TD>\n"
          "<TD>40,800</TD>\n"
          "<TD>1,124</TD>\n"
          "<TD>0</TD>\n"
          "<TD>512</TD>\n"
        + nbsp + nbsp + nbsp + nbsp
        + "<TD>1,024</TD>\n"
          "<TD>200</TD>\n"
          "<TD>200</TD>\n"
          "</TABLE></CENTER></BODY></HTML>\n";
    EXPECT_EQ(f.Page(), expected);

    // Files for every image but the empty one; the copies are not live.
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(std::filesystem::exists(FormatString("_dump/img%04d.png", k))) << k;
        EXPECT_TRUE(std::filesystem::exists(FormatString("_dump/thumb%04d.jpg", k))) << k;
    }
    EXPECT_FALSE(std::filesystem::exists("_dump/img0003.png"));
    EXPECT_FALSE(std::filesystem::exists("_dump/thumb0003.jpg"));
    // The dump makes copies for its files; an unchanged count shows that none of them stays in the
    // image set.
    EXPECT_EQ(f.mApp->mImageSet.size(), live);

    std::unique_ptr<ImageLib::Image> copy(ImageLib::ReadPNG("_dump/img0001.png"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mWidth, 10);
    // In a picture 10 wide, index 55 is row 5, column 5. Its colour proves that the indices were
    // turned into real pixels through the palette.
    EXPECT_EQ(copy->mPixels[55], 0xFF00FF00u); // the palette image's colour
}

TEST(DumpImages, EqualTotalsKeepTheOrderOfTheImageSet)
{
    DumpFixture f;
    MemoryImage* a = f.Add(10, 10, 0xFF0000FFu);
    MemoryImage* b = f.Add(10, 10, 0xFFFF0000u);
    f.Add(5, 5);
    // The set holds pointers, so whether a or b comes first depends on their addresses. If the 5 x
    // 5 image happens to lead the set, the entry after it is the first of the equal pair.
    MemoryImage* first = *f.mApp->mImageSet.begin() == a || *f.mApp->mImageSet.begin() == b
        ? *f.mApp->mImageSet.begin()
        : *std::next(f.mApp->mImageSet.begin());
    f.mApp->DumpImages();
    std::unique_ptr<ImageLib::Image> copy(ImageLib::ReadPNG("_dump/img0000.png"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mPixels[0], first->GetBits()[0]);
    // The equal pair takes 400 bytes each and fills rows 0 and 1, so the image of 100 bytes must
    // be in row 2. Cell 1 is the one with the size.
    EXPECT_EQ(RowCells(f.Page(), 2)[1], "<TD ALIGN=RIGHT>5 x 5<BR>100 bytes</TD>");
}

TEST(DumpImages, AnOldDumpIsReplacedAndLinksInItAreNotFollowed)
{
    DumpFixture f;
    f.Add(4, 4);
    std::filesystem::create_directories("_dump");
    std::filesystem::create_directories("keep");
    std::ofstream("keep/precious.txt") << "x";
    std::ofstream("_dump/img0099.png") << "old";
    std::filesystem::create_directory_symlink(f.mFolder.File("keep"), "_dump/link");
    f.mApp->DumpImages();
    EXPECT_FALSE(std::filesystem::exists("_dump/img0099.png"));
    // symlink_status looks at the link itself. A plain exists would follow it and could not tell a
    // removed link from one whose target is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("_dump/link")));
    EXPECT_TRUE(std::filesystem::exists("keep/precious.txt"));
    EXPECT_TRUE(std::filesystem::exists("_dump/img0000.png"));
}

TEST(DumpImages, ThumbnailsTakeThePixelUnderEachCellsCentre)
{
    struct Case {
        int mWidth;
        int mHeight;
    };
    const Case cases[] = { { 100, 100 }, { 3, 200 }, { 64, 64 }, { 1, 1 } };
    for (const Case& c : cases) {
        std::vector<uint32_t> bits(static_cast<size_t>(c.mWidth * c.mHeight));
        // Each pixel stores its own row and column, so a thumbnail pixel tells exactly where it
        // was taken from.
        for (int y = 0; y < c.mHeight; ++y)
            for (int x = 0; x < c.mWidth; ++x)
                bits[static_cast<size_t>(y * c.mWidth + x)] = static_cast<uint32_t>(y << 16 | x);
        std::vector<uint32_t> thumb(64 * 64);
        SampleThumbnail(bits.data(), c.mWidth, c.mHeight, thumb.data());
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // The cell's centre is scaled first, cut to a whole number and then divided by 64.
                // For a width of 3, cell 20 gives 61 / 64 = 0 and cell 21 gives 64 / 64 = 1.
                const int sx = static_cast<int>((x + 0.5) * c.mWidth) / 64;
                const int sy = static_cast<int>((y + 0.5) * c.mHeight) / 64;
                ASSERT_EQ(thumb[static_cast<size_t>(y * 64 + x)], static_cast<uint32_t>(sy << 16 | sx))
                    << c.mWidth << "x" << c.mHeight << " at " << x << "," << y;
            }
        }
    }
    // A few by hand: 100 wide, cell 0 -> column 0, cell 1 -> 2, cell 63 -> 99.
    std::vector<uint32_t> row(100);
    for (int x = 0; x < 100; ++x)
        row[static_cast<size_t>(x)] = static_cast<uint32_t>(x);
    std::vector<uint32_t> thumb(64 * 64);
    SampleThumbnail(row.data(), 100, 1, thumb.data());
    EXPECT_EQ(thumb[0], 0u);
    EXPECT_EQ(thumb[1], 2u);
    EXPECT_EQ(thumb[63], 99u);
}
