#include "framework/graphics/Graphics.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/ScreenHost.h"

// The last thing a finished game shows when its score entered the table.

namespace Kolvi {

namespace {

// Greeting, caption, score and verdict; the first is 8 pixels wider than the
// dialog.
const Rect kTextRects[4] = {
    Rect(0, 40, 439, 20),
    Rect(0, 80, 431, 20),
    Rect(0, 100, 431, 20),
    Rect(0, 120, 431, 20),
};

constexpr int kLineSpacing = 20;

} // namespace

CDialogAddScore::CDialogAddScore(const std::string& greeting, const std::string& caption, const std::string& score,
    const std::string& verdict, ScreenHost* host, int row)
    : CGameDialog("", "", host, DIALOG_MESSAGE)
    , mTexts { greeting, caption, score, verdict }
    , mRow(row)
{
    SetHeaderFont(FONT_STAT_YELOW);
    SetLinesFont(FONT_STAT_WHITE);
    mButtonCount = 1;
    mButtons[0].mX = 120;
    mButtons[0].mLabelKey = "done";
}

void CDialogAddScore::Draw(Graphics* g)
{
    CGameDialog::Draw(g);
    g->SetColor(Color(255, 255, 255));
    for (int i = 0; i < 4; ++i) {
        Font* font = i < 2 ? FONT_STAT_WHITE : FONT_STAT_YELOW;
        if (font == nullptr)
            continue;
        g->SetFont(font);
        DrawWordWrapped(g, kTextRects[i], mTexts[i], kLineSpacing, mTextAlign);
    }
}

void CDialogAddScore::Answer(int id)
{
    if (id != 0)
        return;
    mHost->ChangeScreen(2, SCREEN_SCORES, SCREEN_GAME, mRow);
    Close();
}

} // namespace Kolvi
