#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kolvi {

// Where the stand-in system fonts are looked for.
inline constexpr const char* DEFAULT_TEXT_FONT_FOLDER = "/usr/share/fonts/truetype/dejavu/";

// What a system font is asked for; the face name picks a font file.
struct TextFontDesc {
    std::string mFace;
    int mPointSize = 0;
    int mCharSet = 0; // kept for copies; byte strings are always read as Windows-1252
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    int mDotsPerInch = 96;
    std::string mFontFolder = DEFAULT_TEXT_FONT_FOLDER;
};

// A pixel buffer text is drawn into: 16-bit (565 or 555) or 32-bit words,
// each channel found by its mask. Bits outside the three masks are kept.
struct TextPixels {
    void* mBits = nullptr;
    int mPitch = 0; // bytes from one row to the next
    int mWidth = 0;
    int mHeight = 0;
    int mBitsPerPixel = 32; // 16 or 32
    uint32_t mRedMask = 0xFF0000;
    uint32_t mGreenMask = 0xFF00;
    uint32_t mBlueMask = 0xFF;
};

// A clip rectangle in buffer pixels.
struct TextClip {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
};

// GDI's MulDiv: a x b / c rounded half away from zero, -1 when c is 0.
int MulDivRound(int a, int b, int c);

// The font file a face name resolves to (without the folder), for the given styles.
std::string TextFontFileName(const std::string& face, bool bold, bool italic);

// An operating-system style font: byte strings measured with whole-pixel
// per-character advances (no kerning) and drawn antialiased over a
// transparent background. Everything is rendered when the font is made, so
// a font may be used from any thread afterwards. A font whose file cannot be
// read measures 0 and draws nothing.
class TextFont {
public:
    static std::unique_ptr<TextFont> Create(const TextFontDesc& desc);

    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;
    ~TextFont();

    const TextFontDesc& GetDesc() const { return mDesc; }
    bool IsLoaded() const { return mLoaded; }
    // points x dots per inch / 72, rounded.
    int GetPixelSize() const { return mPixelSize; }
    // The character height the font is asked for: minus the pixel size.
    int GetCharHeight() const { return -mPixelSize; }
    int GetAscent() const { return mAscent; }
    int GetDescent() const { return mDescent; }
    int GetHeight() const { return mAscent + mDescent; }

    int GetAdvance(uint8_t byte) const { return mGlyphs[byte].mAdvance; }
    // The sum of the advances.
    int MeasureString(const std::string& text) const;

    // Draws text with the top of its character cell at (x, top) in the colour
    // (red, green, blue), within the clip rectangle and the buffer.
    void DrawString(const TextPixels& pixels, const TextClip& clip, int x, int top, const std::string& text,
        int red, int green, int blue) const;

private:
    struct Glyph {
        int mAdvance = 0;
        int mLeft = 0; // bitmap's offset from the pen
        int mTop = 0; // bitmap's top row above the baseline
        int mWidth = 0;
        int mRows = 0;
        std::vector<uint8_t> mCoverage; // mWidth x mRows, 0..255
    };

    explicit TextFont(const TextFontDesc& desc);
    void Load();

    TextFontDesc mDesc;
    bool mLoaded = false;
    int mPixelSize = 0;
    int mAscent = 0;
    int mDescent = 0;
    int mUnderlineOffset = 0; // rows below the baseline
    int mUnderlineThickness = 0;
    std::array<Glyph, 256> mGlyphs;
};

} // namespace Kolvi
