/*
 * Builds the game's cursor files from the catalogue's cursor pictures. For each kind,
 * WriteCursorFiles takes a path from CursorFiles, lets CursorPicture paint and crop the image,
 * turns it into the bytes of a Windows cursor with CursorFileBytes and writes them out.
 * ArrowTipProblem is a separate test that a picture's point really sits at its hot spot.
 */
#include "tools/datagen/Cursors.h"

#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/Painting.h"

namespace Kolvi::Datagen {

namespace {

// Appends the lowest size bytes of value, the least significant first, as the cursor format wants:
// 300 in two bytes becomes 2C 01.
void Put(std::string& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 255));
}

} // namespace

std::vector<std::string> CursorFiles()
{
    // Kinds from 8 up are looked up here, kind 8 giving cur_bomb and kind 13 cur_tripple, so the
    // order is fixed and kCursorKinds may not exceed 14.
    static const char* const special[] = { "cur_bomb", "cur_ninja", "cur_rainbow", "cur_rock", "cur_rock_b",
        "cur_tripple" };
    std::vector<std::string> files;
    for (int kind = 0; kind < kCursorKinds; ++kind)
        files.push_back(std::string("data/images/interface/cursors/")
            + (kind < 8 ? std::to_string(kind) : std::string(special[kind - 8])) + ".cur");
    return files;
}

// A kind without a catalogue entry gives an untouched canvas. A larger picture loses its right and
// bottom parts, a smaller one fills only the top left corner.
Canvas CursorPicture(int kind)
{
    const CatalogueEntry* entry = FindEntry(*FindTable("game"), "cursor" + std::to_string(kind));
    Canvas picture(kCursorSize, kCursorSize);
    if (entry == nullptr)
        return picture;
    const Canvas image = PaintImage(*entry);
    for (int y = 0; y < kCursorSize && y < image.mHeight; ++y)
        for (int x = 0; x < kCursorSize && x < image.mWidth; ++x)
            picture.Set(x, y, image.At(x, y));
    return picture;
}

std::string CursorFileBytes(const Canvas& picture, int hotX, int hotY)
{
    const int w = picture.mWidth, h = picture.mHeight;
    // The mask has one bit per pixel, and its rows are padded to whole groups of 4 bytes: 32
    // pixels need 4 bytes, 33 need 8.
    const int maskStride = ((w + 31) / 32) * 4;
    // Header, colours and mask together: a 32 x 32 picture gives 40 + 4096 + 128 = 4264 bytes.
    const uint32_t imageBytes = static_cast<uint32_t>(40 + w * h * 4 + maskStride * h);
    std::string bytes;
    // The directory: reserved, type 2 (cursor), one entry.
    Put(bytes, 0, 2);
    Put(bytes, 2, 2);
    Put(bytes, 1, 2);
    // The entry: size (0 means 256), no palette, the hot spot, the picture's
    // length and offset.
    Put(bytes, static_cast<uint32_t>(w & 255), 1);
    Put(bytes, static_cast<uint32_t>(h & 255), 1);
    Put(bytes, 0, 1);
    Put(bytes, 0, 1);
    Put(bytes, static_cast<uint32_t>(hotX), 2);
    Put(bytes, static_cast<uint32_t>(hotY), 2);
    Put(bytes, imageBytes, 4);
    // The picture starts right behind the 6 byte directory and its single 16 byte entry.
    Put(bytes, 22, 4);
    // The bitmap header: twice the height for the colour rows and the mask.
    Put(bytes, 40, 4);
    Put(bytes, static_cast<uint32_t>(w), 4);
    Put(bytes, static_cast<uint32_t>(h * 2), 4);
    Put(bytes, 1, 2);
    Put(bytes, 32, 2);
    Put(bytes, 0, 4); // uncompressed
    Put(bytes, static_cast<uint32_t>(w * h * 4 + maskStride * h), 4);
    Put(bytes, 0, 4);
    Put(bytes, 0, 4);
    Put(bytes, 0, 4);
    Put(bytes, 0, 4);
    // Rows from the bottom: blue, green, red, alpha.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = picture.At(x, y);
            Put(bytes, static_cast<uint32_t>(Blue(c)), 1);
            Put(bytes, static_cast<uint32_t>(Green(c)), 1);
            Put(bytes, static_cast<uint32_t>(Red(c)), 1);
            Put(bytes, static_cast<uint32_t>(Alpha(c)), 1);
        }
    // The mask follows the colours, also from the bottom row up. A set bit marks a fully
    // transparent pixel, and the leftmost pixel has the highest bit: x = 10 sets 0x20 in byte 1.
    for (int y = h - 1; y >= 0; --y) {
        std::string row(static_cast<size_t>(maskStride), '\0');
        for (int x = 0; x < w; ++x)
            if (Alpha(picture.At(x, y)) == 0)
                row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
        bytes += row;
    }
    return bytes;
}

// Returns an empty string when the arrow is right. The pixels are expected row by row, width to a
// row with no padding.
std::string ArrowTipProblem(const uint32_t* pixels, int width, int height, int hotX, int hotY)
{
    // Must come first, as the next test uses the hot spot as an index.
    if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        return "the hot spot lies outside the picture";
    if (Alpha(pixels[static_cast<size_t>(hotY) * width + hotX]) != 255)
        return "the arrow's point is not at the hot spot (" + std::to_string(hotX) + ", " + std::to_string(hotY)
            + ")";
    // Nothing may be painted in any column left of the hot spot or any row above it, even faintly.
    // Only the first such pixel in reading order is named.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x < hotX || y < hotY) && Alpha(pixels[static_cast<size_t>(y) * width + x]) != 0)
                return "painted at (" + std::to_string(x) + ", " + std::to_string(y)
                    + "), above or left of the arrow's point at the hot spot";
    return {};
}

// Stops at the first file that cannot be written and returns false. Paths and pictures are paired
// by kind alone, and all kinds share one hot spot.
bool WriteCursorFiles(OutputTree& out)
{
    const std::vector<std::string> files = CursorFiles();
    for (int kind = 0; kind < kCursorKinds; ++kind)
        if (!out.WriteBytes(files[static_cast<size_t>(kind)],
                CursorFileBytes(CursorPicture(kind), kCursorHotX, kCursorHotY)))
            return false;
    return true;
}

} // namespace Kolvi::Datagen
