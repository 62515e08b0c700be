#include "FontDraw.h"
#include "FuzzFile.h"
#include "framework/fonts/FontHost.h"
#include "framework/graphics/MemoryImage.h"

#include <string>

namespace {

// Every image name gives the same 64 x 32 sheet; errors are dropped.
class SheetHost : public Kolvi::FontHost {
public:
    Kolvi::SharedImage mSheet;

    SheetHost()
    {
        auto* image = new Kolvi::MemoryImage();
        image->Create(64, 32);
        image->GetBits();
        mSheet.mImage = image;
    }
    ~SheetHost() override { delete mSheet.mImage; }
    Kolvi::ImageHandle AcquireSharedImage(const std::string& name, const std::string&, bool* isNew) override
    {
        if (isNew != nullptr)
            *isNew = false;
        if (name.find("missing") != std::string::npos)
            return Kolvi::ImageHandle();
        return Kolvi::ImageHandle(&mSheet);
    }
    void ShowFatalError(const std::string&) override { }
};

} // namespace

// A descriptor file from the fuzzer: read it, then measure and draw with the
// font at its own size and scaled.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SheetHost host;
    const std::string path = WriteFuzzFile("fontdesc.txt", data, size);
    if (path.empty())
        return 0;

    Kolvi::ImageFont font(&host, path);
    DrawWithFont(font, data, size);
    return 0;
}
