/*
 * Lists the stored profiles by name and makes the one whose line is clicked current. The
 * constructor reads pictures and rectangles once, attaching builds the widgets, and detaching only
 * takes them out of the manager, since the destructor deletes them. While the screen slides,
 * Update moves the widgets by mSlideX and Draw shifts the artwork by the same offset, so both
 * travel together. List and profiles are linked by name alone, so FillList has to run again after
 * gProfiles changes.
 */
#include "game/screens/PlayerMenu.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/HubDialogs.h"
#include "game/screens/GameStart.h"
#include "game/screens/ScreenHost.h"
#include "game/screens/ScreenSetup.h"

#include <array>
#include <cstring>
#include <string>

namespace Kolvi {

namespace {

// The values are also the indices into mButtons, mButtonRects and kPlayerButtonKeys, and loops run
// from the first to the last, so they must stay gapless and in the order of the keys.
enum PlayerButton {
    PLAYER_DONE = 0,
    PLAYER_DELETE = 1,
    PLAYER_CANCEL = 2,
    PLAYER_CREATE = 3,
};

const char* const kPlayerButtonKeys[4] = { "done", "delete", "cancel", "create_pl" };
// Line colours of the list.
constexpr int kListColors[6][3]
    = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 0, 0 }, { 0, 0, 255 }, { 128, 128, 128 }, { 190, 0, 80 } };
constexpr int kListCentred = 1;
// A profile name holds at most 11 characters and its terminator.
constexpr size_t kNameSize = 12;

std::string StoredName(const PlayerProfile& profile)
{
    // The read is bounded by the field's size, so a name that fills it without a terminator does
    // not run into the next field.
    return std::string(profile.mName, strnlen(profile.mName, sizeof(profile.mName)));
}

} // namespace

CPlayerMenu::CPlayerMenu(ScreenHost* host, int slide, const char* tableName)
    : mHost(host)
{
    StartScreenSlide(*this, *host, slide);
    CreateLayout(tableName);
    mButtonImage = GetSharedImage("btn_small");
    GetSharedRect(mButtonRect, "btn_small");
    mBackImage = GetSharedImage("back_menu");
    GetSharedRect(mBackRect, "back_menu");
    mCaption = GetRectAndText(mCaptionRect, "player_sel");
    mPanelImage = GetImage("back_sel");
    GetRect(mPanelRect, "back_sel");
    GetRect(mListRect, "pl_list");
    PlacePoles(*this, *host);
}

CPlayerMenu::~CPlayerMenu()
{
    for (ButtonWidget* button : mButtons)
        delete button;
    delete mScrollbar;
    delete mList;
}

void CPlayerMenu::AttachedToManager(WidgetManager* manager)
{
    CBaseMenu::AttachedToManager(manager);
    // "sel_n" under the line the mouse is on, "sel_a" under the selected one.
    mList = new ListWidget(kListId, FONT_GENERAL, GetImage("sel_n"), GetImage("sel_a"), this);
    mList->mJustify = kListCentred;
    mList->SetColors(kListColors, 6);
    mList->mDrawOutline = false;
    // List and bar refer to each other: the bar is built with the list, which must therefore exist
    // first, and the list is given the bar afterwards.
    mScrollbar = new ScrollbarWidget(kScrollbarId, GetImage("up"), GetImage("down"), mList);
    mList->mScrollBar = mScrollbar;
    mScrollbar->SetHideWhenNoScroll(true);
    FillList();
    manager->AddWidget(mList);
    manager->AddWidget(mScrollbar);

    for (int id = PLAYER_DONE; id <= PLAYER_CREATE; ++id) {
        // "create_pl" gets no image, so PlaceMenuButton sizes it by its own rectangle instead of
        // by a cel of the shared picture.
        mButtons[id] = MakeScreenButton(id, this, id == PLAYER_CREATE ? nullptr : mButtonImage);
        manager->AddWidget(mButtons[id]);
        SetupButton(mButtons[id], mButtonRects[id], kPlayerButtonKeys[id], FONT_GENERAL, nullptr);
    }
    PlaceControls();
}

void CPlayerMenu::DetachedFromManager(WidgetManager* manager)
{
    CBaseMenu::DetachedFromManager(manager);
    RemoveControls(manager, Controls());
}

std::array<Widget*, 6> CPlayerMenu::Controls() const
{
    return { mButtons[0], mButtons[1], mButtons[2], mButtons[3], mList, mScrollbar };
}

void CPlayerMenu::FillList()
{
    // FillList is public and can be called before the first attach, when there is no list yet.
    if (mList == nullptr)
        return;
    mList->RemoveAll();
    if (gProfiles.empty())
        return;
    for (const PlayerProfile& profile : gProfiles)
        mList->AddLine(StoredName(profile), false);
    // The lookup uses the same StoredName form the lines were added with; a raw mName could differ
    // from its line.
    if (HasCurrentProfile())
        mList->SetSelect(mList->FindLine(StoredName(*gCurrentProfile)));
}

void CPlayerMenu::Update()
{
    CBaseMenu::Update();
    PlaceControls();
    DisableWhileSliding(*this, Controls());
    MarkDirty();
}

void CPlayerMenu::PlaceControls()
{
    const int s = mSlideX;
    for (int id = PLAYER_DONE; id <= PLAYER_CREATE; ++id)
        PlaceMenuButton(mButtons[id], mButtonRects[id], s, mButtonRect);
    // One check covers both widgets, as they are created together. The bar starts at the list's
    // right edge: a list at x 100, 200 wide, at slide offset -50 lies at 50 and its bar at 250.
    if (mList != nullptr) {
        mList->Resize(mListRect.mX + s, mListRect.mY, mListRect.mWidth, mListRect.mHeight);
        mScrollbar->ResizeScrollbar(mList->mX + mList->mWidth, mList->mY, kScrollbarWidth, mList->mHeight);
    }
}

void CPlayerMenu::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    const int s = mSlideX;
    if (mBackImage != nullptr)
        g->DrawImage(mBackImage, mBackRect.mX + s, mBackRect.mY);
    if (mPanelImage != nullptr)
        g->DrawImage(mPanelImage, mPanelRect.mX + s, mPanelRect.mY);
    g->SetFont(FONT_GENERAL_BLACK);
    g->SetColor(Color(0, 0, 0));
    if (mCaption != nullptr)
        g->DrawString(mCaption, mCaptionRect.mX + s, mCaptionRect.mY);
}

void CPlayerMenu::ListLineClicked(int id, int line, int)
{
    // The range check comes before GetStringAt, so a click that hits no line leaves the current
    // profile as it is.
    if (id != kListId || mSlideX != 0 || line < 0 || line >= mList->GetLineCount())
        return;
    mList->SetSelect(line);
    char name[kNameSize] = {};
    // At most 11 characters are copied; strncpy adds no terminator to a longer text, so the zeroed
    // last byte provides it.
    std::strncpy(name, mList->GetStringAt(line).c_str(), kNameSize - 1);
    SelectProfile(name);
}

void CPlayerMenu::ButtonReleased(int id)
{
    if (mSlideX != 0)
        return;
    mHost->PlaySoundEffect(SOUND_BUTTON);
    const bool anyProfile = !gProfiles.empty();
    switch (id) {
    case PLAYER_DONE:
    case PLAYER_CANCEL:
        // Both buttons do the same, because a click on a line has already switched the profile and
        // nothing is left to confirm or undo. With no profile the press sounds but the screen
        // stays.
        if (anyProfile)
            mHost->ChangeScreen(SLIDE_LEFT, SCREEN_MAIN_MENU, SCREEN_PLAYER, -1);
        break;
    case PLAYER_DELETE:
        if (anyProfile)
            OpenDeleteDialog(*this, *mHost);
        break;
    case PLAYER_CREATE:
        OpenNameDialog(*this, *mHost);
        break;
    default:
        break;
    }
}

} // namespace Kolvi
