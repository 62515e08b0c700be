#pragma once

#include "framework/widgets/Dialog.h"

#include <cstdint>
#include <string>

namespace Kolvi {

class Graphics;
class ScreenHost;

// The loading dialog's progress (one exists at a time): 1 fading in, the
// level not yet started; 0 the level started, fading out; 2 finished.
extern uint8_t gLoadingDialogPhase;
// 1 until the game screen reports that its level could not be started.
extern uint8_t gLevelLoadOk;

// The box that covers the change to the game screen: it darkens the window,
// has the game screen start its level while the window is darkest, lightens
// it again, then slides the game screen in and sends the old screen away
// (or, when the level could not be started, drops the game screen and goes
// back to the main menu).
class CDialogLoading : public Dialog {
public:
    static constexpr int kVeilStep = 4;
    static constexpr int kVeilMax = 100;

    int mVeilAlpha = 0;
    int mOldScreen; // the ScreenId shown when the game was asked for

    CDialogLoading(const std::string& title, const std::string& message, ScreenHost* host, int oldScreen);

    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    using Widget::Resize;

private:
    ScreenHost* mHost; // not owned

    // The level has started and the veil is gone: finish the change.
    void Complete();
};

// The veil of the game dialogs: black at alpha over the whole window, drawn
// from a dialog's own coordinates wherever it stands (a dialog's drawing is
// not clipped to its bounds).
void DrawDialogVeil(Graphics* g, ScreenHost* host, int alpha);

} // namespace Kolvi
