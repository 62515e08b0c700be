/*
 * Shows one mode's high scores as ten rows and lets the player step between modes. FillRows copies
 * the chosen table from gHighScores into fixed text cells, and Draw takes scores and names from
 * those cells. A table that changes while the screen is open therefore shows only after another
 * FillRows. The constructor fills the rows once and the arrow buttons refill them; the buttons
 * themselves are made on attach.
 */
#include "game/screens/MenuScore.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/HubDialogs.h"
#include "game/screens/GameStart.h"
#include "game/screens/ScreenHost.h"
#include "game/screens/ScreenSetup.h"

#include <cstdio>
#include <cstring>

namespace Kolvi {

namespace {

enum ScoreButton {
    SCORE_OK = 1,
    SCORE_PREVIOUS = 2,
    SCORE_NEXT = 3,
    SCORE_CLEAR = 4,
};

// Button ids by slot, and their layout keys.
constexpr int kButtonIds[4] = { SCORE_OK, SCORE_CLEAR, SCORE_PREVIOUS, SCORE_NEXT };
// Runs parallel to kButtonIds, and the same slot also indexes mButtons and mButtonRects.
// Reordering one array means reordering the other and revisiting the slot tests in
// AttachedToManager.
const char* const kButtonKeys[4] = { "ok", "clear", "<", ">" };
const char* const kModeTitles[3] = { "adventure", "arcade", "actions" };
constexpr int kExtraFromMainMenu = 100;
// The longest place is "10.", three characters plus the terminator.
constexpr int kPlaceSize = 5;

// Copies a stored name, which need not be terminated, into a cell.
void CopyName(char (&cell)[CMenuScore::kCellSize], const char* name, size_t size)
{
    // strnlen stops at the field's size and the precision stops snprintf there too, so a name that
    // fills its field is not read past its end. A name longer than the cell is cut to 31
    // characters.
    const int length = static_cast<int>(strnlen(name, size));
    std::snprintf(cell, sizeof(cell), "%.*s", length, name);
}

} // namespace

// An extra of 100 becomes -1 and selects by name; other values are zero-based rows, so 0
// highlights the first row.
CMenuScore::CMenuScore(ScreenHost* host, int slide, const char* tableName, int mode, int extra)
    : mShownMode(mode)
    , mHighlight(extra == kExtraFromMainMenu ? kHighlightProfile : extra)
    , mHost(host)
{
    StartScreenSlide(*this, *host, slide);
    CreateLayout(tableName);
    mButtonImage = GetSharedImage("btn_small");
    GetSharedRect(mButtonRect, "btn_small");
    mBackImage = GetSharedImage("back_menu");
    GetSharedRect(mBackRect, "back_menu");
    PlacePoles(*this, *host);
    GetRect(mPlaceRect, "numb");
    GetRect(mScoreRect, "scores");
    GetRect(mTitleRect, "mode_tit");
    mPlaceholderName = GetRectAndText(mNameRect, "names");
    // Needs mPlaceholderName, so it has to follow the lookup of "names".
    FillRows(mShownMode);
    mFlock.FillRow(mBackRect, 0);
}

CMenuScore::~CMenuScore()
{
    for (ButtonWidget* button : mButtons)
        delete button;
}

void CMenuScore::FillRows(int mode)
{
    // A mode outside 0 to 2 leaves the title null, and Draw then skips it.
    mTitle = mode >= 0 && mode < 3 ? GetText(kModeTitles[mode]) : nullptr;
    // With no tables at all the cells keep what they held, which is empty text right after
    // construction.
    if (gHighScores.empty())
        return;
    const HighScoreTable* table
        = mode >= 0 && static_cast<size_t>(mode) < gHighScores.size() ? &gHighScores[mode] : nullptr;
    const char* placeholder = mPlaceholderName != nullptr ? mPlaceholderName : "";
    for (int row = 0; row < kRows; ++row) {
        // Rows past the end of a short table are filled in as well: with three entries, rows 3 to
        // 9 show "0" and the placeholder, so nothing of the previous mode stays behind.
        if (table != nullptr && table->size() > static_cast<size_t>(row)) {
            const ScoreEntry& entry = (*table)[row];
            FormatDigitGroups(entry.mScore, mScoreTexts[row], kCellSize);
            CopyName(mNameTexts[row], entry.mName, sizeof(entry.mName));
        } else {
            std::snprintf(mScoreTexts[row], kCellSize, "0");
            std::snprintf(mNameTexts[row], kCellSize, "%s", placeholder);
        }
    }
}

void CMenuScore::AttachedToManager(WidgetManager* manager)
{
    CBaseMenu::AttachedToManager(manager);
    for (int slot = 0; slot < 4; ++slot) {
        // "ok" and "clear" are image buttons, "<" and ">" text buttons.
        mButtons[slot] = MakeScreenButton(kButtonIds[slot], this, slot < 2 ? mButtonImage : nullptr);
        // The arrows are labelled with themselves.
        if (slot >= 2)
            mButtons[slot]->mLabel = kButtonKeys[slot];
        manager->AddWidget(mButtons[slot]);
        SetupButton(mButtons[slot], mButtonRects[slot], kButtonKeys[slot], FONT_GENERAL, nullptr);
    }
}

void CMenuScore::DetachedFromManager(WidgetManager* manager)
{
    CBaseMenu::DetachedFromManager(manager);
    RemoveControls(manager, mButtons);
}

void CMenuScore::Update()
{
    CBaseMenu::Update();
    // The positions depend on mSlideX, so they are worked out again on each update.
    for (int slot = 0; slot < 4; ++slot)
        PlaceMenuButton(mButtons[slot], mButtonRects[slot], mSlideX, mButtonRect);
    DisableWhileSliding(*this, mButtons);
    MarkDirty();
}

bool CMenuScore::IsHighlighted(int row) const
{
    if (mHighlight >= 0)
        return mHighlight == row;
    if (mHighlight != kHighlightProfile || !HasCurrentProfile())
        return false;
    char name[kCellSize] = {};
    // The profile's name goes through the same copy as the cells, so both sides are cut alike
    // before they are compared. More than one row can match.
    CopyName(name, gCurrentProfile->mName, sizeof(gCurrentProfile->mName));
    return std::strcmp(mNameTexts[row], name) == 0;
}

void CMenuScore::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    const int s = mSlideX;
    if (mBackImage != nullptr)
        g->DrawImage(mBackImage, mBackRect.mX + s, mBackRect.mY);
    g->SetColor(Color(255, 255, 255));
    for (int row = 0; row < kRows; ++row) {
        // The layout gives the first row's cell and each further row lies one cell height lower:
        // with a height of 20, row 3 starts 60 below the first.
        auto cell = [&](const LayoutRect& rect) {
            return Rect(rect.mX + s, rect.mY + row * rect.mHeight, rect.mWidth, rect.mHeight);
        };
        char place[kPlaceSize];
        std::snprintf(place, sizeof(place), "%d.", row + 1);
        g->SetFont(FONT_STAT_YELOW);
        DrawWordWrapped(g, cell(mPlaceRect), place, 0, 1);
        DrawWordWrapped(g, cell(mScoreRect), mScoreTexts[row], 0, 1);
        g->SetFont(IsHighlighted(row) ? FONT_STAT_YELOW : FONT_STAT_WHITE);
        DrawWordWrapped(g, cell(mNameRect), mNameTexts[row], 0, -1);
    }
    if (mTitle != nullptr) {
        g->SetFont(FONT_GENERAL_BLACK);
        g->SetColor(Color(0, 0, 0));
        DrawWordWrapped(g, Rect(mTitleRect.mX + s, mTitleRect.mY, mTitleRect.mWidth, mTitleRect.mHeight), mTitle, 0, 0);
    }
    mFlock.Draw(g, static_cast<float>(s));
}

void CMenuScore::ButtonReleased(int id)
{
    // A click during the slide is dropped before the sound, so it has no effect at all.
    if (mSlideX != 0)
        return;
    mHost->PlaySoundEffect(SOUND_BUTTON);
    switch (id) {
    case SCORE_OK:
        mHost->ChangeScreen(SLIDE_LEFT, SCREEN_MAIN_MENU, SCREEN_SCORES, -1);
        break;
    case SCORE_PREVIOUS:
        // Steps 0, 2, 1 and back to 0; "next" runs the other way round. A shown mode outside that
        // range goes to 0 in both directions.
        mShownMode = mShownMode == 0 ? 2 : mShownMode == 2 ? 1 : 0;
        FillRows(mShownMode);
        break;
    case SCORE_NEXT:
        mShownMode = mShownMode == 0 ? 1 : mShownMode == 1 ? 2 : 0;
        FillRows(mShownMode);
        break;
    case SCORE_CLEAR:
        // Nothing is cleared here: the dialog receives this screen and the shown mode.
        OpenClearScoreDialog(*this, *mHost, mShownMode);
        break;
    default:
        break;
    }
}

} // namespace Kolvi
