#pragma once

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/CheckboxListener.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/ListListener.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/SliderListener.h"

#include <string>
#include <vector>

namespace KolviTest {

// Gives red, green, blue and alpha in decimal, so opaque black reads "0,0,0,255".
inline std::string ColorText(const Kolvi::Color& c)
{
    return std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," + std::to_string(c.mBlue) + ","
        + std::to_string(c.mAlpha);
}

// Every character mCharWidth wide (0 for characters in mZeroWidth); ascent 8,
// height 10. Logs each string drawn with its position and colour.
class FixedFont : public Kolvi::Font {
public:
    // Without a log the font still measures text, which is enough for tests that don't look at
    // drawing.
    explicit FixedFont(std::vector<std::string>* log = nullptr, int charWidth = 7)
        : mLog(log)
        , mCharWidth(charWidth)
    {
        mAscent = 8;
        mHeight = 10;
    }

    std::vector<std::string>* mLog;
    int mCharWidth;
    std::string mZeroWidth;

    // With the default width "Go" measures 14. If mZeroWidth holds '#', then "a#b" also measures
    // 14. An empty string measures 0.
    int StringWidth(const std::string& text) override
    {
        int width = 0;
        for (char c : text)
            width += mZeroWidth.find(c) == std::string::npos ? mCharWidth : 0;
        return width;
    }
    // Logs destination positions: the Graphics' translation added.
    void DrawString(Kolvi::Graphics* g, int x, int y, const std::string& text, const Kolvi::Color& color,
        const Kolvi::Rect&) override
    {
        if (mLog == nullptr)
            return;
        // The translation is cut to a whole number before x is added. The rectangle argument is
        // ignored and the clip is not consulted, so a string drawn under a narrow clip is still
        // logged in full.
        const int dx = static_cast<int>(g->mTransX) + x;
        const int dy = static_cast<int>(g->mTransY) + y;
        mLog->push_back(
            "text " + text + " " + std::to_string(dx) + "," + std::to_string(dy) + " " + ColorText(color));
    }
    // The copy shares the mLog pointer, so text drawn with it lands in the same vector. Width and
    // mZeroWidth are copied as they are now, and later changes to the original don't reach the
    // copy. The caller receives a raw pointer from new.
    Kolvi::Font* Duplicate() override { return new FixedFont(*this); }
};

// A plain image of a given size, as a face or a sheet.
class SizedImage : public Kolvi::Image {
public:
    // Sets just the size, no pixel data. Tests tell such images apart by address.
    SizedImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
};

// Every listener interface, each call logged as one line.
class ListenerLog : public Kolvi::ButtonListener,
                    public Kolvi::CheckboxListener,
                    public Kolvi::SliderListener,
                    public Kolvi::ScrollListener,
                    public Kolvi::ListListener,
                    public Kolvi::EditListener,
                    public Kolvi::DialogListener {
public:
    std::vector<std::string> mCalls;
    bool mAcceptText = true;

    // "%g" drops trailing zeros and keeps six significant digits, so 5.0 is logged as "5" and 0.5
    // as "0.5".
    static std::string Num(double value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }
    void Add(const std::string& call) { mCalls.push_back(call); }
    // Matches by prefix, so "ButtonPressed 7" also counts "ButtonPressed 7 1" and would count
    // "ButtonPressed 70". End the prefix with enough arguments to tell such calls apart.
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& c : mCalls)
            n += c.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }

    void ButtonPressed(int id, int clickCount) override
    {
        Add("ButtonPressed " + std::to_string(id) + " " + std::to_string(clickCount));
        // Calls the base version after logging, so whatever it sets off is logged after this
        // entry. The class name in front is needed, as a plain call would come back to this
        // override without end.
        ButtonListener::ButtonPressed(id, clickCount);
    }
    void ButtonPressed(int id) override { Add("ButtonPressed " + std::to_string(id)); }
    void ButtonReleased(int id) override { Add("ButtonReleased " + std::to_string(id)); }
    void ButtonHeld(int id) override { Add("ButtonHeld " + std::to_string(id)); }
    void ButtonHoverEnter(int id) override { Add("ButtonHoverEnter " + std::to_string(id)); }
    void ButtonHoverLeave(int id) override { Add("ButtonHoverLeave " + std::to_string(id)); }
    void CheckboxToggled(int id, bool checked) override
    {
        Add("CheckboxToggled " + std::to_string(id) + " " + (checked ? "1" : "0"));
    }
    void SliderMoved(int id, double value) override
    {
        Add("SliderMoved " + std::to_string(id) + " " + Num(value));
    }
    void ScrollMoved(int id, double value) override
    {
        Add("ScrollMoved " + std::to_string(id) + " " + Num(value));
    }
    void ListLineClicked(int id, int line, int clickCount) override
    {
        Add("ListLineClicked " + std::to_string(id) + " " + std::to_string(line) + " "
            + std::to_string(clickCount));
    }
    void ListClosed(int id) override { Add("ListClosed " + std::to_string(id)); }
    void ListHighlightMoved(int id, int oldLine, int newLine) override
    {
        Add("ListHighlightMoved " + std::to_string(id) + " " + std::to_string(oldLine) + " "
            + std::to_string(newLine));
    }
    void EditTextEntered(int id, const std::string& text) override
    {
        Add("EditTextEntered " + std::to_string(id) + " " + text);
    }
    // Leaves no entry in mCalls, so exact comparisons aren't disturbed by how often an edit asks.
    // Set mAcceptText to false to refuse every text.
    bool AcceptsText(int, const std::string&) override { return mAcceptText; }
    void DialogButtonPressed(int dialogId, int buttonId) override
    {
        Add("DialogButtonPressed " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    void DialogButtonReleased(int dialogId, int buttonId) override
    {
        Add("DialogButtonReleased " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
};

} // namespace KolviTest
