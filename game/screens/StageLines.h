#pragma once

#include <cstdint>
#include <vector>

namespace Kolvi {

class Font;
class Graphics;

// A letter of a bobbing line: it moves one pixel at a time out to its target
// offset and back to rest, then picks a new target.
struct BobbingLetter {
    char mChar = 0;
    int32_t mX = 0;
    int32_t mState = 0; // 0 moving away from rest, 1 returning
    int32_t mTarget = 0; // -9 to -1 (up) or 1 to 9 (down)
    int32_t mOffset = 0; // current vertical offset, px
};

// A line of large text centred on the 800-pixel screen.
struct BobbingLine {
    std::vector<BobbingLetter> mLetters;
    int32_t mX = 0; // left edge
    int32_t mY = 0;
    int32_t mHeight = 0; // the font's
    Font* mFont = nullptr; // not owned
};

// A new target for the letter, drawn from Rand: two draws.
void RandomizeTarget(BobbingLetter& letter);
// Lays text out as the line at y, centred on 800 pixels with 4 pixels between
// characters; each letter draws three unused numbers and then its target. A
// null or empty text leaves the line alone.
void LayoutLine(BobbingLine& line, const char* text, int32_t y, Font* font);
// Every 6th tick each letter moves one pixel.
void AnimateLine(BobbingLine& line, int32_t tick);
// Each letter in the line's font in white, moved right by dx.
void DrawLine(const BobbingLine& line, Graphics* g, int32_t dx);

} // namespace Kolvi
