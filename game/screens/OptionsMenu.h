#pragma once

#include "framework/widgets/CheckboxListener.h"
#include "framework/widgets/SliderListener.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/DataRecords.h"

#include <array>

namespace Kolvi {

class ButtonWidget;
class Checkbox;
class Image;
struct PlayerProfile;
class ScreenHost;
class Slider;
class WidgetManager;

// The window mode in use becomes the full-screen option and the profile's
// full-screen byte (profile may be null): the choice a next start takes up.
void KeepFullscreenChoice(bool fullscreen, PlayerProfile* profile);

// What tells the options screen and the in-game menu apart: the title's key,
// the ids of the three check boxes and two sliders, and the buttons (their
// layout rectangles and label keys).
struct OptionsScreenKind {
    static constexpr int kMaxButtons = 4;
    const char* mTitleKey;
    int mFullscreenId;
    int mCursorId;
    int mAccelerationId;
    int mMusicId;
    int mSoundId;
    int mButtonCount;
    const char* mButtonRectKeys[kMaxButtons];
    const char* mButtonLabelKeys[kMaxButtons];
};

// The options screen: full screen, the game's own cursor and hardware
// acceleration as check boxes, music and effect volumes as sliders, "ok" and
// "credits". Every change takes effect at once and goes into the current
// profile. The in-game menu below is the same screen with its own kind.
class COptionsMenu : public CBaseMenu, public CheckboxListener, public SliderListener {
public:
    static constexpr int kCaptions = 6;

    Slider* mMusicSlider = nullptr; // owned
    Slider* mSoundSlider = nullptr; // owned
    ButtonWidget* mButtons[OptionsScreenKind::kMaxButtons] = {}; // while attached; owned
    Checkbox* mFullscreenBox = nullptr; // while attached; owned
    Checkbox* mCursorBox = nullptr;
    Checkbox* mAccelerationBox = nullptr;
    Image* mCheckImage = nullptr; // own "check_box": empty box left, ticked right
    Image* mBackImage = nullptr; // shared "back_menu"
    LayoutRect mBackRect;
    Image* mButtonImage = nullptr; // shared "btn_small"
    LayoutRect mButtonRect;
    const char* mCaptions[kCaptions] = {};
    LayoutRect mCaptionRects[kCaptions];
    LayoutRect mMusicRect; // "music_sl"
    LayoutRect mSoundRect; // "sound_sl"
    LayoutRect mFullscreenRect; // "check_box"
    LayoutRect mCursorRect; // "custom_chk"
    LayoutRect mAccelerationRect; // "accel_chk"
    LayoutRect mButtonRects[OptionsScreenKind::kMaxButtons];

    COptionsMenu(ScreenHost* host, int slide, const char* tableName);
    ~COptionsMenu() override;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void ButtonReleased(int id) override;
    void CheckboxToggled(int id, bool checked) override;
    void SliderMoved(int id, double value) override;

    const OptionsScreenKind& Kind() const { return mKind; }

protected:
    COptionsMenu(ScreenHost* host, int slide, const char* tableName, const OptionsScreenKind& kind);

    ScreenHost* mHost;

private:
    const OptionsScreenKind& mKind;

    Checkbox* MakeCheckbox(int id, const LayoutRect& rect, bool checked);
    void PlaceControls();
    std::array<Widget*, 9> Controls() const;
};

// The in-game menu: the options of the screen above with "resume",
// "credits", "help" and "quit_game". Resuming hands the music back to the
// game and slides it in, or, when the menu was opened from the map, goes to
// the map.
class CGameMenu : public COptionsMenu {
public:
    int mReturnValue; // -1 from the game, help or credits; the map's own value from the map

    CGameMenu(ScreenHost* host, int slide, const char* tableName, int returnValue);

    void ButtonReleased(int id) override;

private:
    void Resume();
};

} // namespace Kolvi
