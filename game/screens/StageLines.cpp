/*
 * Turns a text into separately placed letters that bob up and down, each on its own course.
 * LayoutLine places the letters and gives each a first target, AnimateLine moves their offsets on,
 * and DrawLine only reads the result. All progress lives in the caller's BobbingLine, so a line
 * must be laid out before the other two have anything to work on.
 */
#include "game/screens/StageLines.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/Random.h"

#include <string>

namespace Kolvi {

namespace {

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kLetterGap = 4;
constexpr int32_t kBobPeriod = 6;

int32_t CharWidth(Font* font, char c)
{
    return font != nullptr ? font->CharWidth(c) : 0;
}

} // namespace

void RandomizeTarget(BobbingLetter& letter)
{
    letter.mState = 0;
    // Two of three remainders choose a positive target, so letters dip more often than they rise.
    // Adding or subtracting 1 keeps 0 out: a remainder of 8 gives 9 or -9.
    if (Rand() % 3 != 0)
        letter.mTarget = Rand() % 9 + 1;
    else
        letter.mTarget = -(Rand() % 9) - 1;
}

void LayoutLine(BobbingLine& line, const char* text, int32_t y, Font* font)
{
    if (text == nullptr || text[0] == '\0')
        return;
    line.mY = y;
    line.mFont = font;
    line.mLetters.clear();
    int32_t width = 0;
    for (const char* p = text; *p != '\0'; ++p)
        width += CharWidth(font, *p) + kLetterGap;
    // The width counts a gap after the last letter too: two 10-pixel letters make 28, so the line
    // starts at 386.
    line.mX = (kScreenWidth - width) >> 1;
    int32_t x = line.mX;
    for (const char* p = text; *p != '\0'; ++p) {
        BobbingLetter letter;
        letter.mChar = *p;
        letter.mX = x;
        x += CharWidth(font, *p) + kLetterGap;
        // Three numbers nobody uses; the random sequence still advances.
        (void)(Rand() % 160);
        (void)(Rand() % 2);
        (void)(Rand() % 250);
        RandomizeTarget(letter);
        line.mLetters.push_back(letter);
    }
    line.mHeight = font != nullptr ? font->GetHeight() : 0;
}

void AnimateLine(BobbingLine& line, int32_t tick)
{
    if (tick % kBobPeriod != 0)
        return;
    for (BobbingLetter& letter : line.mLetters) {
        if (letter.mState == 0) {
            // With target 3 a letter takes three steps out, one step only to switch state, three
            // steps back and one to draw a new target: eight steps, or 48 ticks.
            if (letter.mTarget < 0 && letter.mTarget < letter.mOffset)
                --letter.mOffset;
            else if (letter.mTarget > 0 && letter.mTarget > letter.mOffset)
                ++letter.mOffset;
            else
                letter.mState = 1;
        } else if (letter.mOffset < 0 && letter.mTarget < 0) {
            ++letter.mOffset;
        } else if (letter.mOffset > 0 && letter.mTarget > 0) {
            --letter.mOffset;
        } else {
            RandomizeTarget(letter);
        }
    }
}

void DrawLine(const BobbingLine& line, Graphics* g, int32_t dx)
{
    g->SetFont(line.mFont);
    g->SetColor(Color(255, 255, 255, 255));
    for (const BobbingLetter& letter : line.mLetters)
        g->DrawString(std::string(1, letter.mChar), letter.mX + dx, line.mY + letter.mOffset);
}

} // namespace Kolvi
