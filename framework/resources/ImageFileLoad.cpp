/*
 * Decodes an image file and hands its pixels to an image built by the caller's function, which
 * runs only after decoding succeeds; the decoded copy is freed on return.
 */
#include "framework/resources/ImageFileLoad.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/imagefiles/ImageLib.h"

#include <memory>

namespace Kolvi {

MemoryImage* LoadImageFromFile(
    const std::string& path, bool commitBits, const std::function<MemoryImage*()>& make)
{
    std::unique_ptr<ImageLib::Image> file(ImageLib::GetImage(path, true));
    if (!file)
        return nullptr;
    MemoryImage* image = make();
    image->SetBits(file->GetBits(), file->GetWidth(), file->GetHeight(), commitBits);
    return image;
}

} // namespace Kolvi
