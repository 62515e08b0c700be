/*
 * Lays out, draws and drags a message box and carries its answer back to the caller. The buttons
 * stand beside the dialog in the manager, so attaching, detaching, resizing and reordering the
 * dialog each repeat the step for them. A released button comes back through ButtonReleased, which
 * stores mResult and then tells the listener; RunUntilResult pumps the application until that
 * result appears. Because the dialog can be deleted during that loop, the destructor leaves the
 * result in a shared RunWatch.
 */
#include "framework/widgets/Dialog.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ControlFonts.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Kolvi {

namespace {

// Shared by every dialog: 0 header, 1 lines, 2 footer, 3 button label,
// 4 button label under the mouse, 5 fill and 6 outline of the drawn look.
// A dialog made without a button image turns 3 and 4 black for all that
// follow.
int gDialogColors[7][3] = {
    { 0, 0, 0 },
    { 0, 0, 0 },
    { 0, 0, 0 },
    { 255, 255, 255 },
    { 255, 255, 255 },
    { 80, 80, 80 },
    { 255, 255, 255 },
};

// How far a dialog may leave the screen, and where its grab point stays.
constexpr int kDragMargin = 8;

} // namespace

Dialog::Dialog(Image* componentImage, Image* buttonImage, int id, bool modal, const std::string& header,
    const std::string& lines, const std::string& footer, int buttonMode)
    : mDialogListener(nullptr)
    , mComponentImage(componentImage)
    , mDialogHeader(header)
    , mDialogFooter(footer)
    , mDialogLines(lines)
    , mButtonMode(buttonMode)
    , mButtonHeight(buttonImage != nullptr ? buttonImage->mHeight : 24)
    , mId(id)
    , mIsModal(modal)
{
    // Only modes 1 and 2 make both buttons. Mode 3 makes mYesButton alone, and other modes leave
    // both null, which is why each later use tests the pointers.
    if (buttonMode == 1 || buttonMode == 2) {
        mYesButton = new DialogButton(buttonImage, ID_YES, this);
        mYesButton->mLabel = buttonMode == 1 ? "YES" : "OK";
        mNoButton = new DialogButton(buttonImage, ID_NO, this);
        mNoButton->mLabel = buttonMode == 1 ? "NO" : "CANCEL";
    } else if (buttonMode == 3) {
        mYesButton = new DialogButton(buttonImage, ID_YES, this);
        mYesButton->mLabel = footer;
    }

    mHasTransparencies = true;
    mHasAlpha = true;
    mPriority = 1;
    // A dialog's drawing is not cut to its rectangle: the game's dialogs
    // dim the whole window behind them from their own Draw.
    mClip = false;

    if (buttonImage == nullptr) {
        for (int i = 3; i <= 4; ++i)
            gDialogColors[i][0] = gDialogColors[i][1] = gDialogColors[i][2] = 0;
    }
    // After the buttons exist, so that colours 3 and 4 reach their labels.
    SetColors(gDialogColors, 7);
}

Dialog::~Dialog()
{
    // A RunUntilResult further up the stack holds its own reference to the watch, so the result
    // outlives the dialog's memory.
    if (mRunWatch != nullptr) {
        mRunWatch->mDeleted = true;
        mRunWatch->mResult = mResult;
    }
    delete mYesButton;
    delete mNoButton;
    delete mHeaderFont;
    delete mLinesFont;
}

// Measuring and drawing both call this before they use the fonts. Making them this late means that
// a dialog given its fonts beforehand creates no defaults.
void Dialog::EnsureFonts()
{
    if (mHeaderFont == nullptr)
        mHeaderFont = MakeControlFont(14, 0);
    if (mLinesFont == nullptr)
        mLinesFont = MakeControlFont(12, 0);
}

void Dialog::SetButtonFont(Font* font)
{
    if (mYesButton != nullptr)
        mYesButton->SetFont(font);
    if (mNoButton != nullptr)
        mNoButton->SetFont(font);
}

// Keeps a duplicate, so the caller's font stays the caller's. Null brings back the default at the
// next measuring or drawing.
void Dialog::SetHeaderFont(Font* font)
{
    delete mHeaderFont;
    mHeaderFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::SetLinesFont(Font* font)
{
    delete mLinesFont;
    mLinesFont = font != nullptr ? font->Duplicate() : nullptr;
}

bool Dialog::IsModal()
{
    return mIsModal;
}

// Adds up the blocks from top to bottom, with a gap only where something stands above. With zero
// background insets, the default content insets and nothing but 24 pixel buttons, that is 48 + 24
// + 8 = 80.
int Dialog::GetPreferredHeight(int width)
{
    EnsureFonts();
    int height
        = mContentInsets.mTop + mContentInsets.mBottom + mBackgroundInsets.mTop + mBackgroundInsets.mBottom;
    bool somethingBefore = false;
    if (!mDialogHeader.empty()) {
        height += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        somethingBefore = true;
    }
    if (!mDialogLines.empty()) {
        if (somethingBefore)
            height += mSpaceAfterHeader;
        Graphics g;
        g.SetFont(mLinesFont);
        // Has to equal the wrap width in Draw, or the lines would break at other places than
        // measured. The 4 is a margin of 2 on each side: a width of 300 with content insets of 24
        // and no background insets leaves 248.
        const int textWidth = width - mContentInsets.mLeft - mContentInsets.mRight - mBackgroundInsets.mLeft
            - mBackgroundInsets.mRight - 4;
        height += MeasureWordWrapped(
            &g, textWidth, mDialogLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset);
        somethingBefore = true;
    }
    // In mode 3 the footer is the button's label and takes no line of its own.
    if (!mDialogFooter.empty() && mButtonMode != 3) {
        if (somethingBefore)
            height += 8;
        height += mHeaderFont->GetLineSpacing();
        somethingBefore = true;
    }
    if (mYesButton != nullptr || mNoButton != nullptr) {
        if (somethingBefore)
            height += 8;
        height += mButtonHeight + 8;
    }
    return height;
}

void Dialog::Draw(Graphics* g)
{
    EnsureFonts();
    const Insets& back = mBackgroundInsets;
    const Insets& content = mContentInsets;

    if (mComponentImage != nullptr) {
        g->DrawNinePatch(Rect(back.mLeft, back.mTop, mWidth - back.mRight - back.mLeft,
                             mHeight - back.mBottom - back.mTop),
            mComponentImage);
    } else {
        g->SetColor(GetColor(6, Color(255, 255, 255)));
        g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g->SetColor(GetColor(5, Color(80, 80, 80)));
        g->FillRect(13, 13, mWidth - 26, mHeight - 26);
        // Half-transparent strips form the shadow of the box shifted by 12 right and down. The
        // right strip ends at mHeight - 12, where the bottom one begins, so the corner is not
        // darkened twice.
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g->FillRect(24, mHeight - 12, mWidth - 24, 12);
    }

    int y = content.mTop + back.mTop;
    if (!mDialogHeader.empty()) {
        const int ascent = mHeaderFont->GetAscent();
        // Text is placed by its baseline, with the font's padding above the letters taken off.
        // From y = 24 with ascent 14, padding 2 and height 18 the baseline is 36, and the next
        // block starts at 36 - 14 + 18 + 10 = 50, the same advance that GetPreferredHeight counts.
        const int baseline = y + ascent - mHeaderFont->GetAscentPadding();
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(0));
        DrawCenteredLine(g, baseline, mDialogHeader);
        y = baseline - ascent + mHeaderFont->GetHeight() + mSpaceAfterHeader;
    }

    g->SetFont(mLinesFont);
    g->SetColor(GetColor(1));
    y += DrawWordWrapped(g,
        Rect(back.mLeft + content.mLeft + 2, y,
            mWidth - content.mRight - back.mLeft - content.mLeft - back.mRight - 4, 0),
        mDialogLines, 20, mTextAlign);

    if (!mDialogFooter.empty() && mButtonMode != 3) {
        y += mHeaderFont->GetLineSpacing() + 8;
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(2));
        DrawCenteredLine(g, y, mDialogFooter);
    }
}

void Dialog::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    const Insets& back = mBackgroundInsets;
    const Insets& content = mContentInsets;
    const int buttonHeight = mButtonHeight;
    // The buttons are siblings of the dialog, so their positions start from its x and y and not
    // from zero.
    const int top = y + height - content.mBottom - back.mBottom - buttonHeight;
    if (mYesButton != nullptr && mNoButton != nullptr) {
        // Two buttons share what the insets, side padding and gap leave. For a width of 300,
        // content insets of 24, no background insets and a gap of 8, each gets (300 - 48 - 8) / 2
        // = 122; they start at x + 24 and x + 154, and the second ends at x + 276.
        const int buttonWidth = (width - 2 * mButtonSidePadding - content.mRight - back.mRight - back.mLeft
                                    - content.mLeft - mButtonHorzSpacing)
            / 2;
        const int yesX = x + back.mLeft + content.mLeft + mButtonSidePadding;
        mYesButton->Resize(yesX, top, buttonWidth, buttonHeight);
        mNoButton->Resize(yesX + buttonWidth + mButtonHorzSpacing, top, buttonWidth, buttonHeight);
    } else if (mYesButton != nullptr) {
        // A single button fills the whole inner width; mButtonSidePadding is not applied to it.
        mYesButton->Resize(x + back.mLeft + content.mLeft, top,
            width - content.mRight - back.mRight - back.mLeft - content.mLeft, buttonHeight);
    }
}

// Colours 3 and 4 also go to the buttons as their colours 0 and 1, which DialogButton uses for the
// label at rest and under the mouse.
void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    if (index == 3 || index == 4) {
        const int buttonIndex = index - 3;
        if (mYesButton != nullptr)
            mYesButton->SetColor(buttonIndex, color);
        if (mNoButton != nullptr)
            mNoButton->SetColor(buttonIndex, color);
    }
}

void Dialog::AttachedToManager(WidgetManager* manager)
{
    Widget::AttachedToManager(manager);
    // Reporting to the application unless told otherwise: the application is
    // known once the dialog is in its manager, before any button can be used.
    if (mDialogListener == nullptr && manager->mApp != nullptr)
        mDialogListener = manager->mApp->GetDialogListener();
    if (mYesButton != nullptr)
        manager->AddWidget(mYesButton);
    if (mNoButton != nullptr)
        manager->AddWidget(mNoButton);
}

void Dialog::DetachedFromManager(WidgetManager* manager)
{
    Widget::DetachedFromManager(manager);
    if (mYesButton != nullptr)
        manager->RemoveWidget(mYesButton);
    if (mNoButton != nullptr)
        manager->RemoveWidget(mNoButton);
}

// Moving the dialog alone in the stacking order could leave it covering its own buttons, so they
// are put in front of it again. Outside a manager there is no order to keep.
void Dialog::OrderChanged()
{
    WidgetManager* manager = mWidgetManager;
    if (manager == nullptr)
        return;
    if (mYesButton != nullptr)
        manager->PlaceInFrontOf(mYesButton, this);
    if (mNoButton != nullptr)
        manager->PlaceInFrontOf(mNoButton, this);
}

void Dialog::MouseDown(int x, int y, int clickCount)
{
    // The grab point is kept relative to the dialog. A press with another click count starts no
    // drag but still reaches the base class.
    if (clickCount == 1) {
        RequestCursorNumber(this, 2);
        mDragging = true;
        mDragMouseX = x;
        mDragMouseY = y;
    }
    Widget::MouseDown(x, y, clickCount);
}

// Mouse positions are relative to the dialog, so the distance from the grab point is how far it
// has to move. The new place is held to at most kDragMargin beyond each screen edge.
void Dialog::MouseDrag(int x, int y)
{
    if (!mDragging)
        return;
    const int screenWidth = mWidgetManager != nullptr ? mWidgetManager->mWidth : 0;
    const int screenHeight = mWidgetManager != nullptr ? mWidgetManager->mHeight : 0;

    int newX = mX + x - mDragMouseX;
    if (newX < -kDragMargin)
        newX = -kDragMargin;
    else if (newX + mWidth > screenWidth + kDragMargin)
        newX = screenWidth - mWidth + kDragMargin;
    int newY = mY + y - mDragMouseY;
    if (newY < -kDragMargin)
        newY = -kDragMargin;
    else if (newY + mHeight > screenHeight + kDragMargin)
        newY = screenHeight - mHeight + kDragMargin;

    // Moving the dialog shifts its coordinates, so the grab point is worked out again. In a free
    // move it comes out unchanged. At a limit it slides: with mX 0, grab 50 and the mouse at 20,
    // newX is held at -8 instead of -30 and the grab point becomes 28.
    mDragMouseX = x + mX - newX;
    // Once the mouse has gone past the dialog's edge the grab point stops 8 pixels inside it, so
    // the dialog stays at the limit until the mouse is back at that point.
    if (mDragMouseX < kDragMargin)
        mDragMouseX = kDragMargin;
    else if (mDragMouseX > mWidth - kDragMargin - 1)
        mDragMouseX = mWidth - kDragMargin - 1;
    mDragMouseY = y + mY - newY;
    if (mDragMouseY < kDragMargin)
        mDragMouseY = kDragMargin;
    else if (mDragMouseY > mHeight - kDragMargin - 1)
        mDragMouseY = mHeight - kDragMargin - 1;

    Move(newX, newY);
}

void Dialog::MouseReleased(int, int)
{
    if (mDragging) {
        RequestCursorNumber(this, 0);
        mDragging = false;
    }
}

void Dialog::ButtonPressed(int id, int clickCount)
{
    ButtonListener::ButtonPressed(id, clickCount);
}

// A press is only passed on; the result is set on release.
void Dialog::ButtonPressed(int id)
{
    if ((id == ID_YES || id == ID_NO) && mDialogListener != nullptr)
        mDialogListener->DialogButtonPressed(mId, id);
}

void Dialog::ButtonReleased(int id)
{
    if (id != ID_YES && id != ID_NO)
        return;
    // The result is stored before the listener runs, so a listener that deletes the dialog still
    // leaves it for the destructor to hand on. Nothing here touches the dialog after that call.
    mResult = id;
    if (mDialogListener != nullptr)
        mDialogListener->DialogButtonReleased(mId, id);
}

int Dialog::RunUntilResult(bool autoKill)
{
    // The application of the manager it is in; the loop runs only while it
    // stays there.
    WidgetHost* app = HostOf(this);
    if (app == nullptr)
        return mResult;

    // The loop may delete this dialog (closed from inside it); the watch tells.
    auto watch = std::make_shared<RunWatch>();
    // Runs can nest on one dialog. The destructor marks only the innermost watch, so each run
    // passes the news to the one outside it.
    std::shared_ptr<RunWatch> outerWatch = mRunWatch;
    mRunWatch = watch;
    bool updated = false;
    // The watch is tested first because the members can't be read once the dialog is gone. A
    // result left from earlier ends the loop before a single step.
    while (!watch->mDeleted && mWidgetManager != nullptr && mResult == RESULT_UNSET
        && app->PumpStep(updated)) { }
    // From here on only local variables may be used, as the dialog no longer exists.
    if (watch->mDeleted) {
        if (outerWatch != nullptr) {
            outerWatch->mDeleted = true;
            outerWatch->mResult = watch->mResult;
        }
        return watch->mResult;
    }
    mRunWatch = outerWatch;
    // Only this dialog: another may have taken its id by now.
    if (autoKill && app->GetDialog(mId) == this)
        app->CloseDialog(mId);
    return mResult;
}

} // namespace Kolvi
