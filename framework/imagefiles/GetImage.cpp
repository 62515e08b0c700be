/*
 * Loads an image by name, trying the known file formats, and can merge in a separate alpha image
 * found under a related name. GetImage runs FindImage for the picture and FindAlphaImage for its
 * companion, then combines the two. The caller owns the returned image, which is null when nothing
 * could be read.
 */
#include "framework/imagefiles/ImageLib.h"

#include <cstddef>
#include <memory>

namespace Kolvi::ImageLib {

namespace {

struct Reader {
    const char* mExtension;
    Image* (*mRead)(const std::string& fileName);
};

// The order matters for names without an extension: the first reader to return an image wins.
const Reader READERS[] = {
    { ".tga", ReadTGA },
    { ".jpg", ReadJPEG },
    { ".png", ReadPNG },
    { ".gif", ReadGIF },
};

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// Position of the last "/" or "\", whichever is later; npos when none.
size_t LastSeparator(const std::string& name)
{
    // npos is the largest size_t, so a plain maximum would choose a missing separator over a real
    // one.
    size_t slash = name.rfind('/');
    size_t backslash = name.rfind('\\');
    if (slash == std::string::npos)
        return backslash;
    if (backslash == std::string::npos)
        return slash;
    return slash > backslash ? slash : backslash;
}

Image* FindImage(const std::string& name)
{
    size_t separator = LastSeparator(name);
    size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a directory, so "dir.v1/foo" has no extension.
    bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    std::string extension = hasExtension ? name.substr(dot) : std::string();
    std::string base = hasExtension ? name.substr(0, dot) : name;

    for (const Reader& reader : READERS) {
        if (hasExtension && !EqualsIgnoringCase(extension, reader.mExtension))
            continue;
        // The table's spelling is used for the file, so "a.PNG" is opened as "a.png".
        if (Image* image = reader.mRead(base + reader.mExtension))
            return image;
    }
    return nullptr;
}

// For "images/foo" this tries "images/_foo", then "images/foo_", then "images/fo_", and the first
// hit wins.
Image* FindAlphaImage(const std::string& name)
{
    size_t separator = LastSeparator(name);
    size_t fileStart = separator == std::string::npos ? 0 : separator + 1;
    if (Image* alpha = FindImage(name.substr(0, fileStart) + "_" + name.substr(fileStart)))
        return alpha;
    if (Image* alpha = FindImage(name + "_"))
        return alpha;
    if (!name.empty()) {
        if (Image* alpha = FindImage(name.substr(0, name.size() - 1) + "_"))
            return alpha;
    }
    return nullptr;
}

} // namespace

Image* GetImage(const std::string& name, bool lookForAlphaImage)
{
    std::unique_ptr<Image> image(FindImage(name));
    if (!lookForAlphaImage)
        return image.release();

    std::unique_ptr<Image> alpha(FindAlphaImage(name));
    if (!alpha)
        return image.release();

    if (image) {
        // When the sizes differ, the picture is returned with its own alpha untouched.
        if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight) {
            size_t count = static_cast<size_t>(image->mWidth) * static_cast<size_t>(image->mHeight);
            // The lowest byte of the alpha image becomes the alpha: 0xFF808080 gives 0x80.
            for (size_t i = 0; i < count; ++i)
                image->mPixels[i] = (image->mPixels[i] & 0x00FFFFFFu) | ((alpha->mPixels[i] & 0xFFu) << 24);
        }
        return image.release();
    }

    // Only the alpha image: a plain colour whose alpha is the grey level.
    uint32_t color = gAlphaImageColor;
    size_t count = static_cast<size_t>(alpha->mWidth) * static_cast<size_t>(alpha->mHeight);
    // The colour is merged with OR, so its top byte must be zero for the grey level to survive:
    // 0x40 with 0x00FFFFFF gives 0x40FFFFFF.
    for (size_t i = 0; i < count; ++i)
        alpha->mPixels[i] = ((alpha->mPixels[i] & 0xFFu) << 24) | color;
    return alpha.release();
}

} // namespace Kolvi::ImageLib
