#pragma once

#include "framework/graphics/Font.h"
#include "game/foundation/BaseMenu.h"
#include "support/game/GameAppTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace KolviTest {

// One string a RecordingFont drew.
struct DrawnText {
    std::string mFont;
    std::string mText;
    int mX = 0;
    int mY = 0;
    Kolvi::Color mColor;
};

// A font of fixed metrics (every character 10 pixels wide, height 20, ascent
// 15, line spacing 24) that records what it draws into a shared list.
class RecordingFont : public Kolvi::Font {
public:
    RecordingFont(std::string name, std::vector<DrawnText>* log);

    int StringWidth(const std::string& text) override;
    void DrawString(Kolvi::Graphics* g, int x, int y, const std::string& text, const Kolvi::Color& color,
        const Kolvi::Rect& clip) override;
    Kolvi::Font* Duplicate() override;

    std::string mName;
    std::vector<DrawnText>* mLog;
};

// The started, loaded application with the company logo gone, its menu
// fonts replaced by recording fonts while the fixture lives.
class MenuFixture {
public:
    // prepare, when given, changes the data tree before the start.
    explicit MenuFixture(bool withProfiles = true, const std::function<void(DataTree&)>& prepare = {});
    ~MenuFixture();

    // Shows the screen of that row sliding in from the right and ticks until
    // it stands; effects and music calls made so far are forgotten.
    Kolvi::CBaseMenu* Show(int screenId, int extra = -1);
    template <typename Screen> Screen* ShowAs(int screenId, int extra = -1)
    {
        return dynamic_cast<Screen*>(Show(screenId, extra));
    }
    // Move, press and release at the widget's centre.
    void Click(const Kolvi::Widget& widget);
    // Profiles named so, the current one current; "profile.dat" untouched.
    void SetProfiles(const std::vector<const char*>& names, const char* current);
    // Draws the screen alone into a recording image; the texts drawn.
    std::vector<DrawnText> DrawTexts(Kolvi::CBaseMenu& screen);
    int SoundCount(int id) const;
    // A game screen behind the menus, without the loading dialog that starts
    // its level.
    void AddGameScreen();

    GameAppFixture f;
    TestGameApp* app = nullptr;
    std::vector<DrawnText> mDrawn;

private:
    std::vector<Kolvi::Font*> mSaved;
    std::vector<RecordingFont*> mFonts;
};

} // namespace KolviTest
