#pragma once

#include "platform/Window.h"

#include <memory>
#include <string>

namespace KolviTest {

// A window made and shown as the program makes its window: framed, its
// client area at (x, y), shown once made; full screen, shown as it is made.
inline std::unique_ptr<Kolvi::Window> MakeShownWindow(Kolvi::WindowSystem& windows, Kolvi::WindowKind kind,
    const std::string& title, int x, int y, int width = 200, int height = 100)
{
    Kolvi::WindowDesc desc;
    desc.mKind = kind;
    desc.mTitle = title;
    desc.mX = x;
    desc.mY = y;
    desc.mWidth = width;
    desc.mHeight = height;
    desc.mVisible = kind == Kolvi::WINDOW_KIND_FULLSCREEN;
    std::unique_ptr<Kolvi::Window> window = windows.CreateWindow(desc);
    if (window)
        window->Show(Kolvi::SHOW_NORMAL);
    return window;
}

} // namespace KolviTest
