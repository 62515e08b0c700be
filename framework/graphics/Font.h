#pragma once

#include "framework/geometry/Color.h"
#include "framework/geometry/Rect.h"

#include <string>

namespace Kolvi {

class Graphics;

// Four metrics, width measuring and string drawing through a Graphics. x and
// y of DrawString are in the caller's coordinates (the font adds the
// Graphics' translation) and y is the baseline; clip is in destination pixels.
class Font {
public:
    int mAscent = 0; // top of a line to the baseline
    int mAscentPadding = 0; // taken off the ascent for the first line of wrapped text
    int mHeight = 0;
    int mLineSpacingOffset = 0; // added to the height between baselines

    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;

    virtual int GetAscent() { return mAscent; }
    virtual int GetAscentPadding() { return mAscentPadding; }
    virtual int GetDescent() { return mHeight - mAscent; }
    virtual int GetHeight() { return mHeight; }
    virtual int GetLineSpacingOffset() { return mLineSpacingOffset; }
    virtual int GetLineSpacing() { return mHeight + mLineSpacingOffset; }
    virtual int StringWidth(const std::string&) { return 0; }
    virtual int CharWidth(char c) { return StringWidth(std::string(1, c)); }
    virtual int CharWidthKern(char c, char /*previous*/) { return CharWidth(c); }
    virtual void DrawString(Graphics*, int /*x*/, int /*y*/, const std::string&, const Color&, const Rect&) {
    }
    // A new heap copy of the same kind, owned by the caller.
    virtual Font* Duplicate() = 0;
};

} // namespace Kolvi
