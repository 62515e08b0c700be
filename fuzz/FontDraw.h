#pragma once

#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

// Draws the input's first bytes with a font just read, at its own size, then
// larger and scaled down, wrapped; then measures them.
inline void DrawWithFont(Kolvi::ImageFont& font, const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
    Kolvi::MemoryImage screen;
    screen.Create(64, 32);
    Kolvi::Graphics g(&screen);
    g.SetFont(&font);
    g.DrawString(text, 3, 20);
    font.SetPointSize(font.GetPointSize() + 7);
    font.SetScale(0.5);
    g.DrawWrappedText(Kolvi::Rect(0, 0, 40, 0), text);
    font.StringWidth(text);
}
