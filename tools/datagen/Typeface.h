#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi::Paint {
struct Canvas;
}

namespace Kolvi::Datagen {

using Paint::Canvas;

// DejaVu Sans (or Sans Bold) at one pixel size, through FreeType: glyphs of
// Windows-1252 bytes as antialiased coverage, their advances and the face's
// kerning. The one outside input of the data set.
class Typeface {
public:
    struct Glyph {
        bool mPresent = false; // the face has a glyph for the byte
        int mAdvance = 0; // whole pixels
        int mLeft = 0; // bitmap's offset from the pen
        int mTop = 0; // bitmap's top row above the baseline
        int mWidth = 0;
        int mRows = 0;
        std::vector<uint8_t> mCoverage; // mWidth x mRows
    };

    Typeface(bool bold, int pixelSize);
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;
    ~Typeface();

    bool IsLoaded() const { return mFace != nullptr; }
    const std::string& Error() const { return mError; }
    int Ascender() const { return mAscender; }
    int Descender() const { return mDescender; } // positive, below the baseline
    int LineHeight() const { return mAscender + mDescender; }

    const Glyph& GetGlyph(uint8_t byte);
    // Extra advance in pixels when right follows left (0 for most pairs).
    int Kerning(uint8_t left, uint8_t right);
    bool HasKerning() const;
    int Measure(const std::string& text);
    // The text with its baseline at y, left edge at x.
    void Draw(Canvas& canvas, int x, int y, const std::string& text, uint32_t color);
    // The text centred in the box, whole even where it is wider.
    void DrawCentred(Canvas& canvas, int x, int y, int width, int height, const std::string& text, uint32_t color);

private:
    void* mFace = nullptr; // FT_Face
    std::string mError;
    int mAscender = 0;
    int mDescender = 0;
    std::array<Glyph, 256> mGlyphs;
    std::array<bool, 256> mRendered {};
};

} // namespace Kolvi::Datagen
