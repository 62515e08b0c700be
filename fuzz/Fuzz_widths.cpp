// The image font's widths file: the bytes go to a file of this process's
// own, read as the widths of glyphs side by side on a 64 x 16 image; the font
// then draws and measures.

#include "FontDraw.h"
#include "FuzzFile.h"
#include "framework/graphics/MemoryImage.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Kolvi::MemoryImage* const sheet = [] {
        auto* image = new Kolvi::MemoryImage();
        image->Create(64, 16);
        image->GetBits();
        return image;
    }();
    const std::string path = WriteFuzzFile("widths.txt", data, size);
    if (path.empty())
        return 0;

    Kolvi::ImageFont font(sheet, path);
    DrawWithFont(font, data, size);
    return 0;
}
