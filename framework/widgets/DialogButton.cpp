/*
 * Draws a button whose face is stretched from an image, with a centred label on top. Without an
 * image the whole drawing falls to ButtonWidget. The press shift, font and colour are set between
 * PushState and PopState.
 */
#include "framework/widgets/DialogButton.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ControlFonts.h"

namespace Kolvi {

DialogButton::DialogButton(Image* componentImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener)
    , mComponentImage(componentImage)
{
    mDoFinger = true;
    mColors.assign(2, Color(255, 255, 255));
}

void DialogButton::Draw(Graphics* g)
{
    if (mBtnNoDraw)
        return;
    if (mComponentImage == nullptr) {
        ButtonWidget::Draw(g);
        return;
    }
    // Made only when there is a label to show, and kept in mFont for later draws.
    if (mFont == nullptr && !mLabel.empty())
        mFont = MakeControlFont(12, 1);

    // The translation of a pressed button stays within this call.
    g->PushState();
    const bool down = IsButtonDown();
    const Rect face(0, 0, mWidth, mHeight);
    if (mNormalRect.mWidth != 0) {
        // Disabled goes before pressed, and pressed before hovered. A disabled button without a
        // disabled cel is drawn by the later tests.
        const Rect* cel = &mNormalRect;
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0)
            cel = &mDisabledRect;
        else if (down)
            cel = &mDownRect;
        else if (mIsOver)
            cel = &mOverRect;
        g->DrawNinePatch(*cel, face, mComponentImage);
        // Here the face is already drawn, so only the label shifts; in the branch without cels the
        // shift comes first and moves both.
        if (down)
            g->Translate(mTranslateX, mTranslateY);
    } else {
        if (down)
            g->Translate(mTranslateX, mTranslateY);
        g->DrawNinePatch(face, mComponentImage);
    }

    g->SetColorizeImages(true);
    g->SetColor(GetColor(mIsOver ? 1 : 0));
    if (mFont != nullptr) {
        g->SetFont(mFont);
        const int ascent = mFont->GetAscent();
        const int x = (mWidth - mFont->StringWidth(mLabel)) / 2 + mTextOffsetX;
        // Centres the letters by their baseline: height 24, ascent 12 and no padding give (12 + 24
        // - 2 - 1) / 2 = 16.
        const int y = mTextOffsetY + (ascent + mHeight - ascent / 6 - mFont->GetAscentPadding() - 1) / 2;
        g->DrawString(mLabel, x, y);
    }
    g->SetColorizeImages(false);
    g->PopState();
}

} // namespace Kolvi
