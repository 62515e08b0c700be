#pragma once

#include "tools/datagen/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi::Datagen {

struct CatalogueEntry;

// A text lettered on a picture: DejaVu Sans centred in a box of the cel,
// at the largest size up to mPixelSize at which it lies in the box whole,
// outline and shadow included. Nothing of it is ever cut: a text that does
// not fit even at the smallest size is the data-set check's to report.
struct PictureText {
    std::string mText;
    int mX = 0; // the box, relative to the cel
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mPixelSize = 0; // wanted
    bool mBold = true;
    uint32_t mColour = 0;
    bool mOutlined = false; // a dark outline and a soft shadow round the letters
    uint32_t mOutlineColour = 0;
};

// The smallest size a picture's text is lettered at.
constexpr int kSmallestLetters = 8;

// The texts lettered on cel `cel` of `cels` of an entry (buttons, logos,
// labels); none for the other pictures.
std::vector<PictureText> PictureTexts(const CatalogueEntry& entry, int cel, int cels);

// The size the text is lettered at: the largest from its wanted size down
// to kSmallestLetters whose ink lies in its box, else kSmallestLetters.
int FittedPixelSize(const PictureText& text);

// The text lettered at a size, with its box at (margin, margin) of a canvas
// margin pixels larger than the box on every side.
Canvas LetterText(const PictureText& text, int pixelSize, int margin);

// Letters the text on the canvas, at its fitted size, into its box moved
// to (celX, celY); nothing is painted outside the box.
void PaintPictureText(Canvas& canvas, int celX, int celY, const PictureText& text);

// Pixels with ink outside the box of a LetterText canvas.
int InkOutsideBox(const Canvas& lettered, int margin);

} // namespace Kolvi::Datagen
