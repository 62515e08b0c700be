/*
 * Lets the player pick a level on the map and starts it. The constructor loads images, marker
 * positions and the profile's progress, and SelectPage turns that progress into the lit markers
 * and the selection of the page shown. Mouse moves set only the hover state; MouseUp turns a hover
 * into a selection or a page change. ButtonReleased then writes the choice to the profile or asks
 * through a dialog, and Update polls until the game can open. The sparks live in the global
 * gMapSparks, which the constructor resets, Update moves and DrawSparks paints.
 */
#include "game/screens/MenuMap.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/GameStart.h"
#include "game/screens/MapSparks.h"
#include "game/screens/ScreenHost.h"
#include "game/screens/ScreenSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Kolvi {

// Each row is a permutation of 0 to 4, so SelectPage fills every entry of mPieceSlots; a repeated
// number would leave one entry stale from the page before. On page 1 the first entry is 2, so
// image "map3" is drawn where the layout places "map1".
const int CMenuMap::kPieceSlotTable[kMapPages][kMapPages] = {
    { 0, 1, 2, 3, 4 },
    { 2, 3, 4, 0, 1 },
    { 2, 1, 0, 3, 4 },
    { 0, 4, 3, 2, 1 },
    { 2, 1, 0, 4, 3 },
};

namespace {

constexpr int kPageButtonX = 244;
constexpr int kPageButtonY = 105;
constexpr int kPageButtonStep = 15;
constexpr int kSparksPerList = 3;
constexpr int32_t kSparkLife = 120;
constexpr float kSparkSpeed = 0.4f;
constexpr float kSparkSpread = 0.3f;
// About 120 degrees in radians, the turn from one spark list to the next.
constexpr float kSparkListTurn = 2.09f;
constexpr float kSparkRoundTurn = 0.2f;
constexpr int kSparkCel = 2;
// Where the clouds over stage k (1-5) sit inside the slot of piece k.
constexpr int kCloudOffsets[kMapPages][2] = { { 10, 15 }, { 10, 15 }, { 13, 19 }, { 10, 19 }, { 12, 19 } };

bool IsBigMarker(int marker)
{
    // Indices count from 0, so 9, 19, 29, 39 and 49 are the big ones: the tenth level of each
    // stage.
    return (marker + 1) % 10 == 0;
}

// The four source rectangles of a marker image: locked, reached, hovered,
// selected.
void CutMarkerCels(const Image* image, Rect (&cels)[4])
{
    // The image is four equal cels side by side; a missing image gives empty rectangles.
    const int n = image != nullptr ? image->GetWidth() >> 2 : 0;
    const int h = image != nullptr ? image->GetHeight() : 0;
    cels[MARKER_LOCKED] = Rect(0, 0, n, h);
    cels[MARKER_REACHED] = Rect(n, 0, n, h);
    // Hovered and selected are swapped against their enum order: with an 80 pixel wide image,
    // hovered is cut at x = 60 and selected at x = 40. Index the array by the enum and don't
    // compute the x from it.
    cels[MARKER_HOVERED] = Rect(3 * n, 0, n, h);
    cels[MARKER_SELECTED] = Rect(2 * n, 0, n, h);
}

void DrawPart(Graphics* g, Image* image, int x, int y, const Rect& source)
{
    if (image != nullptr)
        g->DrawImage(image, x, y, source);
}

} // namespace

// The order matters: SelectPage needs the piece rectangles, the marker counts, mPage and
// mInitialPage, and SpawnSparks needs the selection SelectPage makes.
CMenuMap::CMenuMap(ScreenHost* host, int slide, const char* layoutName, int extra)
    : mHost(host)
{
    StartScreenSlide(*this, *host, slide);
    CreateLayout(layoutName);

    mButtonImage = GetSharedImage("btn_small");
    GetSharedRect(mButtonRect, "btn_small");
    PlacePoles(*this, *host);

    mPanelImage = GetSharedImage("back_menu");
    GetSharedRect(mPanelRect, "back_menu");
    GetRect(mTitleRect, "map_tit");
    mStageWord = GetText("stage");
    mReturnExtra = extra;

    mGeneralImage = GetSharedImage("map_general");
    GetSharedRect(mGeneralRect, "map_general");
    for (int k = 0; k < kMapPages; ++k) {
        char key[16];
        // Builds "map1" to "map5"; the same key names both the image and its rectangle.
        std::snprintf(key, sizeof(key), "map%d", k + 1);
        mPieceImages[k] = GetSharedImage(key);
        GetSharedRect(mPieceRects[k], key);
    }
    mMarkerSmall = GetSharedImage("map_sm");
    mMarkerBig = GetSharedImage("map_big");

    // A page whose file cannot be read has no markers; the others still work.
    for (int k = 0; k < kMapPages; ++k)
        LoadMapMarkers(k, host->GetWindowWidth(), host->GetWindowHeight(), mMarkers[k]);
    CutMarkerCels(mMarkerSmall, mMarkerSmallCels);
    CutMarkerCels(mMarkerBig, mMarkerBigCels);

    const int mode = gGameMode;
    const PlayerProfile* profile = CurrentModeProfile();
    mHoverPage = -1;
    // The mode indexes the profile's arrays only when a profile was found, since it may lie
    // outside them otherwise.
    mMaxPage = profile != nullptr ? profile->mMaxPass[mode] : 0;
    mPage = mInitialPage = profile != nullptr ? profile->mPass[mode] : 0;
    // A page outside the five from an edited profile shows page 0.
    if (mPage < 0 || mPage >= kMapPages)
        mPage = 0;
    // The selectors stand in one column, at y = 105, 120, 135, 150 and 165.
    for (int k = 0; k < kMapPages; ++k) {
        mPageButtons[k].mX = kPageButtonX;
        mPageButtons[k].mY = kPageButtonY + kPageButtonStep * k;
    }
    SelectPage(true);

    if (gMapSparks != nullptr) {
        for (std::vector<Particle>& list : *gMapSparks) {
            // Replaces whatever an earlier visit left in the global lists with three dead
            // particles each, so nothing old is drawn or moved.
            list.assign(kSparksPerList, Particle());
            for (Particle& p : list)
                p.mAlive = 0;
        }
    }
    mSparkAngle = 0;
    mSparkCountList = 0;
    SpawnSparks();

    mStarting = false;
    mFlock.mApp = mApp;
    mFlock.FillRow(mPanelRect, 0);
}

CMenuMap::~CMenuMap()
{
    // DetachedFromManager only takes the buttons out of the manager; they are freed here. Both are
    // null if the screen was never attached, which delete accepts.
    delete mStartButton;
    delete mBackButton;
    mStartButton = mBackButton = nullptr;
}

int CMenuMap::LastPage() const
{
    // The result can be used as a page index unless it is -1, which means no page is reachable and
    // makes the loops up to LastPage run zero times. A stored 7 becomes 4.
    return std::clamp(mMaxPage, -1, kMapPages - 1);
}

// Rebuilds all state that depends on mPage, so the caller sets mPage first. The constructor passes
// true to record the opening selection as well.
void CMenuMap::SelectPage(bool initial)
{
    // Without a profile for the mode (none, or a mode outside the three) no
    // progress is read; the mode's arrays are never indexed with that mode.
    const PlayerProfile* profile = CurrentModeProfile();
    // A default profile stands in when there is none, so the arithmetic below needs no second
    // path.
    const PlayerProfile none;
    const PlayerProfile& p = profile != nullptr ? *profile : none;
    const int mode = profile != nullptr ? gGameMode : 0;
    for (int k = 0; k < kMapPages; ++k)
        mPieceSlots[kPieceSlotTable[mPage][k]] = mPieceRects[k];

    // Stage and level count from 1, markers from 0: stage 2, level 3 gives 20 + 3 - 11 = 12.
    // TitleFor and ButtonReleased reverse it with 12 / 10 + 1 = 2 and 12 % 10 + 1 = 3.
    const int own = 10 * p.mStage[mode] + p.mLevel[mode] - 11;
    const int highest = 10 * p.mMaxStage[mode] + p.mMaxLevel[mode] - 11;
    // A page below the highest pass is finished, so all its markers light up and the last one is
    // preselected, except on the page the screen opened with, where the player's own level is.
    if (mPage < p.mMaxPass[mode]) {
        mLitCount = kMapMarkers;
        mSelectedMarker = mPage == mInitialPage ? own : kMapMarkers - 1;
    } else if (mPage == p.mMaxPass[mode]) {
        // The highest marker is itself reached, hence the + 1: highest = 12 lights markers 0 to
        // 12, thirteen in all.
        mLitCount = highest + 1;
        mHoverMarker = -1;
        mSelectedMarker = mPage == mInitialPage ? own : highest;
    }
    // Only markers the page's file has can be lit or chosen.
    const int count = mMarkers[mPage].mCount;
    // From here on mLitCount never exceeds the page's marker count; OverMarker relies on that when
    // it indexes mPos.
    mLitCount = std::clamp(mLitCount, 0, count);
    mSelectedMarker = count > 0 ? std::clamp(mSelectedMarker, 0, count - 1) : -1;
    // A hover carried over from the page before may point at a marker that is not lit here.
    if (mHoverMarker >= mLitCount)
        mHoverMarker = -1;
    // ButtonReleased compares with this to tell whether the player changed anything.
    if (initial)
        mInitialMarker = mSelectedMarker;
    UpdateTitle();
}

// Fills both title lines for one marker. An index out of range, such as -1 for no selection,
// leaves the title empty and the name null, and Draw then skips the name.
void CMenuMap::TitleFor(int marker)
{
    mTitle[0] = '\0';
    mLevelName = nullptr;
    if (marker < 0 || marker >= kMapMarkers)
        return;
    const int stage = marker / 10 + 1;
    const int level = marker % 10 + 1;
    std::snprintf(mTitle, sizeof(mTitle), "%s %d-%d", mStageWord != nullptr ? mStageWord : "", stage, level);
    char key[32];
    // Marker 12 asks for the key "name_stage_2_3_1".
    std::snprintf(key, sizeof(key), "name_stage_%d_%d_%d", stage, level, 1);
    mLevelName = GetText(key);
}

void CMenuMap::UpdateTitle()
{
    TitleFor(mSelectedMarker);
}

void CMenuMap::UpdateTitleForHover()
{
    TitleFor(mHoverMarker);
}

// On a page below the highest pass every stage is open. On the highest page the best stage
// decides: with mMaxStage 3, stages 1 to 3 are clear and Draw puts clouds over 4 and 5.
bool CMenuMap::IsStageRevealed(int stage)
{
    const int mode = gGameMode;
    const PlayerProfile* profile = CurrentModeProfile();
    if (profile == nullptr)
        return stage == 1;
    return static_cast<uint32_t>(mPage) < static_cast<uint32_t>(profile->mMaxPass[mode])
        || static_cast<uint32_t>(profile->mMaxStage[mode]) >= static_cast<uint32_t>(stage);
}

// Restarts all sparks at once from the selected marker. Update calls it again whenever a burst has
// run out, so a new selection gets its sparks with the next burst, not at the click.
void CMenuMap::SpawnSparks()
{
    if (gMapSparks == nullptr)
        return;
    const size_t n = (*gMapSparks)[mSparkCountList].size();
    float x = 0;
    float y = 0;
    const bool shown = mSelectedMarker >= 0;
    if (shown) {
        x = mMarkers[mPage].mPos[mSelectedMarker][0];
        y = mMarkers[mPage].mPos[mSelectedMarker][1];
        // The big marker image is larger, so the starting point moves 5 pixels right and down.
        if (IsBigMarker(mSelectedMarker)) {
            x += 5;
            y += 5;
        }
    }
    for (std::vector<Particle>& list : *gMapSparks) {
        float a = 0;
        for (size_t j = 0; j < n && j < list.size(); ++j) {
            Particle& p = list[j];
            p.mFadeDelay = kSparkLife;
            p.mX = x;
            p.mY = y;
            p.mAlive = 1;
            // Sparks of one list fan out 0.3 radians apart. At 0.4 pixels per update over 120
            // updates, a spark travels 48 pixels.
            p.mVX = std::cos(mSparkAngle + a) * kSparkSpeed;
            p.mVY = std::sin(mSparkAngle + a) * kSparkSpeed;
            // Without a selection they keep their rhythm unseen.
            p.mAlpha = shown ? 255 : 0;
            a += kSparkSpread;
        }
        mSparkAngle += kSparkListTurn;
    }
    // Turns the next burst a little, so that successive bursts don't trace the same lines.
    mSparkAngle += kSparkRoundTurn;
}

void CMenuMap::AttachedToManager(WidgetManager* manager)
{
    CBaseMenu::AttachedToManager(manager);
    // The buttons need mButtonImage, which the constructor has loaded by now.
    mStartButton = MakeScreenButton(BUTTON_START, this, mButtonImage);
    mBackButton = MakeScreenButton(BUTTON_BACK, this, mButtonImage);
    manager->AddWidget(mStartButton);
    manager->AddWidget(mBackButton);
    SetupButton(mStartButton, mStartRect, "ok", FONT_GENERAL, "start");
    SetupButton(mBackButton, mBackRect, "back", FONT_GENERAL, "menu");
    // Gives the screen itself the keyboard, so that Enter arrives in KeyChar and not at a button.
    manager->SetFocus(this);
}

void CMenuMap::DetachedFromManager(WidgetManager* manager)
{
    CBaseMenu::DetachedFromManager(manager);
    if (mStartButton != nullptr)
        manager->RemoveWidget(mStartButton);
    if (mBackButton != nullptr)
        manager->RemoveWidget(mBackButton);
}

void CMenuMap::Update()
{
    CBaseMenu::Update();
    if (gMapSparks != nullptr) {
        const std::vector<Particle>& first = (*gMapSparks)[0];
        // The first spark is the clock for all lists: they start together and count down together,
        // so its zero ends the whole burst.
        if (!first.empty() && first[0].mAlive != 0 && first[0].mFadeDelay == 0)
            SpawnSparks();
        for (std::vector<Particle>& list : *gMapSparks) {
            for (Particle& p : list) {
                if (p.mAlive == 0)
                    continue;
                --p.mFadeDelay;
                // A visible spark fades from 255 to 15 over its 120 updates. One started at 0 goes
                // negative, which DrawSparks clamps.
                p.mAlpha -= 2;
                p.mX += p.mVX;
                p.mY += p.mVY;
            }
        }
    }
    // Repeated on every update because mSlideX changes while the screen slides, and the buttons
    // must move with the panel.
    if (mStartButton != nullptr)
        mStartButton->Resize(mStartRect.mX + mSlideX, mStartRect.mY, mButtonRect.mWidth / 3, mButtonRect.mHeight);
    if (mBackButton != nullptr)
        mBackButton->Resize(mBackRect.mX + mSlideX, mBackRect.mY, mButtonRect.mWidth / 3, mButtonRect.mHeight);
    // Polled after ButtonReleased has set mStarting; a true result ends the polling.
    if (mStarting && OpenGameWhenReady(*mHost, SCREEN_MAP))
        mStarting = false;
    MarkDirty();
}

// Paints back to front: the clouds come after markers and sparks so that they cover the stages not
// yet revealed, and the flock goes on top of everything.
void CMenuMap::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    if (mPanelImage != nullptr)
        g->DrawImage(mPanelImage, mPanelRect.mX + mSlideX, mPanelRect.mY);
    if (mGeneralImage != nullptr)
        g->DrawImage(mGeneralImage, mGeneralRect.mX + mSlideX, mGeneralRect.mY);

    // Piece 1 goes first, so the other pieces overlap it. It is also the one piece that is
    // mirrored, on pages 1 and 3.
    if (mPieceImages[1] != nullptr)
        g->DrawImageMirrored(
            mPieceImages[1], mPieceSlots[1].mX + mSlideX, mPieceSlots[1].mY, mPage == 1 || mPage == 3);
    for (int k : { 0, 2, 3, 4 }) {
        if (mPieceImages[k] != nullptr)
            g->DrawImage(mPieceImages[k], mPieceSlots[k].mX + mSlideX, mPieceSlots[k].mY);
    }

    g->SetFont(FONT_STAT_WHITE);
    g->SetColor(Color(255, 255, 255));
    const Rect title(mTitleRect.mX + mSlideX, mTitleRect.mY, mTitleRect.mWidth, mTitleRect.mHeight);
    DrawWordWrapped(g, title, mTitle, 0, 0);
    if (mLevelName != nullptr) {
        g->SetFont(FONT_STAT_YELOW);
        DrawWordWrapped(g, Rect(title.mX, title.mY + 20, title.mWidth, title.mHeight), mLevelName, 0, 0);
    }

    const int lastPage = LastPage();
    for (int i = 0; i < kMapPages; ++i) {
        int cel = MARKER_LOCKED;
        // Selected wins over hovered, so pointing at the current page doesn't change its look.
        if (i <= lastPage)
            cel = i == mPage ? MARKER_SELECTED : i == mHoverPage ? MARKER_HOVERED : MARKER_REACHED;
        DrawPart(g, mMarkerSmall, mPageButtons[i].mX + mSlideX, mPageButtons[i].mY, mMarkerSmallCels[cel]);
    }
    DrawMarkers(g);
    DrawSparks(g);

    if (gGameImages.mClouds != nullptr) {
        for (int k = 1; k <= kMapPages; ++k) {
            if (IsStageRevealed(k))
                continue;
            // Stages count from 1 and pieces from 0; the slot already reflects the page's
            // arrangement, so the clouds follow their piece.
            const LayoutRect& slot = mPieceSlots[k - 1];
            g->DrawImage(gGameImages.mClouds, slot.mX + kCloudOffsets[k - 1][0] + mSlideX,
                slot.mY + kCloudOffsets[k - 1][1]);
        }
    }
    mFlock.Draw(g, static_cast<float>(mSlideX));
}

void CMenuMap::DrawMarkers(Graphics* g)
{
    const MapPageMarkers& page = mMarkers[mPage];
    for (int i = 0; i < page.mCount; ++i) {
        const float x = page.mPos[i][0];
        const float y = page.mPos[i][1];
        int cel = MARKER_REACHED;
        // Locked is tested first, so a selection beyond the lit markers still shows as locked.
        if (i >= mLitCount)
            cel = MARKER_LOCKED;
        else if (i == mSelectedMarker)
            cel = MARKER_SELECTED;
        else if (i == mHoverMarker)
            cel = MARKER_HOVERED;
        // The big image is drawn 16 pixels left and 3 up from the stored position, while
        // OverMarker tests the unshifted position.
        if (!IsBigMarker(i))
            DrawPart(g, mMarkerSmall, static_cast<int>(x) + mSlideX, static_cast<int>(y), mMarkerSmallCels[cel]);
        else
            DrawPart(g, mMarkerBig, static_cast<int>(x - 16) + mSlideX, static_cast<int>(y - 3), mMarkerBigCels[cel]);
    }
}

void CMenuMap::DrawSparks(Graphics* g)
{
    Image* spark = gGameImages.mSparkSleif;
    if (gMapSparks == nullptr || spark == nullptr)
        return;
    // Colorizing makes the alpha below apply to the image; it is switched off again at the end so
    // that later drawing is not tinted.
    g->SetColorizeImages(true);
    for (const std::vector<Particle>& list : *gMapSparks) {
        for (const Particle& p : list) {
            g->SetColor(Color(255, 255, 255, std::clamp(p.mAlpha, 0, 255)));
            if (p.mAlive != 0)
                g->DrawImageCel(spark, static_cast<int>(p.mX) + mSlideX, static_cast<int>(p.mY), kSparkCel);
        }
    }
    g->SetColorizeImages(false);
}

// Uses the small marker's cel size for big markers and page selectors too. Both edges count: a box
// at x = 100 with width 20 is hit from 100 to 120.
bool CMenuMap::InBox(int boxX, int boxY, int x, int y) const
{
    const int n = mMarkerSmallCels[MARKER_LOCKED].mWidth;
    const int h = mMarkerSmallCels[MARKER_LOCKED].mHeight;
    return boxX <= x && x <= boxX + n && boxY <= y && y <= boxY + h;
}

// Markers that aren't lit can't be hit, which keeps them from being hovered or selected. The slide
// offset is added because the stored positions are those of the resting screen.
bool CMenuMap::OverMarker(int marker, int x, int y) const
{
    if (marker < 0 || marker >= mLitCount)
        return false;
    const float* pos = mMarkers[mPage].mPos[marker];
    return InBox(static_cast<int>(pos[0]) + mSlideX, static_cast<int>(pos[1]), x, y);
}

bool CMenuMap::OverPage(int page, int x, int y) const
{
    if (page < 0 || page > LastPage())
        return false;
    return InBox(mPageButtons[page].mX + mSlideX, mPageButtons[page].mY, x, y);
}

// Recomputes both hovers from scratch. Where boxes overlap, the lowest index wins, and the title
// shows the hovered marker or falls back to the selected one.
void CMenuMap::MouseMove(int x, int y)
{
    if (mLitCount > 0) {
        mHoverMarker = -1;
        for (int i = 0; i < mLitCount; ++i) {
            if (OverMarker(i, x, y)) {
                mHoverMarker = i;
                break;
            }
        }
        if (mHoverMarker >= 0)
            UpdateTitleForHover();
        else
            UpdateTitle();
    }
    mHoverPage = -1;
    for (int i = 0; i <= LastPage(); ++i) {
        if (OverPage(i, x, y)) {
            mHoverPage = i;
            break;
        }
    }
}

// A drag can only lose a hover, never gain one, so releasing the button away from the pressed
// marker or page chooses nothing.
void CMenuMap::MouseDrag(int x, int y)
{
    if (mHoverMarker >= 0) {
        if (OverMarker(mHoverMarker, x, y)) {
            UpdateTitleForHover();
        } else {
            mHoverMarker = -1;
            UpdateTitle();
        }
    }
    if (mHoverPage >= 0 && !OverPage(mHoverPage, x, y))
        mHoverPage = -1;
}

// Acts on the hover state and ignores the coordinates, so MouseMove and MouseDrag must have kept
// that state current.
void CMenuMap::MouseUp(int, int, int clickCount)
{
    if (clickCount != 1)
        return;
    if (mHoverMarker >= 0 && mHoverMarker < mLitCount) {
        mSelectedMarker = mHoverMarker;
        UpdateTitle();
    }
    if (mHoverPage >= 0 && mHoverPage <= LastPage()) {
        // SelectPage reads mPage, so it has to be set before the call.
        mPage = mHoverPage;
        SelectPage(false);
    }
}

void CMenuMap::KeyChar(char c)
{
    // Takes the same path as a click on the start button, with its sound and all its checks.
    if (c == '\r')
        ButtonReleased(BUTTON_START);
}

void CMenuMap::ButtonReleased(int id)
{
    // Input is ignored until the screen has finished sliding in.
    if (mSlideX != 0)
        return;
    mHost->PlaySoundEffect(SOUND_BUTTON);
    if (mStarting)
        return;
    if (id == BUTTON_BACK) {
        // An extra of -1 leads back to the main menu; other values are handed on to the game menu.
        if (mReturnExtra == -1)
            mHost->ChangeScreen(SLIDE_RIGHT, SCREEN_MAIN_MENU, SCREEN_MAP, -1);
        else
            mHost->ChangeScreen(SLIDE_RIGHT, SCREEN_GAME_MENU, SCREEN_MAP, mReturnExtra);
        return;
    }
    if (id != BUTTON_START || mSelectedMarker < 0)
        return;
    const int mode = gGameMode;
    PlayerProfile* profile = CurrentModeProfile();
    if (profile == nullptr)
        return;
    const int stage = mSelectedMarker / 10 + 1;
    const int level = mSelectedMarker % 10 + 1;
    const bool sameAsOpened = mSelectedMarker == mInitialMarker && mPage == mInitialPage;
    // With no score in this mode, or with the choice unchanged since the screen opened, the level
    // starts at once. Otherwise OpenMapDialog asks first and the profile stays untouched here.
    if (profile->mScore[mode] == 0 || sameAsOpened) {
        profile->mStage[mode] = stage;
        profile->mLevel[mode] = level;
        // With a score the branch is reached only on the opening page, whose number came from
        // mPass, so there is nothing to write.
        if (profile->mScore[mode] == 0)
            profile->mPass[mode] = mPage;
        ChangeToProfileStage(*mHost, stage);
        mStarting = true;
        return;
    }
    OpenMapDialog();
}

void CMenuMap::OpenMapDialog()
{
    if (CurrentModeProfile() == nullptr)
        return;
    // The dialog gets the marker, page and mode as they are now, since the choice hasn't been
    // stored in the profile.
    AddCentredDialog(*mHost,
        new CDialogMap(TextOrEmpty(*this, "map_tit_dlg"), TextOrEmpty(*this, "map_dlg_text"), mHost,
            mSelectedMarker, mPage, gGameMode),
        DIALOG_CONFIRM);
}

} // namespace Kolvi
