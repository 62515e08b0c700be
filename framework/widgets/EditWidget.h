#pragma once

#include "framework/widgets/Widget.h"

#include <list>
#include <string>

namespace Kolvi {

class EditListener;
class Font;
class Graphics;

// A single-line text field: a blinking caret while it has the focus, a
// selection made with the mouse or with Shift, word-wise moves with Ctrl,
// copy, cut and paste through the application's clipboard, one level of
// undo, an optional password character and limits on characters and pixels.
// Colour 0 is the background it lies on, 2 the text, 3 the caret and
// selection fill, 4 the text over them.
class EditWidget : public Widget {
public:
    // An extra font the text must also fit; width 0 or below means mMaxPixels.
    struct WidthCheck {
        Font* mFont = nullptr; // owned
        int mWidth = 0;
    };

    int mId;
    std::string mString;
    std::string mPasswordDisplayString;
    Font* mFont = nullptr; // owned
    std::list<WidthCheck> mWidthCheckList;
    EditListener* mEditListener; // not owned, never null
    bool mShowingCursor = false;
    bool mDrawSelOverride = false;
    int mCursorPos = 0;
    int mHilitePos = -1; // other end of the selection, -1 for none
    int mBlinkAcc = 0;
    int mBlinkDelay = 40;
    int mLeftPos = 0; // first character shown
    int mMaxChars = -1;
    int mMaxPixels = -1;
    char mPasswordChar = 0;
    std::string mUndoString;
    int mUndoCursor = 0;
    int mUndoHilitePos = 0;
    int mLastModifyIdx = 0; // merges typing runs into one undo step

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    virtual void ProcessKey(int key, char c);
    virtual void SetFont(Font* font, Font* widthCheckFont = nullptr);
    // Selects the whole text, caret at its end.
    virtual void SetText(const std::string& text, bool leftPosToZero);
    virtual bool IsWordChar(char c);
    virtual int GetCharAt(int x, int y);
    virtual void ScrollToCaret(bool bigJump);

    void AddWidthCheckFont(Font* font, int width);
    // The text as shown: password characters in place of every character
    // when a password character is set.
    const std::string& VisibleText();
    void EnforceMaxPixels();

    void MarkDirty() override;
    using Widget::MarkDirty;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    using Widget::Resize;
    bool WantsFocus() override;
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(char c) override;
    void KeyDown(int key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;

private:
    bool HasSelection() const { return mHilitePos != -1 && mHilitePos != mCursorPos; }
    // Removes the selected text; the caret goes to where it began.
    void DeleteSelection();
    // The width of part of the shown text in mFont; 0 without a font.
    int ShownWidth(int from, int to);
    bool IsKeyHeld(int key) const;
};

} // namespace Kolvi
