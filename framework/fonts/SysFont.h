#pragma once

#include "framework/graphics/Font.h"

#include <memory>
#include <string>

namespace Kolvi {

class FontHost;
class TextFont;

// An operating-system font. It measures byte strings with whole-pixel
// advances and draws only onto images kept on a display surface (those that
// offer DisplayTarget); on any other destination it draws nothing.
class SysFont : public Font {
public:
    std::unique_ptr<TextFont> mFontHandle; // never null
    FontHost* mApp = nullptr;

    // The size in pixels is pointSize x 96 / 72, rounded.
    SysFont(FontHost* app, const std::string& face, int pointSize, int charSet = 0, bool bold = false,
        bool italic = false, bool underline = false);
    // A new handle made from the other's description.
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    int StringWidth(const std::string& text) override;
    void DrawString(
        Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip) override;
    Font* Duplicate() override;

    // The character height the font was asked for: minus its pixel size.
    int GetCharHeight() const;
};

} // namespace Kolvi
