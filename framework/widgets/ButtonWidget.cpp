/*
 * Runs a push button: mouse calls and updates become notices to the listener, and the current
 * state decides which face is painted. The inherited flags mIsDown and mIsOver, together with
 * mOverAlpha, link the two halves. The mouse handlers and Update adjust the fade and mark the
 * widget dirty; Draw reads the result but does not advance the fade. A fade therefore needs
 * regular Update calls to move.
 */
#include "framework/widgets/ButtonWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/ControlFonts.h"
#include "framework/widgets/WidgetManager.h"

namespace Kolvi {

namespace {

const Color kFaceGrey(212, 212, 212);
const Color kShadeGrey(132, 132, 132);

} // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener)
    : mId(id)
    , mButtonListener(listener)
{
    mHasAlpha = true;
    mColors.assign(2, Color(0, 0, 0));
}

ButtonWidget::~ButtonWidget()
{
    delete mFont;
}

bool ButtonWidget::HaveButtonImage(Image* image, const Rect& rect)
{
    // A cel with a width counts as a face even when image is null, because its pixels come from
    // mButtonImage.
    return image != nullptr || rect.mWidth != 0;
}

void ButtonWidget::DrawFacePart(Graphics* g, Image* image, const Rect& cel, int x, int y)
{
    // The cel wins over a separate image. Without mButtonImage there is nothing to cut from, and
    // image is not used as a substitute.
    if (cel.mWidth != 0) {
        if (mButtonImage != nullptr)
            g->DrawImage(mButtonImage, x, y, cel);
    } else if (image != nullptr) {
        g->DrawImage(image, x, y);
    }
}

void ButtonWidget::SetFont(Font* font)
{
    delete mFont;
    mFont = font != nullptr ? font->Duplicate() : nullptr;
}

bool ButtonWidget::IsButtonDown()
{
    // mIsOver is part of the test so that a held button looks raised again while the pointer is
    // dragged off it.
    return mIsDown && mIsOver && !mDisabled;
}

void ButtonWidget::LabelPosition(int& x, int& y)
{
    x = 0;
    y = 0;
    if (mFont == nullptr)
        return;
    // A label 40 wide in a button 100 wide starts at 30 when centred and at 60 when
    // right-justified. A label wider than the button gets a negative x.
    const int width = mFont->StringWidth(mLabel);
    if (mLabelJustify == 0)
        x = (mWidth - width) / 2;
    else if (mLabelJustify == 1)
        x = mWidth - width;
    const int ascent = mFont->GetAscent();
    // Integer division throughout: height 30 and ascent 12 give (30 - 2 + 12 - 1) / 2 = 19.
    y = (mHeight - ascent / 6 + ascent - 1) / 2;
}

void ButtonWidget::Draw(Graphics* g)
{
    if (mBtnNoDraw)
        return;
    // The default font is made at the first draw that has a label and is kept in mFont, which the
    // destructor deletes. It must exist before LabelPosition, which would otherwise return 0, 0.
    if (mFont == nullptr && !mLabel.empty())
        mFont = MakeControlFont(10, 0);

    // With mInverted set the look is reversed: pressed while up, raised while held.
    const bool pressedLook = IsButtonDown() != mInverted;
    int labelX = 0;
    int labelY = 0;
    LabelPosition(labelX, labelY);
    g->SetFont(mFont);

    // The over and disabled images play no part in this choice; without a button or down image the
    // face is drawn.
    if (mButtonImage == nullptr && mDownImage == nullptr) {
        if (!mFrameNoDraw) {
            g->SetColor(kFaceGrey);
            g->FillRect(0, 0, mWidth, mHeight);
        }
        if (pressedLook) {
            if (!mFrameNoDraw) {
                // Dark top and left edges with light bottom and right ones make the face look
                // sunken; the raised branch swaps them. The first two strips stop one pixel short,
                // which leaves the shared corners to the later colour.
                g->SetColor(Color(0, 0, 0));
                g->FillRect(0, 0, mWidth - 1, 1);
                g->FillRect(0, 0, 1, mHeight - 1);
                g->SetColor(Color(255, 255, 255));
                g->FillRect(0, mHeight - 1, mWidth, 1);
                g->FillRect(mWidth - 1, 0, 1, mHeight);
                g->SetColor(kShadeGrey);
                g->FillRect(1, 1, mWidth - 3, 1);
                g->FillRect(1, 1, 1, mHeight - 3);
            }
            g->SetColor(GetColor(2));
            g->DrawString(mLabel, mTextOffsetX + 1 + labelX, mTextOffsetY + 1 + labelY);
        } else {
            if (!mFrameNoDraw) {
                g->SetColor(Color(255, 255, 255));
                g->FillRect(0, 0, mWidth - 1, 1);
                g->FillRect(0, 0, 1, mHeight - 1);
                g->SetColor(Color(0, 0, 0));
                g->FillRect(0, mHeight - 1, mWidth, 1);
                g->FillRect(mWidth - 1, 0, 1, mHeight);
                g->SetColor(kShadeGrey);
                g->FillRect(1, mHeight - 2, mWidth - 2, 1);
                g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
            }
            g->SetColor(GetColor(mIsOver ? 1 : 0));
            g->DrawString(mLabel, mTextOffsetX + labelX, mTextOffsetY + labelY);
        }
        return;
    }

    if (mColorize) {
        g->SetColorizeImages(true);
        g->SetColor(mColor);
    }
    const bool haveNormal = HaveButtonImage(mButtonImage, mNormalRect);
    const bool haveOver = HaveButtonImage(mOverImage, mOverRect);
    if (!pressedLook) {
        // The order of the tests is the priority: a disabled face hides any hover effect, and a
        // fade in progress comes before the plain over face.
        if (mDisabled && HaveButtonImage(mDisabledImage, mDisabledRect)) {
            DrawFacePart(g, mDisabledImage, mDisabledRect, 0, 0);
        } else if (mOverAlpha > 0 && haveOver) {
            if (haveNormal)
                DrawFacePart(g, mButtonImage, mNormalRect, 0, 0);
            // The over face is laid on the normal one with the fade as its alpha: 0.5 gives 127, 1
            // gives 255. White replaces the mColor tint here, so the normal face has to be drawn
            // first.
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(mOverAlpha * 255)));
            DrawFacePart(g, mOverImage, mOverRect, 0, 0);
            g->SetColorizeImages(false);
        } else if ((mIsOver || mIsDown) && haveOver) {
            DrawFacePart(g, mOverImage, mOverRect, 0, 0);
        } else if (haveNormal) {
            DrawFacePart(g, mButtonImage, mNormalRect, 0, 0);
        }
        g->SetColor(GetColor(mIsOver ? 1 : 0));
        g->DrawString(mLabel, mTextOffsetX + labelX, mTextOffsetY + labelY);
    } else {
        // Without a down face, the over or normal face moved by one pixel right and down suggests
        // the press, in step with the label.
        if (HaveButtonImage(mDownImage, mDownRect))
            DrawFacePart(g, mDownImage, mDownRect, 0, 0);
        else if (haveOver)
            DrawFacePart(g, mOverImage, mOverRect, 1, 1);
        else
            DrawFacePart(g, mButtonImage, mNormalRect, 1, 1);
        g->SetColor(GetColor(1));
        g->DrawString(mLabel, mTextOffsetX + 1 + labelX, mTextOffsetY + 1 + labelY);
    }
    // Switched off again so that the tint does not carry over to later drawing with the same g.
    if (mColorize)
        g->SetColorizeImages(false);
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    if (HaveButtonImage(mDisabledImage, mDisabledRect))
        MarkDirty();
}

void ButtonWidget::MarkDirtyForHover()
{
    // Repaints when crossing the edge can change the picture: a held button changes between
    // pressed and raised, an over face comes or goes, or the label changes colour.
    if (mIsDown || HaveButtonImage(mOverImage, mOverRect) || GetColor(0) != GetColor(1))
        MarkDirty();
}

void ButtonWidget::MouseEnter()
{
    // Without a fade-in step, Update would leave a half-finished fade-out as it is under the
    // mouse. Setting 0 lets Draw show the whole over face.
    if (mOverAlphaFadeInSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    MarkDirtyForHover();
    mButtonListener->ButtonHoverEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    // A fade-in cut short at 0.5 fades out from 0.5; an alpha of 0 means the face was shown
    // without a fade, so it starts from 1. At a step of 0.25 that takes four updates.
    if (mOverAlphaSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    else if (mOverAlphaSpeed > 0 && mOverAlpha == 0)
        mOverAlpha = 1; // fade away from full strength
    MarkDirtyForHover();
    mButtonListener->ButtonHoverLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    mButtonListener->ButtonHoverMove(mId, x, y);
}

void ButtonWidget::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
    mButtonListener->ButtonPressed(mId, clickCount);
    MarkDirty();
}

void ButtonWidget::MouseReleased(int, int)
{
    // A press dragged off the button, or released without focus, ends with no ButtonReleased. The
    // repaint below is needed either way, since the pressed look may have to go.
    if (mIsOver && mWidgetManager != nullptr && mWidgetManager->mHasFocus)
        mButtonListener->ButtonReleased(mId);
    MarkDirty();
}

void ButtonWidget::Update()
{
    Widget::Update();
    // Sent once per update for as long as the button is held under the pointer.
    if (mIsDown && mIsOver)
        mButtonListener->ButtonHeld(mId);

    // While the button is held with the pointer off it, neither branch applies and the fade stands
    // still. Both branches clamp, which keeps the alpha Draw computes within 0 to 255.
    if (!mIsDown && !mIsOver && mOverAlpha > 0) {
        if (mOverAlphaSpeed > 0) {
            mOverAlpha -= mOverAlphaSpeed;
            if (mOverAlpha < 0)
                mOverAlpha = 0;
        } else {
            mOverAlpha = 0;
        }
        MarkDirty();
    } else if (mIsOver && mOverAlphaFadeInSpeed > 0 && mOverAlpha < 1) {
        mOverAlpha += mOverAlphaFadeInSpeed;
        if (mOverAlpha > 1)
            mOverAlpha = 1;
        MarkDirty();
    }
}

} // namespace Kolvi
