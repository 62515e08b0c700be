#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetFlags.h"

#include <climits>
#include <memory>
#include <string>

namespace Kolvi {

class DialogButton;
class DialogListener;
class Font;
class Graphics;
class Image;

// A box with a header line, word-wrapped lines, an optional footer and up to
// two buttons (ids 1000 and 1001), drawn from a nine-patch image or as a
// framed grey box with a shadow. It can be dragged with the left button, can
// be modal, and keeps the id of the button released as its result. The
// buttons are not its children: they join the manager beside it.
class Dialog : public Widget, public ButtonListener {
public:
    static constexpr int ID_YES = 1000;
    static constexpr int ID_NO = 1001;
    // mResult while no button has been released.
    static constexpr int RESULT_UNSET = INT_MAX;

    // Not owned; null until the dialog joins a manager, which gives it its
    // application's listener unless one was set.
    DialogListener* mDialogListener;
    Image* mComponentImage; // not owned; null for the drawn look
    DialogButton* mYesButton = nullptr; // owned
    DialogButton* mNoButton = nullptr; // owned
    std::string mDialogHeader;
    std::string mDialogFooter;
    std::string mDialogLines;
    int mButtonMode;
    Font* mHeaderFont = nullptr; // owned
    Font* mLinesFont = nullptr; // owned
    int mTextAlign = 0;
    int mLineSpacingOffset = 0;
    int mButtonHeight;
    Insets mBackgroundInsets;
    Insets mContentInsets { 24, 24, 24, 24 };
    int mSpaceAfterHeader = 10;
    bool mDragging = false;
    int mDragMouseX = 0;
    int mDragMouseY = 0;
    int mId;
    bool mIsModal;
    int mResult = RESULT_UNSET;
    int mButtonHorzSpacing = 8;
    int mButtonSidePadding = 0;

    // Button modes: 1 "YES" and "NO", 2 "OK" and "CANCEL", 3 one button
    // labelled with the footer; anything else no buttons.
    Dialog(Image* componentImage, Image* buttonImage, int id, bool modal, const std::string& header,
        const std::string& lines, const std::string& footer, int buttonMode);
    ~Dialog() override;

    virtual void SetButtonFont(Font* font);
    virtual void SetHeaderFont(Font* font);
    virtual void SetLinesFont(Font* font);
    virtual int GetPreferredHeight(int width);
    virtual bool IsModal();
    // Runs the application's loop until a button is released, the dialog
    // leaves the manager or the loop ends; with autoKill the dialog is then
    // closed. Returns the result.
    virtual int RunUntilResult(bool autoKill);

    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    using Widget::Resize;
    void SetColor(int index, const Color& color) override;
    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void OrderChanged() override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseReleased(int x, int y) override;

    void ButtonPressed(int id, int clickCount) override;
    void ButtonPressed(int id) override;
    void ButtonReleased(int id) override;

private:
    // What a running RunUntilResult learns when the dialog is deleted under it.
    struct RunWatch {
        bool mDeleted = false;
        int mResult = RESULT_UNSET;
    };
    std::shared_ptr<RunWatch> mRunWatch;

    void EnsureFonts();
};

} // namespace Kolvi
