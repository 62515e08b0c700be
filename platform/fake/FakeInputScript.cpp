/*
 * Turns scripted mouse, keyboard and window actions into messages and hands them to the fake
 * window system as the update count advances. Add keeps the waiting entries sorted by update, and
 * Deliver, run from the pump hook, moves mNext along them. Delivered entries stay in mScript,
 * before mNext.
 */
#include "platform/fake/FakeInputScript.h"

#include "platform/Win32Codes.h"
#include "platform/fake/FakeWindowSystem.h"

#include <algorithm>
#include <cctype>

namespace Kolvi {

FakeInputScript::FakeInputScript(
    FakeWindowSystem& windows, std::function<int()> updateCount, std::function<WindowId()> window)
    : mWindows(windows)
    , mUpdateCount(std::move(updateCount))
    , mWindow(std::move(window))
{
    // The hook holds this object's address, so the destructor must remove it, and the window
    // system must outlive the script.
    mHook = mWindows.AddPumpHook([this]() { Deliver(); });
}

FakeInputScript::~FakeInputScript()
{
    mWindows.RemovePumpHook(mHook);
}

void FakeInputScript::Add(int update, uint32_t message, uint64_t wParam, int64_t lParam)
{
    // Kept in update order; one update's messages in the order written.
    Entry entry { update, { 0, message, wParam, lParam } };
    // The search starts at mNext, so an entry for an update already past goes in front of the
    // waiting ones and is still delivered.
    const auto at = std::upper_bound(mScript.begin() + static_cast<long>(mNext), mScript.end(), update,
        [](int u, const Entry& e) { return u < e.mUpdate; });
    mScript.insert(at, entry);
}

void FakeInputScript::Deliver()
{
    const int now = mUpdateCount();
    while (mNext < mScript.size() && mScript[mNext].mUpdate <= now) {
        Message message = mScript[mNext].mMessage;
        message.mWindow = mWindow();
        // Advanced before Script is called, so the entry already counts as delivered while that
        // call runs.
        ++mNext;
        mWindows.Script(message);
    }
}

void FakeInputScript::Move(int update, int x, int y)
{
    Add(update, WM_MOUSEMOVE, 0, MakeLParam(x, y));
}

void FakeInputScript::Click(int update, int x, int y, bool right)
{
    Move(update, x, y);
    Add(update, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, MakeLParam(x, y));
    Add(update, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MakeLParam(x, y));
}

void FakeInputScript::DoubleClick(int update, int x, int y)
{
    Click(update, x, y);
    // Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of another
    // button down.
    Add(update, WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(x, y));
    Add(update, WM_LBUTTONUP, 0, MakeLParam(x, y));
}

void FakeInputScript::Wheel(int update, int x, int y, int delta)
{
    // The turn sits in the high word of wParam. Going through uint16_t keeps a negative sign out
    // of the upper bits: -120 becomes 0xFF88, then 0xFF880000.
    Add(update, WM_MOUSEWHEEL, static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16, MakeLParam(x, y));
}

void FakeInputScript::KeyDown(int update, int key)
{
    Add(update, WM_KEYDOWN, static_cast<uint64_t>(key), 0);
}

void FakeInputScript::KeyUp(int update, int key)
{
    Add(update, WM_KEYUP, static_cast<uint64_t>(key), 0);
}

void FakeInputScript::Char(int update, char c)
{
    Add(update, WM_CHAR, static_cast<uint8_t>(c), 0);
}

void FakeInputScript::Type(int update, const std::string& text)
{
    for (char c : text) {
        // Letter keys are numbered by their capitals, so 'a' sends key 65 but character 97.
        const int key = std::toupper(static_cast<unsigned char>(c));
        KeyDown(update, key);
        Char(update, c);
        KeyUp(update, key);
    }
}

void FakeInputScript::Activate(int update, bool active)
{
    Add(update, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

void FakeInputScript::Minimize(int update, bool minimized)
{
    Add(update, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED, 0);
}

void FakeInputScript::Close(int update)
{
    Add(update, WM_CLOSE, 0, 0);
}

} // namespace Kolvi
