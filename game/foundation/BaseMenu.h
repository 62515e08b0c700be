#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "game/foundation/DataRecords.h"
#include "game/foundation/VornFlock.h"

#include <cstdint>

namespace Kolvi {

class ButtonWidget;
class CEngineImageBase;
class Font;
class GameContext;

// A screen's horizontal slide.
enum SlideMode : uint8_t {
    SLIDE_NONE = 0,
    SLIDE_LEFT = 1, // offset - 20 per tick
    SLIDE_RIGHT = 2, // offset + 20 per tick
};

// Per stage number 1-5 (the profile's), the x offsets of the left [0] and the
// right [1] pole image; entry 0 is unused.
extern const int32_t gPoleOffsets[6][2];

// The base of every full-screen screen and of the game screen: its own layout
// with access to the shared layout and the texts, the slide, the black fade,
// the two side poles with their swinging palm leaves, the decorative flock,
// the menu flyers and the menus' particle effect.
class CBaseMenu : public Widget, public ButtonListener {
public:
    int32_t mSlideX = 0; // added to everything the screen draws of its own
    SlideMode mSlideMode = SLIDE_NONE;
    bool mStopAtZero = false; // stop when the offset reaches 0
    bool mStopAtFar = false; // stop at plus or minus twice mSlideWidth
    int32_t mSlideWidth = 0; // the window width, set by the screen
    CEngineImageBase* mLayout = nullptr; // owned
    GameContext* mApp = nullptr; // not owned
    LayoutRect mPoleLeft; // "stolb_left"
    LayoutRect mPoleRight; // "stolb_right"; x 0 hides poles and palms
    VornFlock mFlock;
    // Rotations in radians of the left [0] and right [1] palm images.
    float mLeafSwing[2] = {};
    bool mLeafSwingUp[2] = { true, false };
    float mFrontSwing[2] = {};
    bool mFrontSwingUp[2] = { false, true };
    float mBackSwing[2] = {};
    bool mBackSwingUp[2] = { true, false };

    // Draws the six initial swings, left side first: leaf, front, back.
    CBaseMenu();
    ~CBaseMenu() override;

    using Widget::GetRect; // the widget's own rectangle stays reachable

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;

    // The text of key in the application's text table; null without one.
    virtual const char* GetText(const char* key);
    virtual const char* GetRectAndText(LayoutRect& out, const char* key);
    virtual Image* GetImage(const char* key);
    // From the shared layout; null (or -1, or 0) until loading is complete.
    virtual Image* GetSharedImage(const char* key);
    virtual int32_t GetRect(LayoutRect& out, const char* key);
    virtual int32_t GetSharedRect(LayoutRect& out, const char* key);
    // Places and labels a button from the layout entry key: an image button
    // gets the three side-by-side cels of its image, a text button is sized
    // to its label and centred in the rectangle when the label is narrower.
    virtual void SetupButton(ButtonWidget* button, LayoutRect& rect, const char* key, Font* font,
        const char* textKey);
    virtual int32_t GetSharedFramePeriod(const char* key);

    // One new menu flyer entering from the left or the right edge.
    void SpawnFlyer();
    // Creates mLayout and loads the table into it (see
    // CEngineImageBase::LoadLayout for the result).
    bool CreateLayout(const char* tableName);

private:
    void StepPalmSwings();
    void DrawPoles(Graphics* g);
    void DrawFadingPoles(Graphics* g, int stage, int fadeAlpha);
};

} // namespace Kolvi
