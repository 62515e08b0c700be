/*
 * Measures the memory of the images in mImageSet, and saves copies of them and of the screen to
 * the user's data folder. The image dump measures and sorts the whole set first, then writes one
 * HTML table row and a pair of picture files per image, with the position in the sorted list as
 * the link between row and files. The statistics text walks the same set but counts textures by
 * format. Both walks hold ImageTableLock, since another thread changes the set. Screenshots take a
 * separate path, through a temporary copy of the display's draw surface.
 */
#include "framework/app/KolviAppBase.h"

#include "framework/app/DeveloperImages.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/imagefiles/ImageLib.h"
#include "framework/util/DateText.h"
#include "framework/util/PathUtil.h"
#include "framework/util/StringUtil.h"
#include "platform/Platform.h"
#include "platform/UserFilePaths.h"
#include "platform/gfx/DDDevice.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

// The developer tools that look at images: screenshots, the image dump and
// the video memory statistics.

namespace Kolvi {

namespace {

// Digit groups for totals that may pass the range of an int.
std::string Grouped(int64_t value)
{
    // Values within the int range go straight to AddDigitGrouping. A larger one loses its last
    // three digits per call: 3000000000 becomes Grouped(3000000) followed by ",000". The %03d
    // keeps the zeros inside a group.
    if (value <= INT_MAX)
        return AddDigitGrouping(static_cast<int>(value));
    return Grouped(value / 1000) + FormatString(",%03d", static_cast<int>(value % 1000));
}

// An unlisted format gives an empty string, not null, so callers can build a std::string from the
// result or pass it to %s.
const char* TextureFormatName(int format)
{
    switch (format) {
    case 1:
        return "A8R8G8B8";
    case 2:
        return "A4R4G4B4";
    case 4:
        return "R5G6B5";
    case 8:
        return "Palette8";
    default:
        return "";
    }
}

// The memory an image holds, by column.
enum MemoryColumn {
    // These values index ImageMemory::mBytes and the column totals of the dump, so COLUMN_COUNT
    // must stay last.
    COLUMN_BITS,
    COLUMN_PALETTE,
    COLUMN_SURFACE,
    COLUMN_TEXTURE,
    COLUMN_NATIVE_ALPHA,
    COLUMN_RL_ALPHA,
    COLUMN_RL_ADDITIVE,
    COLUMN_COUNT
};

// One image's measured use. mImage is borrowed from the image set, so it may be used just while
// the image table is locked.
struct ImageMemory {
    MemoryImage* mImage = nullptr;
    int64_t mBytes[COLUMN_COUNT] = {};
    int64_t mTotal = 0;
};

// Apart from the texture size, which the image's D3D data supplies, the figures are worked out
// from the dimensions and from which buffers exist. A 256 x 128 image has n = 32768, so its mBits
// count as 131072 bytes and a palette as 33792.
ImageMemory MeasureImage(MemoryImage* image)
{
    ImageMemory use;
    use.mImage = image;
    // Widened before the multiplication, so that a large picture's pixel count does not overflow
    // an int.
    const int64_t n = static_cast<int64_t>(image->mWidth) * image->mHeight;
    const bool palette = image->mPalette != nullptr;
    auto* ddImage = dynamic_cast<DDImage*>(image);
    use.mBytes[COLUMN_BITS] = image->mBits ? 4 * n : 0;
    use.mBytes[COLUMN_PALETTE] = palette ? n + 1024 : 0;
    use.mBytes[COLUMN_SURFACE] = ddImage != nullptr && ddImage->mSurface != nullptr ? 4 * n : 0;
    use.mBytes[COLUMN_TEXTURE] = image->mD3DData != nullptr ? image->mD3DData->mTexMemSize : 0;
    // With a palette the native alpha data has a fixed size; without one it takes 4 bytes a pixel.
    use.mBytes[COLUMN_NATIVE_ALPHA] = image->mNativeAlphaData ? (palette ? 1024 : 4 * n) : 0;
    use.mBytes[COLUMN_RL_ALPHA] = image->mRLAlphaData ? n : 0;
    use.mBytes[COLUMN_RL_ADDITIVE] = image->mRLAdditiveData ? n : 0;
    for (int64_t bytes : use.mBytes)
        use.mTotal += bytes;
    return use;
}

// "<TD>label<BR>bytes</TD>" when there are bytes, else an empty cell.
std::string BytesCell(const char* label, int64_t bytes)
{
    if (bytes == 0)
        return "<TD>&nbsp;</TD>\n";
    return "<TD>" + std::string(label) + "<BR>" + Grouped(bytes) + "</TD>\n";
}

std::string FlagCell(const char* label, bool set)
{
    return "<TD>" + std::string(set ? label : "&nbsp;") + "</TD>\n";
}

// The order of the cells must match the totals row that DumpImages writes: preview, size, four
// memory columns, four flags, three alpha columns. The index must be the one given to
// WriteImageFiles, because the link and the preview name those files.
std::string ImageRow(const ImageMemory& use, int index)
{
    MemoryImage* image = use.mImage;
    std::string row = "<TR>\n";
    row += FormatString(
        "<TD><A HREF=img%04d.png><IMG SRC=thumb%04d.jpg WIDTH=64 HEIGHT=64></A></TD>\n", index, index);
    row += "<TD ALIGN=RIGHT>" + FormatString("%d x %d<BR>", image->mWidth, image->mHeight) + Grouped(use.mTotal)
        + " bytes</TD>\n";
    row += BytesCell("mBits", use.mBytes[COLUMN_BITS]);
    row += BytesCell("Palletized", use.mBytes[COLUMN_PALETTE]);
    row += BytesCell("DDSurface", use.mBytes[COLUMN_SURFACE]);
    // Decided by the texture data and not by its byte count, so the format is shown even when the
    // size is 0.
    if (image->mD3DData != nullptr)
        row += "<TD>Texture<BR>" + std::string(TextureFormatName(image->mD3DData->mFormat)) + "<BR>"
            + Grouped(use.mBytes[COLUMN_TEXTURE]) + "</TD>\n";
    else
        row += "<TD>&nbsp;</TD>\n";
    row += FlagCell("Volatile", image->mVolatile);
    row += FlagCell("Forced", image->mForcedAlphaFlags);
    row += FlagCell("HasAlpha", image->mHasAlpha);
    row += FlagCell("HasTrans", image->mHasTrans);
    row += BytesCell("NativeAlpha", use.mBytes[COLUMN_NATIVE_ALPHA]);
    row += BytesCell("RLAlpha", use.mBytes[COLUMN_RL_ALPHA]);
    row += BytesCell("RLAdditive", use.mBytes[COLUMN_RL_ADDITIVE]);
    row += "</TR>\n";
    return row;
}

// The full copy and its 64 x 64 thumbnail, each pixel the one under the
// centre of its cell.
void WriteImageFiles(const std::string& folder, MemoryImage* image, int index)
{
    const int width = image->mWidth;
    const int height = image->mHeight;
    if (width <= 0 || height <= 0)
        return; // nothing to sample or write
    // Declared before the pictures that use its pixels, so it is destroyed after them.
    MemoryImage copy;
    const uint32_t* source = image->GetBits();
    if (source == nullptr)
        return;
    copy.SetBits(source, width, height, false);
    const uint32_t* bits = copy.GetBits();
    if (bits == nullptr)
        return;

    ImageLib::Image thumb(64, 64);
    // Without memory for the thumbnail the full picture is still written.
    if (thumb.mPixels != nullptr) {
        SampleThumbnail(bits, width, height, thumb.mPixels);
        ImageLib::WriteJPEG(folder + FormatString("thumb%04d.jpg", index), &thumb);
    }

    ImageLib::Image full;
    full.mWidth = width;
    full.mHeight = height;
    full.mPixels = const_cast<uint32_t*>(bits); // borrowed
    ImageLib::WritePNG(folder + FormatString("img%04d.png", index), &full);
    // The pixels belong to copy, so the picture lets go of them before it is destroyed.
    full.mPixels = nullptr;
}

} // namespace

// The thumbnail must have room for 4096 pixels. A picture smaller than 64 pixels across repeats
// its pixels: with a height of 2, rows 0 to 31 read source row 0 and the rest read row 1.
void SampleThumbnail(const uint32_t* bits, int width, int height, uint32_t* thumbnail)
{
    for (int y = 0; y < 64; ++y) {
        const int row = static_cast<int>((y + 0.5) * height) / 64;
        for (int x = 0; x < 64; ++x) {
            // The last cell stays inside the picture: for a width of 100, x = 63 gives 6350 / 64 =
            // 99, and x = 0 gives 50 / 64 = 0.
            const int column = static_cast<int>((x + 0.5) * width) / 64;
            thumbnail[y * 64 + x] = bits[static_cast<size_t>(row) * static_cast<size_t>(width) + column];
        }
    }
}

// The new file is numbered one above the highest number found, so gaps are not filled: after
// image1.png and image3.png comes image4.png.
void KolviAppBase::TakeScreenshot()
{
    DDInterface* display = GetDDDisplay();
    if (display == nullptr || display->mDrawSurface == nullptr)
        return;
    const std::string folder = UserFilePath(USER_FOLDER_DATA, "_screenshots");
    Files& files = GetFiles();

    // Wider than the int that is scanned, so that adding 1 to the highest possible number does not
    // overflow.
    long long highest = 0;
    std::vector<FolderEntry> entries;
    files.ListFolder(folder, entries);
    for (const FolderEntry& entry : entries) {
        const std::string& name = entry.mName;
        // The ending needs its own test because sscanf reports 1 as soon as the number is read,
        // whatever follows it: "image12.txt" would count as well.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
            continue;
        int number = 0;
        if (std::sscanf(name.c_str(), "image%d.png", &number) == 1 && number > highest)
            highest = number;
    }
    const std::string fileName
        = UserFileToWrite(USER_FOLDER_DATA, "_screenshots/image" + std::to_string(highest + 1) + ".png");
    if (fileName.empty())
        return;

    // The copy is a new image that this method owns, so it is deleted below whether or not it has
    // pixels.
    DDImage* copy = CopyScreenImage();
    if (copy == nullptr)
        return;
    if (uint32_t* bits = copy->GetBits()) {
        ImageLib::Image picture;
        picture.mWidth = copy->mWidth;
        picture.mHeight = copy->mHeight;
        picture.mPixels = bits; // borrowed
        ImageLib::WritePNG(fileName, &picture);
        picture.mPixels = nullptr;
        ResetUpdateClock();
    }
    delete copy;
}

void KolviAppBase::DumpImages()
{
    const std::string folder = UserFileToWrite(USER_FOLDER_DATA, "_dump");
    if (folder.empty())
        return;
    DeleteTree(folder);
    Files& files = GetFiles();
    if (files.CreateFolder(folder, kNewUserFolderMode)) {
        GetPlatform().GetClock().Sleep(100);
        files.CreateFolder(folder, kNewUserFolderMode);
    }
    FILE* page = std::fopen((folder + "/imagelist.html").c_str(), "w");
    if (page == nullptr)
        return;

    std::string text = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
    const LocalTime now = GetPlatform().GetClock().GetLocalTime();
    text += StandardDateText(now.mDayOfWeek, now.mMonth, now.mDay, now.mHour, now.mMinute, now.mSecond, now.mYear);
    text += "\n</B></FONT><BR>\n";

    // The loading thread adds and removes images under this lock; it is held
    // until the last image has been read.
    ScopedLock lock(ImageTableLock());
    // Measured in full before anything is written, because the sort needs the totals and the sum
    // stands above the table.
    std::vector<ImageMemory> images;
    int64_t sum = 0;
    for (MemoryImage* image : mImageSet) {
        images.push_back(MeasureImage(image));
        sum += images.back().mTotal;
    }
    // Largest first, so img0000.png belongs to the image that takes the most memory. Images of
    // equal size keep their order from the set.
    std::stable_sort(images.begin(), images.end(),
        [](const ImageMemory& a, const ImageMemory& b) { return a.mTotal > b.mTotal; });

    text += "Total Image Allocation: " + Grouped(sum) + " bytes<BR>";
    text += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";
    std::fwrite(text.data(), 1, text.size(), page);

    int64_t columnTotals[COLUMN_COUNT] = {};
    int64_t grandTotal = 0;
    for (size_t k = 0; k < images.size(); ++k) {
        const std::string row = ImageRow(images[k], static_cast<int>(k));
        std::fwrite(row.data(), 1, row.size(), page);
        for (int c = 0; c < COLUMN_COUNT; ++c)
            columnTotals[c] += images[k].mBytes[c];
        grandTotal += images[k].mTotal;
        // An image without pixels or with an empty dimension gets no files, but its row and its
        // share of the totals remain.
        WriteImageFiles(folder + "/", images[k].mImage, static_cast<int>(k));
    }

    auto cell = [](const std::string& content) { return "<TD>" + content + "</TD>\n"; };
    text = cell("Totals") + cell(Grouped(grandTotal));
    for (int c : { COLUMN_BITS, COLUMN_PALETTE, COLUMN_SURFACE, COLUMN_TEXTURE })
        text += cell(Grouped(columnTotals[c]));
    // Empty cells under the four flag columns, which keep the alpha totals below their own
    // columns.
    for (int i = 0; i < 4; ++i)
        text += cell("&nbsp;");
    for (int c : { COLUMN_NATIVE_ALPHA, COLUMN_RL_ALPHA, COLUMN_RL_ADDITIVE })
        text += cell(Grouped(columnTotals[c]));
    text += "</TABLE></CENTER></BODY></HTML>\n";
    std::fwrite(text.data(), 1, text.size(), page);
    std::fclose(page);
}

// Lines are separated by \r\n. The video memory figures come from the display, the texture figures
// from the image set.
std::string KolviAppBase::GetVideoStatsText()
{
    uint32_t total = 0;
    uint32_t free = 0;
    DDInterface* display = GetDDDisplay();
    if (display != nullptr && display->mDD7 != nullptr
        && GfxFailed(display->mDD7->GetAvailableVidMem(SURFACE_CAPS_VIDEO_MEMORY, total, free))) {
        // A failed query may not leave usable numbers, so the text shows 0/0 KB, as it does
        // without a display.
        total = 0;
        free = 0;
    }

    // Counts and bytes of the textures by format 1, 2, 4 and 8.
    const int formats[4] = { 1, 2, 4, 8 };
    int counts[4] = {};
    int64_t sizes[4] = {};
    int64_t textureTotal = 0;
    {
        // The lock covers just the walk over the set; the text is built after it is released.
        ScopedLock lock(ImageTableLock());
        for (MemoryImage* image : mImageSet) {
            if (image->mD3DData == nullptr)
                continue;
            const int64_t size = image->mD3DData->mTexMemSize;
            // Added before the format is looked up, so a texture of another format counts in the
            // total but in none of the four lines.
            textureTotal += size;
            for (int i = 0; i < 4; ++i) {
                if (image->mD3DData->mFormat == formats[i]) {
                    ++counts[i];
                    sizes[i] += size;
                }
            }
        }
    }

    // The stronger answer is asked for first, since "Supported" would otherwise hide
    // "Recommended".
    const char* support = Is3DRecommended() ? "Recommended" : Is3DSupported() ? "Supported" : "Unsupported";
    std::string text
        = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n", IsHardware3DOn() ? "On" : "Off", support);
    text += "Video Memory: " + Grouped((total - free) >> 10) + "/" + Grouped(total >> 10) + " KB\r\n\r\n";
    text += "Texture Memory: " + Grouped(textureTotal / 1024) + " KB\r\n";
    for (int i = 0; i < 4; ++i)
        text += FormatString("%s: %d - ", TextureFormatName(formats[i]), counts[i]) + Grouped(sizes[i] / 1024)
            + " KB\r\n";
    return text;
}

void KolviAppBase::ShowVideoStats()
{
    ShowMessageBox(GetVideoStatsText(), "Video Stats", 0);
}

} // namespace Kolvi
