/*
 * Carries out the developer keys: it reads the modifiers from the widget manager, then acts on the
 * key by changing the application's state or calling the developer tools. F8, F10 and F11 return
 * true; the other keys return false even when they did something. Without developer tools Alt+R
 * and F2 do nothing.
 */
#include "framework/app/DebugKeys.h"

#include "framework/app/DeveloperOverlays.h"
#include "framework/app/DeveloperTools.h"
#include "framework/app/KolviAppBase.h"
#include "framework/util/StringUtil.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <algorithm>
#include <iterator>

// The developer keys: on with Ctrl+Alt+D, and always during playback.

namespace Kolvi {

// The extern declaration in the header gives this constant external linkage; without that include
// it would be local to this file.
const char* const kDebugKeysSound = "c:\\windows\\media\\Windows XP Menu Command.wav";

bool KolviAppBase::DebugKeyDown(int key)
{
    // Without a widget manager each modifier reads as up, so the keys take their plain meaning.
    auto held = [this](uint32_t modifier) {
        return mWidgetManager != nullptr && mWidgetManager->IsKeyDown(static_cast<int>(modifier));
    };
    const bool shift = held(VK_SHIFT);
    const bool ctrl = held(VK_CONTROL);
    const bool alt = held(VK_MENU);
    DeveloperTools* tools = GetDeveloperTools();

    switch (key) {
    case VK_R:
        if (alt && tools != nullptr) {
            // A click confirms success; a failed reparse instead marks every key in the widget
            // manager's table as up.
            if (tools->ReparseModValues())
                GetPlatform().GetProcess().PlaySoundFile(kDebugKeysSound);
            else if (mWidgetManager != nullptr)
                std::fill(std::begin(mWidgetManager->mKeyDown), std::end(mWidgetManager->mKeyDown), false);
        }
        return false;
    case VK_F2:
        if (tools == nullptr)
            return false;
        if (!tools->IsProfiling()) {
            ResetUpdateClock();
            tools->StartProfiling();
        } else {
            tools->StopProfiling();
            ShowMessageBox(tools->GetPerfReport(), "Perf Results", 0);
            // ShowMessageBox returns early in screensaver mode without resetting the clock, so
            // this call covers that path too.
            ResetUpdateClock();
        }
        return false;
    case VK_F3:
        if (shift) {
            // Steps through modes 0 and 1 and back to 0; choosing a mode also turns the display
            // on.
            mShowFPSMode = mShowFPSMode + 1 >= 2 ? 0 : mShowFPSMode + 1;
            mShowFPS = true;
        } else {
            mShowFPS = !mShowFPS;
        }
        if (mWidgetManager != nullptr)
            mWidgetManager->MarkSubtreeDirty();
        if (mShowFPS)
            RestartFpsCounter();
        return false;
    case VK_F8:
        if (shift) {
            Set3DAcceleration(!IsHardware3DOn(), true);
            // The state is asked for again after the switch, so the box tells what was reached,
            // not what was requested.
            ShowMessageBox(FormatString("3D-Mode: %s", IsHardware3DOn() ? "ON" : "OFF"), "Mode Switch", 0);
        } else {
            ShowVideoStats();
        }
        return true;
    case VK_F10:
        if (ctrl) {
            // Ctrl is tested before Shift, so Ctrl+Shift+F10 changes the speed. Any multiplier
            // other than 0.25 becomes 0.25, and 0.25 goes back to 1.
            mUpdateMultiplier = mUpdateMultiplier == 0.25 ? 1.0 : 0.25;
        } else if (shift) {
            mStepMode = 0;
            ResetUpdateClock();
        } else {
            mStepMode = 1;
        }
        return true;
    case VK_F11:
        if (shift)
            DumpImages();
        else
            TakeScreenshot();
        return true;
    default:
        return false;
    }
}

} // namespace Kolvi
