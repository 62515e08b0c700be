/*
 * Loads an image font, either by running a descriptor file through the command handlers or by
 * building a single layer from an image and a text file of widths. Both loaders refuse once
 * mLoaded is set. It also holds what the handlers lean on: GetLayer finds a layer by name, and
 * Error adds the file and line before showing a message through the host.
 */
#include "framework/fonts/FontData.h"

#include "framework/fonts/FontHost.h"
#include "framework/graphics/Image.h"
#include "framework/util/StringUtil.h"

#include <cstdio>
#include <memory>

namespace Kolvi {

// Starts with each character mapped to itself, so lookups through the map work before anything
// changes it.
FontData::FontData()
{
    for (int i = 0; i < 256; ++i)
        mCharMap[i] = static_cast<uint8_t>(i);
}

FontData::~FontData() = default;

// LoadWidthsFile does not set mApp, so messages then go to the default host unless mApp was set
// elsewhere.
FontHost& FontData::Host() const
{
    return mApp != nullptr ? *mApp : DefaultFontHost();
}

bool FontData::Error(const std::string& text)
{
    std::string message = mErrorPrefix + text;
    if (mCurrentLine > 0)
        message += " on Line " + FormatString("%d:\r\n\r\n", mCurrentLine) + mCurrentCommand;
    mErrorText = message;
    Host().ShowFatalError(message);
    return false;
}

bool FontData::LoadDescriptorFile(FontHost* app, const std::string& path)
{
    if (mLoaded)
        return false;
    // These fields must be set before LoadDescriptor, which runs the commands: Error uses the host
    // and the prefix, and LAYERSETIMAGE uses mSourceFile.
    mApp = app;
    mCurrentCommand.clear();
    mErrorPrefix = "Font Descriptor Error in " + path + "\r\n";
    mSourceFile = path;
    mLoaded = LoadDescriptor(path);
    return true;
}

// A list fails without a message, while an unknown name reports one itself. Names match in any
// letter case.
bool FontData::GetLayer(const DataElement* element, FontLayer*& out)
{
    out = nullptr;
    if (element->mIsList)
        return false;
    auto found = mLayerMap.find(StringToUpper(static_cast<const SingleDataElement*>(element)->mValue));
    if (found == mLayerMap.end())
        return Error("Undefined Layer");
    out = found->second;
    return true;
}

namespace {

// A unique_ptr does not call its deleter for null, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The character returned has already been consumed; EOF means nothing but blanks was left.
int SkipBlanks(std::FILE* file)
{
    int c;
    do {
        c = std::fgetc(file);
    } while (c != EOF && IsBlank(c));
    return c;
}

// An optionally signed decimal integer after blanks. A value beyond
// MAX_FONT_FILE_VALUE reads, but sets tooLarge.
bool ReadFileInt(std::FILE* file, int& value, bool& tooLarge)
{
    int c = SkipBlanks(file);
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = std::fgetc(file);
    }
    if (c < '0' || c > '9') {
        if (c != EOF)
            std::ungetc(c, file);
        return false;
    }
    long long magnitude = 0;
    while (c >= '0' && c <= '9') {
        // Growth stops once the limit is passed, so a long run of digits cannot overflow, yet the
        // remaining digits are still consumed.
        if (magnitude <= MAX_FONT_FILE_VALUE)
            magnitude = magnitude * 10 + (c - '0');
        c = std::fgetc(file);
    }
    if (c != EOF)
        std::ungetc(c, file);
    if (magnitude > MAX_FONT_FILE_VALUE) {
        tooLarge = true;
        magnitude = MAX_FONT_FILE_VALUE;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

} // namespace

// The file holds the width of the space, the ascent, then pairs of character and width. From "4 12
// A 7 B 5", A gets the image strip at x 0, 7 wide, and B the one at x 7, 5 wide.
bool FontData::LoadWidthsFile(Image* image, const std::string& path)
{
    if (mLoaded || image == nullptr)
        return false;

    FontLayer& layer = mLayers.emplace_back(this);
    mLayerMap[""] = &layer;
    layer.mImage = image;
    layer.mHeight = image->mHeight;
    layer.mAscent = image->mHeight;

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    mSourceFile = path;

    // The widths come from outside: negative or oversized values, or glyphs
    // running off any sensible image, make the file unusable.
    bool tooLarge = false;
    int blankWidth = 0;
    int ascent = 0;
    if (!ReadFileInt(file.get(), blankWidth, tooLarge) || !ReadFileInt(file.get(), ascent, tooLarge))
        return false;
    if (tooLarge || blankWidth < 0)
        return false;
    layer.mGlyphs[' '].mWidth = blankWidth;
    layer.mAscent = ascent;

    long long x = 0;
    for (;;) {
        const int c = SkipBlanks(file.get());
        int width = 0;
        // A character with no readable width ends the list just as the end of the file does; the
        // glyphs read so far are kept and loading succeeds.
        if (c == EOF || !ReadFileInt(file.get(), width, tooLarge))
            break;
        if (tooLarge || width < 0 || x + width > MAX_FONT_FILE_VALUE)
            return false;
        GlyphRecord& glyph = layer.mGlyphs[static_cast<uint8_t>(c)];
        glyph.mImageRect = Rect(static_cast<int>(x), 0, width, image->mHeight);
        glyph.mWidth = width;
        x += width;
    }

    // A letter with no width borrows its other case: if the file gives only A, then a is mapped to
    // A. When both or neither have a width, the mapping stays.
    for (int i = 0; i < 26; ++i) {
        const uint8_t capital = static_cast<uint8_t>('A' + i);
        const uint8_t small = static_cast<uint8_t>('a' + i);
        if (layer.mGlyphs[capital].mWidth == 0 && layer.mGlyphs[small].mWidth != 0)
            mCharMap[capital] = small;
        else if (layer.mGlyphs[small].mWidth == 0 && layer.mGlyphs[capital].mWidth != 0)
            mCharMap[small] = capital;
    }

    mLoaded = true;
    return true;
}

} // namespace Kolvi
