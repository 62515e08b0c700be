#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <cstdio>

// The program's entry point. The game application grows here; for now it
// opens the application window through the platform layer and runs its
// message pump until the window is closed.
int main()
{
    using namespace Kolvi;

    constexpr int kWidth = 800;
    constexpr int kHeight = 600;

    Platform& platform = GetPlatform();
    WindowSystem& windows = platform.GetWindows();
    if (!windows.StartVideo()) {
        platform.GetMessageBoxes().Show(
            "The display could not be started.", "Vorns", MB_OK | MB_ICONERROR, nullptr);
        return 1;
    }

    // Centred horizontally, at 38.2% of the free height of the work area.
    const PlatformRect work = windows.GetWorkArea();
    const FrameSize frame = windows.GetFrameSize(WINDOW_KIND_FRAMED);
    const int outerWidth = kWidth + frame.mLeft + frame.mRight;
    const int outerHeight = kHeight + frame.mTop + frame.mBottom;
    WindowDesc desc;
    desc.mKind = WINDOW_KIND_FRAMED;
    desc.mTitle = "Vorns";
    desc.mX = work.mX + (work.mWidth - outerWidth) / 2;
    desc.mY = work.mY + static_cast<int>((work.mHeight - outerHeight) * 0.382);
    desc.mWidth = kWidth;
    desc.mHeight = kHeight;
    std::unique_ptr<Window> window = windows.CreateWindow(desc);
    if (!window) {
        platform.GetMessageBoxes().Show(
            "The window could not be created.", "Vorns", MB_OK | MB_ICONERROR, nullptr);
        return 1;
    }
    window->Show(SHOW_NORMAL);

    bool running = true;
    while (running) {
        windows.WaitMessage(100);
        Message message;
        while (running && windows.PeekMessage(message)) {
            if (message.mMessage == WM_CLOSE)
                running = false;
            else
                windows.DefaultProc(message);
        }
    }
    window.reset();
    return 0;
}
