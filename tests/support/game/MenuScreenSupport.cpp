/*
 * Drives the game's menus for tests and reads back what they draw. MenuFixture starts and loads
 * the application, then points the menu font handles at RecordingFont objects that append to
 * mDrawn. A test shows a screen, clicks in it and asks for its texts or its count of effects. The
 * saved handles go back when the fixture ends.
 */
#include "support/game/MenuScreenSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "support/RecordingImage.h"

#include <algorithm>
#include <cstring>

namespace KolviTest {

using namespace Kolvi;

namespace {

struct NamedFont {
    const char* mName;
    Font** mHandle;
};

// mSaved and the fixture's own fonts follow this table's order, so entry i of each belongs to row
// i here.
const NamedFont kMenuFonts[] = { { "general", &FONT_GENERAL }, { "general_black", &FONT_GENERAL_BLACK },
    { "stat_text", &FONT_STAT_TEXT }, { "stat_white", &FONT_STAT_WHITE }, { "stat_yelow", &FONT_STAT_YELOW } };

} // namespace

RecordingFont::RecordingFont(std::string name, std::vector<DrawnText>* log)
    : mName(std::move(name))
    , mLog(log)
{
    mAscent = 15;
    mHeight = 20;
    mLineSpacingOffset = 4;
}

int RecordingFont::StringWidth(const std::string& text)
{
    // Counts bytes, so "Ann" is 30 wide.
    return static_cast<int>(text.size()) * 10;
}

void RecordingFont::DrawString(Graphics*, int x, int y, const std::string& text, const Color& color, const Rect&)
{
    mLog->push_back({ mName, text, x, y, color });
}

Font* RecordingFont::Duplicate()
{
    // The copy keeps the same mLog pointer, so what it draws lands in the same list as the
    // original's.
    return new RecordingFont(*this);
}

MenuFixture::MenuFixture(bool withProfiles, const std::function<void(DataTree&)>& prepare)
{
    if (prepare)
        prepare(f.mTree);
    if (withProfiles) {
        f.mTree.Write("profile.dat",
            ProfileFileBytes({ MakeProfile("Ann", 1), MakeProfile("Bob", 1), MakeProfile("Cid", 1) }, "Ann"));
    }
    app = &f.Start();
    f.Load();
    app->HideCompanyLogo();
    // Swapped after the load, so the handles saved are the ones the load left.
    for (const NamedFont& font : kMenuFonts) {
        mSaved.push_back(*font.mHandle);
        mFonts.push_back(new RecordingFont(font.mName, &mDrawn));
        *font.mHandle = mFonts.back();
    }
}

MenuFixture::~MenuFixture()
{
    // The application ends first, while the recording fonts its handles point at still exist; they
    // are deleted last.
    f.Finish();
    for (size_t i = 0; i < mSaved.size(); ++i)
        *kMenuFonts[i].mHandle = mSaved[i];
    for (RecordingFont* font : mFonts)
        delete font;
}

CBaseMenu* MenuFixture::Show(int screenId, int extra)
{
    if (!app->ShowScreen(screenId, SLIDE_LEFT, extra))
        return nullptr;
    CBaseMenu* screen = app->GetScreen(screenId);
    // Gives up after 200 ticks and returns the screen wherever it is by then.
    for (int tick = 0; tick < 200 && screen->mSlideX != 0; ++tick)
        f.Tick();
    f.Tick();
    app->mEffects.clear();
    app->mMusic->ClearCalls();
    return screen;
}

void MenuFixture::Click(const Widget& widget)
{
    ClickWidget(*app, widget);
}

void MenuFixture::SetProfiles(const std::vector<const char*>& names, const char* current)
{
    gProfiles.clear();
    // Clearing the list leaves the old position pointing at nothing. With current null, no profile
    // is selected afterwards.
    gCurrentProfile = gProfiles.end();
    gProfileHeader.mCount = 0;
    for (const char* name : names) {
        gProfiles.push_back(MakeProfile(name, 1));
        ++gProfileHeader.mCount;
    }
    if (current != nullptr)
        SelectProfile(current);
}

std::vector<DrawnText> MenuFixture::DrawTexts(CBaseMenu& screen)
{
    mDrawn.clear();
    RecordingImage image(800, 600);
    Graphics g(&image);
    screen.Draw(&g);
    return mDrawn;
}

int MenuFixture::SoundCount(int id) const
{
    // Show empties mEffects, so this counts from the last screen shown.
    return static_cast<int>(std::count(app->mEffects.begin(), app->mEffects.end(), id));
}

void MenuFixture::AddGameScreen()
{
    app->mGame = app->MakeGameScreen(Kolvi::SLIDE_LEFT);
    app->mGame->Resize(0, 0, app->mWidth, app->mHeight);
    app->mWidgetManager->AddWidget(app->mGame);
}

} // namespace KolviTest
