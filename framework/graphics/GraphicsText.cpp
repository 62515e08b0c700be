/*
 * Draws one line or a wrapped block of text and measures both. The wrapping loop works out where
 * each line ends and passes the range to DrawJustifiedString, which aligns it, splits it at colour
 * escapes and returns its width. An escape sets the object's current colour and leaves it set,
 * which is how a colour runs on from one wrapped line to the next. The height query runs the same
 * wrapping code on a temporary Graphics, so measured and drawn text break at the same places when
 * both have escapes on.
 */
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/StringUtil.h"

#include <algorithm>

namespace Kolvi {

namespace {

// Any character that is no hexadecimal digit counts as 0.
int HexValue(char c)
{
    return std::max(0, HexDigitValue(c));
}

// Reads at and at + 1, so the caller checks the range first. "FF" gives 15 * 16 + 15 = 255.
int HexByte(const std::string& text, size_t at)
{
    return HexValue(text[at]) * 16 + HexValue(text[at + 1]);
}

} // namespace

// Justification 0 centres, 1 aligns right and any other value starts at x. The return value is the
// width of the text without its escapes; with draw false nothing is drawn and mColor stays as it
// is.
int Graphics::DrawJustifiedString(
    const std::string& text, int x, int y, int width, int justification, bool draw, int offset, int length)
{
    if (mFont == nullptr)
        return 0;
    if (draw && (justification == 0 || justification == 1)) {
        // Passing -1 and false keeps this measuring call from recursing again. For a width of 100
        // and text of 40, x moves by 30 when centred and by 60 when right-aligned; text wider than
        // the limit gets a negative shift.
        const int measured = DrawJustifiedString(text, x, y, width, -1, false, offset, length);
        x += justification == 0 ? (width - measured) / 2 : width - measured;
    }

    const size_t size = text.size();
    const size_t start = static_cast<size_t>(std::max(offset, 0));
    size_t end = size;
    // A negative length, or one that runs past the end, means the rest of the text.
    if (length >= 0 && start + static_cast<size_t>(length) <= size)
        end = start + static_cast<size_t>(length);

    std::string segment;
    int passed = 0;
    size_t i = start;
    while (i < end) {
        const char c = text[i];
        if (c == '^' && mColorEscapes) {
            if (i + 1 < end && text[i + 1] == '^') {
                segment += '^';
                i += 2;
                continue;
            }
            // An escape takes 8 characters: the caret, six hex digits and one closing character
            // that is skipped unread.
            if (i + 8 > end)
                break; // a cut-off escape: it and the rest are dropped
            if (draw) {
                // The text collected so far belongs to the old colour, so it goes out before
                // mColor changes. The alpha is kept.
                DrawString(segment, x + passed, y);
                mColor
                    = Color(HexByte(text, i + 1), HexByte(text, i + 3), HexByte(text, i + 5), mColor.mAlpha);
            }
            passed += mFont->StringWidth(segment);
            segment.clear();
            i += 8;
            continue;
        }
        segment += c;
        ++i;
    }
    if (draw)
        DrawString(segment, x + passed, y);
    return passed + mFont->StringWidth(segment);
}

int Graphics::DrawWrappedText(
    const Rect& rect, const std::string& text, int lineSpacing, int justification, int* maxWidth)
{
    if (mFont == nullptr) {
        if (maxWidth != nullptr)
            *maxWidth = 0;
        return 0;
    }
    const Color savedColor = mColor;
    int baseline = mFont->GetAscent() - mFont->GetAscentPadding();
    if (lineSpacing == -1)
        lineSpacing = mFont->GetLineSpacing();

    const int size = static_cast<int>(text.size());
    int i = 0;
    int lineStart = 0;
    int lineWidth = 0;
    char previous = 0;
    int breakAt = -1;
    int widest = 0;
    // Each pass either adds a character to the line or ends the line and sets i to where the next
    // one starts.
    while (i < size) {
        char c = text[i];
        bool lineFeed = false;
        if (c == '^' && mColorEscapes && i + 1 < size) {
            if (text[i + 1] != '^') {
                i += 8; // an escape has no width and is no break point
                continue;
            }
            ++i; // "^^" is measured as one caret
        } else if (c == ' ') {
            breakAt = i;
        } else if (c == '\n') {
            breakAt = i;
            // One more than the limit forces the break below.
            lineWidth = rect.mWidth + 1;
            lineFeed = true;
            ++i;
        }
        lineWidth += mFont->CharWidthKern(c, previous);
        previous = c;

        // A line feed always ends the line, even when a negative kerning or
        // spacing pulled the width back under the limit.
        if (lineWidth > rect.mWidth || lineFeed) {
            int count;
            if (breakAt != -1) {
                count = breakAt - lineStart;
                const bool atLineFeed = text[breakAt] == '\n';
                i = breakAt + 1;
                if (!atLineFeed) {
                    // Spaces at a wrap are swallowed so the next line starts with a word; those
                    // after a line feed stay as indentation.
                    while (i < size && text[i] == ' ')
                        ++i;
                }
            } else {
                if (i == lineStart)
                    ++i; // every line holds at least one character
                count = i - lineStart;
            }
            const int drawn = DrawJustifiedString(
                text, rect.mX, rect.mY + baseline, rect.mWidth, justification, true, lineStart, count);
            widest = std::max(widest, drawn);
            baseline += lineSpacing;
            lineStart = i;
            lineWidth = 0;
            previous = 0;
            breakAt = -1;
        } else {
            ++i;
        }
    }
    // Text that ends in a line feed gets no extra empty line.
    if (lineStart < size) {
        const int drawn = DrawJustifiedString(
            text, rect.mX, rect.mY + baseline, rect.mWidth, justification, true, lineStart, size - lineStart);
        widest = std::max(widest, drawn);
        baseline += lineSpacing;
    }

    mColor = savedColor;
    if (maxWidth != nullptr)
        *maxWidth = widest;
    // Takes back the spacing added after the last line. With a first baseline of 10, spacing 15
    // and descent 3, two lines give 3 + 40 - 15 = 28.
    return mFont->GetDescent() + baseline - lineSpacing;
}

int Graphics::GetWrappedTextHeight(int width, const std::string& text, int lineSpacing, int* maxWidth)
{
    Graphics scratch;
    scratch.mFont = mFont;
    scratch.mColorEscapes = true;
    return scratch.DrawWrappedText(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth);
}

} // namespace Kolvi
