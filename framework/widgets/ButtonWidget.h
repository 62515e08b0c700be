#pragma once

#include "framework/geometry/Color.h"
#include "framework/geometry/Rect.h"
#include "framework/widgets/Widget.h"

#include <string>

namespace Kolvi {

class ButtonListener;
class Font;
class Graphics;
class Image;

// A push button: a drawn grey face or faces from images, a label, and an over
// face that can fade in and out. Reports presses, releases, holds and hovering
// to its listener with its id. Colour 0 is the label, colour 1 the label under
// the mouse (and of a pressed image button), colour 2 the label of a pressed
// drawn button.
class ButtonWidget : public Widget {
public:
    int mId;
    std::string mLabel;
    int mLabelJustify = 0; // 0 centred, 1 right, anything else left
    Font* mFont = nullptr; // owned
    Image* mButtonImage = nullptr; // not owned; also the sheet the rectangles cut
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    bool mInverted = false;
    bool mBtnNoDraw = false;
    bool mFrameNoDraw = false;
    ButtonListener* mButtonListener; // not owned, never null
    double mOverAlpha = 0;
    double mOverAlphaSpeed = 0; // fade-out step per update
    double mOverAlphaFadeInSpeed = 0;
    int mTextOffsetY = 0;
    int mTextOffsetX = 0;
    Color mColor { 255, 255, 255, 255 };
    bool mColorize = false;

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseReleased(int x, int y) override;

    // Draws the cel of mButtonImage when the cel has a width, else the image
    // passed, whole.
    virtual void DrawFacePart(Graphics* g, Image* image, const Rect& cel, int x, int y);
    // Keeps a copy of the font (null clears it).
    virtual void SetFont(Font* font);
    virtual bool IsButtonDown();

    static bool HaveButtonImage(Image* image, const Rect& rect);

protected:
    // Where the label goes without offsets: 0, 0 without a font.
    void LabelPosition(int& x, int& y);
    // The dirty rule of entering and leaving.
    void MarkDirtyForHover();
};

} // namespace Kolvi
