#pragma once

#include <functional>
#include <string>

namespace Kolvi {

class MemoryImage;

// Reads the image file at path with its separate alpha image (through the
// image library) and gives its pixels to the image make returns, committed
// when commitBits is set. Null, with nothing made, when no file could be
// read. Every host loads its images so; each makes them its own way (a plain
// memory image, one hosted by the application, a display image).
MemoryImage* LoadImageFromFile(
    const std::string& path, bool commitBits, const std::function<MemoryImage*()>& make);

} // namespace Kolvi
