/*
 * Draws the score popups and the stage banner as wrapped text. Both go through the running game's
 * word wrapping and fall back to the plain graphics call when no game is running.
 */
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/DrawHelpers.h"
#include "game/play/Game.h"
#include "game/play/PlayRecords.h"

namespace Kolvi {

namespace {

    // Through the running screen's word wrapping when there is one.
    void DrawWrapped(Graphics* g, const Rect& rect, const std::string& text, int32_t lineSpacing)
    {
        if (gCurrentGame != nullptr)
            gCurrentGame->DrawWordWrapped(g, rect, text, lineSpacing, 0);
        else
            g->DrawWrappedText(rect, text, lineSpacing, 0);
    }

    int32_t HeightOf(Font* font)
    {
        return font != nullptr ? font->GetHeight() : 0;
    }

} // namespace

void ScorePopups::Draw(Graphics* g) const
{
    g->SetFont(FONT_MINI_SCORE);
    for (const ScorePopup& entry : mEntries) {
        // Finished popups stay in the list as inactive entries and are passed over.
        if (!entry.mActive)
            continue;
        g->SetColor(ScorePopupColor(entry));
        if (!entry.mFirstLine.empty())
            DrawWrapped(g, Rect(entry.mX, entry.mY, 150, 100), entry.mFirstLine, -1);
        // The second line stands 20 pixels below the popup's top even when the first is empty, so
        // it does not jump.
        if (!entry.mSecondLine.empty())
            DrawWrapped(g, Rect(entry.mX, entry.mY + 20, 150, 100), entry.mSecondLine, -1);
    }
}

void Banner::Draw(Graphics* g) const
{
    // Nothing is shown once the time has run out, or before a duration and an area are set.
    if (mRemaining == 0 || mDuration == 0 || mArea == nullptr)
        return;
    const int32_t x = DrawSlideX() + mArea->mX;
    const int32_t w = mArea->mWidth;
    const int32_t h = mArea->mHeight;
    const Color colour(255, 255, 255, mTextAlpha);
    const int32_t titleHeight = HeightOf(FONT_STAGE);
    g->SetFont(FONT_STAGE);
    g->SetColor(colour);
    // The title starts one line above the middle and the text at the middle: with a height of 480
    // and a 40 pixel title font they start at 200 and 240.
    DrawWrapped(g, Rect(x, h / 2 - titleHeight, w, h), mTitle, titleHeight);
    g->SetFont(FONT_STAGE_NAME);
    g->SetColor(colour);
    DrawWrapped(g, Rect(x, h / 2, w, h), mText, HeightOf(FONT_STAGE_NAME));
}

} // namespace Kolvi
