/*
 * Measures and draws text through a TextFont handle created from the requested face, size and
 * style. DrawString borrows the destination's pixels between BeginSystemText and EndSystemText,
 * passes their layout to the handle and turns the baseline position into the top of the character
 * cell, using the ascent stored at construction.
 */
#include "framework/fonts/SysFont.h"

#include "framework/graphics/DisplayTarget.h"
#include "framework/graphics/Graphics.h"
#include "platform/text/TextFont.h"

namespace Kolvi {

namespace {

TextFontDesc MakeDesc(
    const std::string& face, int pointSize, int charSet, bool bold, bool italic, bool underline)
{
    TextFontDesc desc;
    desc.mFace = face;
    desc.mPointSize = pointSize;
    desc.mCharSet = charSet;
    desc.mBold = bold;
    desc.mItalic = italic;
    desc.mUnderline = underline;
    return desc;
}

} // namespace

SysFont::SysFont(FontHost* app, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
    bool underline)
    : mFontHandle(TextFont::Create(MakeDesc(face, pointSize, charSet, bold, italic, underline)))
    , mApp(app)
{
    mAscent = mFontHandle->GetAscent();
    mHeight = mFontHandle->GetHeight();
}

SysFont::SysFont(const SysFont& other)
    : Font()
    , mFontHandle(TextFont::Create(other.mFontHandle->GetDesc()))
    , mApp(other.mApp)
{
    // The base is default-constructed here, so its metrics have to be carried over by hand.
    mHeight = other.mHeight;
    mAscent = other.mAscent;
}

SysFont::~SysFont() = default;

Font* SysFont::Duplicate()
{
    return new SysFont(*this);
}

int SysFont::GetCharHeight() const
{
    return mFontHandle->GetCharHeight();
}

int SysFont::StringWidth(const std::string& text)
{
    return mFontHandle->MeasureString(text);
}

void SysFont::DrawString(
    Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip)
{
    // The cast gives null for a missing destination as well as for one without DisplayTarget.
    auto* target = dynamic_cast<DisplayTarget*>(g->mDestImage);
    if (target == nullptr)
        return;
    SurfacePixels surface;
    // EndSystemText is called only after a successful begin, so an early return added below this
    // point must call it too.
    if (!target->BeginSystemText(surface))
        return;

    TextPixels pixels;
    pixels.mBits = surface.mBits;
    pixels.mPitch = surface.mPitch;
    pixels.mWidth = surface.mWidth;
    pixels.mHeight = surface.mHeight;
    pixels.mBitsPerPixel = surface.mBitsPerPixel;
    pixels.mRedMask = surface.mRedMask;
    pixels.mGreenMask = surface.mGreenMask;
    pixels.mBlueMask = surface.mBlueMask;
    const TextClip textClip { clip.mX, clip.mY, clip.mWidth, clip.mHeight };

    // The top of the character cell goes one pixel above the baseline less
    // the ascent, so the baseline falls one pixel below y. Alpha and the
    // draw mode play no part.
    const int left = static_cast<int>(g->mTransX + static_cast<float>(x));
    // With y 100, ascent 12 and no translation, top is 89 and the baseline falls at 101. The cast
    // drops fractions after the translation is added.
    const int top = static_cast<int>(static_cast<float>(y - mAscent + 1) + g->mTransY);
    mFontHandle->DrawString(pixels, textClip, left, top, text, color.mRed, color.mGreen, color.mBlue);

    target->EndSystemText();
}

} // namespace Kolvi
