// Keys, text, mouse and window events turned into window messages, with the
// modifier, button and pointer state they carry.

#include "platform/sdl/windows/SdlTranslate.h"

#include "platform/TextEncoding.h"
#include "platform/Win32Codes.h"

#include <algorithm>

namespace Kolvi {

namespace {

void Add(std::vector<Message>& out, WindowId window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    out.push_back(Message { window, message, wParam, lParam });
}

// Events that name no window go to the main window; the result is still 0 when there is no main
// window either.
WindowId Target(WindowId window, const SdlTranslateState& state)
{
    return window != 0 ? window : state.mMainWindow;
}

// Keeps a value within a signed 16-bit half of a message parameter, so that it saturates rather
// than wraps: 40000 becomes 32767, not -25536.
int ClampToInt16(int value)
{
    return std::clamp(value, -32768, 32767);
}

// Buttons come from the tracked state, Shift and Ctrl from the last key event, so mouse messages
// depend on TranslateKey having stored the modifiers first.
uint64_t MouseFlags(const SdlTranslateState& state)
{
    uint64_t flags = state.mButtons;
    if ((state.mModifiers & KMOD_SHIFT) != 0)
        flags |= MK_SHIFT;
    if ((state.mModifiers & KMOD_CTRL) != 0)
        flags |= MK_CONTROL;
    return flags;
}

// The character Windows makes of a key-down that types no text of its own,
// or 0.
int ControlCharacter(uint32_t virtualKey, bool ctrl)
{
    // With Ctrl held, letters count from 1: Ctrl+C is VK_A + 2 and gives 3. Keys not listed, Tab
    // among them, give no character.
    if (ctrl) {
        if (virtualKey >= VK_A && virtualKey < VK_A + 26)
            return static_cast<int>(virtualKey - VK_A) + 1;
        switch (virtualKey) {
        case VK_BACK:
            return 0x7F;
        case VK_RETURN:
            return 10;
        case VK_ESCAPE:
            return 27;
        default:
            return 0;
        }
    }
    switch (virtualKey) {
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

void TranslateKey(
    const SDL_KeyboardEvent& key, bool down, SdlTranslateState& state, std::vector<Message>& out)
{
    // Stored before the early return below, so that a key without a virtual-key code still updates
    // the modifiers that TranslateText and MouseFlags read later.
    state.mModifiers = key.keysym.mod;
    const uint32_t vk = SdlKeyToVirtualKey(key.keysym.sym, key.keysym.scancode);
    if (vk == 0)
        return;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // The modifier bits of the Alt key's own release are already clear.
    const bool sys = !ctrl && (alt || vk == VK_MENU || vk == VK_F10);
    const WindowId window = Target(key.windowID, state);

    // The low bits hold the repeat count, which is 1 for each event; the flags are added above it.
    uint32_t lParam = 1;
    if (alt)
        lParam |= KEY_LPARAM_ALT_HELD;
    // A release carries both flags, an auto-repeated press only the was-down one, and a first
    // press neither.
    if (!down)
        lParam |= KEY_LPARAM_WAS_DOWN | KEY_LPARAM_RELEASED;
    else if (key.repeat != 0)
        lParam |= KEY_LPARAM_WAS_DOWN;

    if (!down) {
        Add(out, window, sys ? WM_SYSKEYUP : WM_KEYUP, vk, lParam);
        return;
    }
    // The key message is queued ahead of its character, so the window sees the press first.
    Add(out, window, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lParam);
    // Ctrl together with Alt is AltGr on Windows: no control characters.
    if (ctrl && alt)
        return;
    const int character = ControlCharacter(vk, ctrl);
    // Only the left Alt makes a system character, the same rule TranslateText follows: left
    // Alt+Enter gives WM_SYSKEYDOWN and then WM_SYSCHAR with 13.
    if (character != 0)
        Add(out, window, (key.keysym.mod & KMOD_LALT) != 0 ? WM_SYSCHAR : WM_CHAR,
            static_cast<uint64_t>(character), 1);
}

void TranslateText(const SDL_TextInputEvent& text, SdlTranslateState& state, std::vector<Message>& out)
{
    const bool ctrl = (state.mModifiers & KMOD_CTRL) != 0;
    const bool anyAlt = (state.mModifiers & KMOD_ALT) != 0;
    // Ctrl alone types control characters (made from the key-down), never text.
    if (ctrl && !anyAlt)
        return;
    // The left Alt alone makes system characters; the right Alt is AltGr.
    const bool sys = !ctrl && (state.mModifiers & KMOD_LALT) != 0;
    const WindowId window = Target(text.windowID, state);
    // One message goes out for each converted byte, so a single text event can append several.
    for (char c : Utf8ToCp1252(text.text)) {
        // Where char is signed, a byte such as 0xE9 would be negative: it would fail the test
        // below as a control character instead of arriving as 233.
        const uint8_t byte = static_cast<uint8_t>(c);
        // Control characters were already made from the key-down by ControlCharacter; letting them
        // through here would deliver them twice.
        if (byte < 0x20 || byte == 0x7F)
            continue;
        Add(out, window, sys ? WM_SYSCHAR : WM_CHAR, byte, 1);
    }
}

void TranslateButton(
    const SDL_MouseButtonEvent& button, bool down, SdlTranslateState& state, std::vector<Message>& out)
{
    // The position is taken before the button is looked at, so even a button that yields no
    // message moves the remembered pointer.
    state.mMouseX = ClampToInt16(button.x);
    state.mMouseY = ClampToInt16(button.y);
    uint32_t flag = 0;
    uint32_t message = 0;
    // SDL keeps counting rapid clicks, while Windows alternates: clicks 1, 2, 3, 4 become press,
    // double, press, double.
    const bool dbl = down && button.clicks > 0 && button.clicks % 2 == 0;
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        flag = MK_LBUTTON;
        message = !down ? WM_LBUTTONUP : (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
        break;
    case SDL_BUTTON_RIGHT:
        flag = MK_RBUTTON;
        message = !down ? WM_RBUTTONUP : (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN);
        break;
    case SDL_BUTTON_MIDDLE:
        // A middle double click stays a press: its own message would get
        // no handling at all.
        flag = MK_MBUTTON;
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    default:
        return;
    }
    // The held buttons change before MouseFlags reads them: a press reports its own button as
    // down, and a release no longer includes it.
    if (down)
        state.mButtons |= flag;
    else
        state.mButtons &= ~flag;
    Add(out, Target(button.windowID, state), message, MouseFlags(state),
        MakeLParam(state.mMouseX, state.mMouseY));
}

// Messages go to the window the event names, with no fallback to the main window as in Target.
// Events not listed add nothing.
void TranslateWindowEvent(const SDL_WindowEvent& window, SdlTranslateState& state, std::vector<Message>& out)
{
    const WindowId id = window.windowID;
    switch (window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        Add(out, id, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        Add(out, id, WM_MOVE, 0, MakeLParam(window.data1, window.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Add(out, id, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        Add(out, id, WM_SIZE, SIZE_MAXIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Add(out, id, WM_SIZE, SIZE_RESTORED, 0);
        break;
    case SDL_WINDOWEVENT_ENTER:
        state.mMouseWindow = id;
        // Entering a window produces a cursor request as if the mouse had moved over its client
        // area, so the window can choose its cursor.
        Add(out, id, WM_SETCURSOR, id, MakeLParam(HTCLIENT, WM_MOUSEMOVE));
        break;
    case SDL_WINDOWEVENT_LEAVE:
        // A leave that arrives after another window's enter must not wipe out the newer window.
        if (state.mMouseWindow == id)
            state.mMouseWindow = 0;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Add(out, id, WM_ACTIVATEAPP, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Add(out, id, WM_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Add(out, id, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

} // namespace

// Messages are appended and out is not cleared here. The result tells input from the rest, not
// whether anything was appended: a key without a virtual-key code returns true with no message,
// while a window event returns false even when it added one. SdlWindowSystem::Translate uses it to
// record the time of the last input.
bool TranslateSdlEvent(const SDL_Event& event, SdlTranslateState& state, std::vector<Message>& out)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, event.type == SDL_KEYDOWN, state, out);
        return true;
    case SDL_TEXTINPUT:
        TranslateText(event.text, state, out);
        return true;
    case SDL_MOUSEMOTION:
        state.mMouseX = ClampToInt16(event.motion.x);
        state.mMouseY = ClampToInt16(event.motion.y);
        // Motion that names no window leaves the window under the pointer as it was.
        if (event.motion.windowID != 0)
            state.mMouseWindow = event.motion.windowID;
        Add(out, Target(event.motion.windowID, state), WM_MOUSEMOVE, MouseFlags(state),
            MakeLParam(state.mMouseX, state.mMouseY));
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button, event.type == SDL_MOUSEBUTTONDOWN, state, out);
        return true;
    case SDL_MOUSEWHEEL: {
        int notches = event.wheel.y;
        // A flipped wheel reports reversed values; negating them gives one sign convention for
        // both settings.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches == 0)
            return true;
        // Three notches give 360. Fast scrolling saturates: 300 notches would be 36000 and become
        // 32767, where wrapping would reverse the direction.
        const int delta = ClampToInt16(notches * WHEEL_DELTA);
        // The delta fills bits 16 to 31 above the key and button flags. One notch down is -120, or
        // 0xFF88 in 16 bits, giving 0xFF880000; without the 16-bit cast its sign would spread over
        // the upper half of wParam.
        const uint64_t wParam
            = (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16) | MouseFlags(state);
        // The position is the one remembered from the last motion or button event.
        Add(out, Target(event.wheel.windowID, state), WM_MOUSEWHEEL, wParam,
            MakeLParam(state.mMouseX, state.mMouseY));
        return true;
    }
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, state, out);
        return false;
    case SDL_QUIT:
        // With no main window there is nobody to ask, and the quit request adds no message.
        if (state.mMainWindow != 0)
            Add(out, state.mMainWindow, WM_CLOSE, 0, 0);
        return false;
    case SDL_APP_TERMINATING:
        if (state.mMainWindow != 0)
            Add(out, state.mMainWindow, WM_ENDSESSION, 1, 0);
        return false;
    default:
        // The timer type is registered at run time and so cannot be a case label. 0 means none was
        // registered. The window and the timer id travel in the event itself.
        if (state.mTimerEventType != 0 && event.type == state.mTimerEventType)
            Add(out, event.user.windowID, WM_TIMER, static_cast<uint64_t>(event.user.code), 0);
        return false;
    }
}

} // namespace Kolvi
