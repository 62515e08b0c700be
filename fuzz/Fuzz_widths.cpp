// The image font's widths file: the bytes go to a file of this process's
// own, read as the widths of glyphs side by side on a 64 x 16 image; the font
// then measures and draws at its own size and scaled.

#include "FuzzFile.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

#include <algorithm>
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
    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
    Kolvi::MemoryImage screen;
    screen.Create(64, 32);
    Kolvi::Graphics g(&screen);
    g.SetFont(&font);
    g.DrawString(text, 3, 20);
    font.SetScale(1.5);
    g.DrawWrappedText(Kolvi::Rect(0, 0, 40, 0), text);
    return font.StringWidth(text) == -1 ? 0 : 0;
}
