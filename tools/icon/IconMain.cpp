#include "framework/graphics/MemoryImage.h"
#include "framework/imagefiles/ImageLib.h"
#include "game/app/WindowIcon.h"
#include "platform/system/headless/HeadlessPlatform.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// vorns-icon <size> <out.png>: writes the program's icon, size x size pixels,
// as the window gets it (one drawing for both), for the desktop's icon theme.

int main(int argc, char** argv)
{
    char* end = nullptr;
    const long size = argc == 3 ? std::strtol(argv[1], &end, 10) : 0;
    if (argc != 3 || end == argv[1] || *end != '\0' || size < 16 || size > 1024) {
        std::fprintf(stderr, "usage: vorns-icon <size, 16 to 1024> <out.png>\n");
        return 1;
    }
    Kolvi::InstallHeadlessPlatform();
    const std::unique_ptr<Kolvi::MemoryImage> icon = Kolvi::MakeWindowIcon(static_cast<int>(size));
    Kolvi::ImageLib::Image image;
    image.mWidth = icon->mWidth;
    image.mHeight = icon->mHeight;
    image.mPixels = icon->GetBits(); // borrowed
    const bool written = Kolvi::ImageLib::WritePNG(argv[2], &image);
    image.mPixels = nullptr;
    if (!written) {
        std::fprintf(stderr, "vorns-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
