/*
 * Feeds hand-built SDL events through TranslateSdlEvent and checks the Windows messages that come
 * out. Small builders make one event each, and TranslateAll runs a sequence of them against one
 * SdlTranslateState, which carries held buttons and the mouse position from event to event. The
 * large table pins message numbers, WPARAMs and order, with a new state for each case. The tests
 * after it look at what the table leaves out: the LPARAM, the window chosen, the returned flag and
 * the state itself.
 */
#include "platform/sdl/windows/SdlTranslate.h"
#include "platform/Win32Codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Kolvi;

namespace {

// Not 0, which stands for no window in the state and in SDL's events.
constexpr WindowId kWindow = 7;
// Timer events are known only by this number, so NewState must hand the translator the same one
// that the Timer builder uses.
constexpr uint32_t kTimerType = SDL_USEREVENT + 3;

// The modifiers are a snapshot that travels in the event. The translator isn't shown them by
// earlier key events, so each case must pass the mod that SDL would report at that moment.
SDL_Event Key(bool down, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod, uint8_t repeat = 0)
{
    SDL_Event e {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = kWindow;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

// With Ctrl held a letter also gives its control character, the key code less 64: C is 67 and
// gives 3, Z is 90 and gives 26. With Alt held the messages are the system ones, but Ctrl and Alt
// together give a plain WM_KEYDOWN and no character.
SDL_Event Down(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE)
{
    return Key(true, sym, scancode, mod);
}

// When Alt itself is released, the event no longer has the Alt modifier, so the table expects
// WM_SYSKEYUP from the key alone. F10 is a system key in the same way, with no modifier at all.
SDL_Event Up(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE)
{
    return Key(false, sym, scancode, mod);
}

// Text that doesn't fit SDL's fixed buffer is cut by bytes, so keep the strings short. Each
// character should give one message in Windows-1252: the bytes C3 A9 are U+00E9 and give 0xE9,
// while E2 82 AC are U+20AC and give 0x80. U+4E2D has no place in that code page and gives
// nothing.
SDL_Event Text(const char* utf8)
{
    SDL_Event e {};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = kWindow;
    strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// SDL counts quick clicks on and on, whereas Windows knows only single and double. The table
// therefore expects a press for counts 1 and 3 and a double click for 2 and 4 with the left
// button; the middle button stays a press even at 2.
SDL_Event Button(bool down, uint8_t button, uint8_t clicks, int x = 10, int y = 20)
{
    SDL_Event e {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = kWindow;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(int x, int y)
{
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = kWindow;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// One notch is 120, in the high word of the WPARAM as a signed 16-bit number. Two notches down are
// -240, which is 0xFF10; one notch with the flipped direction has its sign turned and is -120, or
// 0xFF88. A y of 0 is what a purely horizontal scroll looks like here, and must not give a message
// with delta 0.
SDL_Event Wheel(int y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL)
{
    SDL_Event e {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = kWindow;
    e.wheel.y = y;
    e.wheel.direction = direction;
    return e;
}

// What data1 and data2 hold depends on the event; for SDL_WINDOWEVENT_MOVED they are the new x and
// y.
SDL_Event WindowEvent(uint8_t event, int data1 = 0, int data2 = 0)
{
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = kWindow;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Sets no window id, so a message made from such an event has to take its window from the state.
SDL_Event Plain(uint32_t type)
{
    SDL_Event e {};
    e.type = type;
    return e;
}

// The id travels in the signed code field, hence the cast, and comes out again as the WPARAM of
// WM_TIMER.
SDL_Event Timer(uint32_t id)
{
    SDL_Event e {};
    e.type = kTimerType;
    e.user.windowID = kWindow;
    e.user.code = static_cast<Sint32>(id);
    return e;
}

// Holds no LPARAM and no window: the table test expects kWindow for every message, and other tests
// check the LPARAM.
struct Expected {
    uint32_t mMessage;
    uint64_t mWParam;
};

struct Case {
    const char* mName;
    std::vector<SDL_Event> mEvents;
    std::vector<Expected> mMessages;
};

// An event may add no message, one or several, so the results of a sequence are gathered in one
// list and can't be matched to events by index. The returned input flag is dropped here;
// InputEventsAreReportedAsInput checks it.
std::vector<Message> TranslateAll(const std::vector<SDL_Event>& events, SdlTranslateState& state)
{
    std::vector<Message> out;
    for (const SDL_Event& e : events)
        TranslateSdlEvent(e, state, out);
    return out;
}

// Both fields are needed: the main window receives what names no window, such as SDL_QUIT, and the
// timer type tells timer events from other user events.
SdlTranslateState NewState()
{
    SdlTranslateState state;
    state.mMainWindow = kWindow;
    state.mTimerEventType = kTimerType;
    return state;
}

} // namespace

// Some cases depend on more than the key code. The key symbol 0x0444 is no Latin letter, so the
// scancode decides and gives 65. A text event carries no modifiers, so those of the key press
// before it decide: after Ctrl+C the text is dropped, after left Alt it becomes WM_SYSCHAR, and
// after right Alt, which is AltGr on many layouts, it stays WM_CHAR although the key-down was a
// system one.
TEST(SdlTranslate, TableOfEventsGivesWindowsMessages)
{
    const std::vector<Case> cases = {
        { "left click", { Button(true, SDL_BUTTON_LEFT, 1), Button(false, SDL_BUTTON_LEFT, 1) },
            { { WM_LBUTTONDOWN, MK_LBUTTON }, { WM_LBUTTONUP, 0 } } },
        { "left double click: down, up, dblclk, up",
            { Button(true, SDL_BUTTON_LEFT, 1), Button(false, SDL_BUTTON_LEFT, 1),
                Button(true, SDL_BUTTON_LEFT, 2), Button(false, SDL_BUTTON_LEFT, 2) },
            { { WM_LBUTTONDOWN, MK_LBUTTON }, { WM_LBUTTONUP, 0 }, { WM_LBUTTONDBLCLK, MK_LBUTTON },
                { WM_LBUTTONUP, 0 } } },
        { "third click is a plain press again", { Button(true, SDL_BUTTON_LEFT, 3) },
            { { WM_LBUTTONDOWN, MK_LBUTTON } } },
        { "fourth click is a double click", { Button(true, SDL_BUTTON_LEFT, 4) },
            { { WM_LBUTTONDBLCLK, MK_LBUTTON } } },
        { "right double click", { Button(true, SDL_BUTTON_RIGHT, 2), Button(false, SDL_BUTTON_RIGHT, 2) },
            { { WM_RBUTTONDBLCLK, MK_RBUTTON }, { WM_RBUTTONUP, 0 } } },
        { "middle double click stays a press",
            { Button(true, SDL_BUTTON_MIDDLE, 2), Button(false, SDL_BUTTON_MIDDLE, 2) },
            { { WM_MBUTTONDOWN, MK_MBUTTON }, { WM_MBUTTONUP, 0 } } },
        { "right press while left held",
            { Button(true, SDL_BUTTON_LEFT, 1), Button(true, SDL_BUTTON_RIGHT, 1) },
            { { WM_LBUTTONDOWN, MK_LBUTTON }, { WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON } } },
        { "extra buttons give nothing", { Button(true, SDL_BUTTON_X1, 1) }, {} },
        { "wheel up one notch", { Wheel(1) }, { { WM_MOUSEWHEEL, 120u << 16 } } },
        { "wheel down two notches", { Wheel(-2) },
            { { WM_MOUSEWHEEL, static_cast<uint64_t>(0xFF10u) << 16 } } },
        { "flipped wheel", { Wheel(1, SDL_MOUSEWHEEL_FLIPPED) },
            { { WM_MOUSEWHEEL, static_cast<uint64_t>(0xFF88u) << 16 } } },
        { "horizontal wheel gives nothing", { Wheel(0) }, {} },
        { "Ctrl+C",
            { Down(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL), Down(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL) },
            { { WM_KEYDOWN, 17 }, { WM_KEYDOWN, 67 }, { WM_CHAR, 3 } } },
        { "Ctrl+A and Ctrl+Z",
            { Down(SDLK_a, SDL_SCANCODE_A, KMOD_RCTRL), Down(SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL) },
            { { WM_KEYDOWN, 65 }, { WM_CHAR, 1 }, { WM_KEYDOWN, 90 }, { WM_CHAR, 26 } } },
        { "Ctrl+C text is not typed", { Down(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL), Text("c") },
            { { WM_KEYDOWN, 67 }, { WM_CHAR, 3 } } },
        { "Backspace", { Down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE) },
            { { WM_KEYDOWN, 8 }, { WM_CHAR, 8 } } },
        { "Tab", { Down(SDLK_TAB, SDL_SCANCODE_TAB) }, { { WM_KEYDOWN, 9 }, { WM_CHAR, 9 } } },
        { "Return", { Down(SDLK_RETURN, SDL_SCANCODE_RETURN) }, { { WM_KEYDOWN, 13 }, { WM_CHAR, 13 } } },
        { "keypad Enter", { Down(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER) },
            { { WM_KEYDOWN, 13 }, { WM_CHAR, 13 } } },
        { "Escape", { Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE) }, { { WM_KEYDOWN, 27 }, { WM_CHAR, 27 } } },
        { "Alt+Enter",
            { Down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT),
                Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT) },
            { { WM_SYSKEYDOWN, 18 }, { WM_SYSKEYDOWN, 13 }, { WM_SYSCHAR, 13 } } },
        { "Alt+F4", { Down(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT) }, { { WM_SYSKEYDOWN, 115 } } },
        { "Alt release is a system key", { Up(SDLK_LALT, SDL_SCANCODE_LALT) }, { { WM_SYSKEYUP, 18 } } },
        { "F10 is a system key", { Down(SDLK_F10, SDL_SCANCODE_F10), Up(SDLK_F10, SDL_SCANCODE_F10) },
            { { WM_SYSKEYDOWN, 121 }, { WM_SYSKEYUP, 121 } } },
        { "Ctrl+Alt+D is a plain key", { Down(SDLK_d, SDL_SCANCODE_D, KMOD_LCTRL | KMOD_LALT) },
            { { WM_KEYDOWN, 68 } } },
        { "left and right Shift",
            { Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
                Down(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_SHIFT) },
            { { WM_KEYDOWN, 16 }, { WM_KEYDOWN, 16 } } },
        { "left and right Ctrl",
            { Down(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL),
                Down(SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_CTRL) },
            { { WM_KEYDOWN, 17 }, { WM_KEYDOWN, 17 } } },
        { "left and right Alt",
            { Down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), Down(SDLK_RALT, SDL_SCANCODE_RALT, KMOD_ALT) },
            { { WM_SYSKEYDOWN, 18 }, { WM_SYSKEYDOWN, 18 } } },
        { "digits and letters",
            { Down(SDLK_0, SDL_SCANCODE_0), Down(SDLK_9, SDL_SCANCODE_9), Down(SDLK_q, SDL_SCANCODE_Q) },
            { { WM_KEYDOWN, 48 }, { WM_KEYDOWN, 57 }, { WM_KEYDOWN, 81 } } },
        { "navigation keys",
            { Down(SDLK_END, SDL_SCANCODE_END), Down(SDLK_HOME, SDL_SCANCODE_HOME),
                Down(SDLK_LEFT, SDL_SCANCODE_LEFT), Down(SDLK_UP, SDL_SCANCODE_UP),
                Down(SDLK_RIGHT, SDL_SCANCODE_RIGHT), Down(SDLK_DOWN, SDL_SCANCODE_DOWN),
                Down(SDLK_DELETE, SDL_SCANCODE_DELETE) },
            { { WM_KEYDOWN, 35 }, { WM_KEYDOWN, 36 }, { WM_KEYDOWN, 37 }, { WM_KEYDOWN, 38 },
                { WM_KEYDOWN, 39 }, { WM_KEYDOWN, 40 }, { WM_KEYDOWN, 46 } } },
        { "function keys", { Down(SDLK_F1, SDL_SCANCODE_F1), Down(SDLK_F12, SDL_SCANCODE_F12) },
            { { WM_KEYDOWN, 112 }, { WM_KEYDOWN, 123 } } },
        { "a letter of another script is known by its place", { Down(0x0444, SDL_SCANCODE_A) },
            { { WM_KEYDOWN, 65 } } },
        { "auto-repeat repeats the key-down", { Key(true, SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 1) },
            { { WM_KEYDOWN, 37 } } },
        { "typed text", { Text("Ab 1") },
            { { WM_CHAR, 'A' }, { WM_CHAR, 'b' }, { WM_CHAR, ' ' }, { WM_CHAR, '1' } } },
        { "UTF-8 e acute", { Text("\xC3\xA9") }, { { WM_CHAR, 0xE9 } } },
        { "euro sign", { Text("\xE2\x82\xAC") }, { { WM_CHAR, 0x80 } } },
        { "characters outside the code page are dropped", { Text("\xE4\xB8\xAD") }, {} },
        { "Alt+R types a system character",
            { Down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), Down(SDLK_r, SDL_SCANCODE_R, KMOD_LALT),
                Text("r") },
            { { WM_SYSKEYDOWN, 18 }, { WM_SYSKEYDOWN, 82 }, { WM_SYSCHAR, 'r' } } },
        { "AltGr text is ordinary text", { Down(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT), Text("@") },
            { { WM_SYSKEYDOWN, 81 }, { WM_CHAR, '@' } } },
        { "focus", { WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST) },
            { { WM_ACTIVATEAPP, 1 }, { WM_ACTIVATEAPP, 0 } } },
        { "minimise and restore",
            { WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED) },
            { { WM_SIZE, SIZE_MINIMIZED }, { WM_SIZE, SIZE_RESTORED } } },
        { "move, paint, close",
            { WindowEvent(SDL_WINDOWEVENT_MOVED, 30, 40), WindowEvent(SDL_WINDOWEVENT_EXPOSED),
                WindowEvent(SDL_WINDOWEVENT_CLOSE) },
            { { WM_MOVE, 0 }, { WM_PAINT, 0 }, { WM_CLOSE, 0 } } },
        { "entering the window asks for the cursor", { WindowEvent(SDL_WINDOWEVENT_ENTER) },
            { { WM_SETCURSOR, kWindow } } },
        { "quit closes the main window", { Plain(SDL_QUIT) }, { { WM_CLOSE, 0 } } },
        { "session end", { Plain(SDL_APP_TERMINATING) }, { { WM_ENDSESSION, 1 } } },
        { "timer", { Timer(100) }, { { WM_TIMER, 100 } } },
        { "events of no interest", { WindowEvent(SDL_WINDOWEVENT_SHOWN), Plain(SDL_KEYMAPCHANGED) }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // A button still held at the end of one case would otherwise show up in the WPARAM of the
        // next.
        SdlTranslateState state = NewState();
        const std::vector<Message> got = TranslateAll(c.mEvents, state);
        // The loop below indexes both lists, so their sizes must agree first. A mismatch ends the
        // whole test, and the cases after it are not run.
        ASSERT_EQ(got.size(), c.mMessages.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // For the quit case this also proves the fallback, as that event names no window.
            EXPECT_EQ(got[i].mWindow, kWindow) << i;
            EXPECT_EQ(got[i].mMessage, c.mMessages[i].mMessage) << i;
            EXPECT_EQ(got[i].mWParam, c.mMessages[i].mWParam) << i;
        }
    }
}

TEST(SdlTranslate, MouseCoordinatesAreSignedSixteenBitClientCoordinates)
{
    SdlTranslateState state = NewState();
    std::vector<Message> out;
    TranslateSdlEvent(Motion(-5, 600), state, out);
    TranslateSdlEvent(Motion(799, -32), state, out);
    // Coordinates past 16 bits must stop at the limits. Cutting 100000 to its low 16 bits would
    // give 34464, which reads back as -31072 and puts the pointer on the wrong side.
    TranslateSdlEvent(Motion(100000, -100000), state, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].mLParam, 0x0258FFFB); // x -5 in the low word, y 600 in the high word
    // The low word 0xFFFB has to be read with its sign; unsigned it would be 65531.
    EXPECT_EQ(LParamX(out[0].mLParam), -5);
    EXPECT_EQ(LParamY(out[0].mLParam), 600);
    EXPECT_EQ(LParamX(out[1].mLParam), 799);
    EXPECT_EQ(LParamY(out[1].mLParam), -32);
    EXPECT_EQ(LParamX(out[2].mLParam), 32767);
    EXPECT_EQ(LParamY(out[2].mLParam), -32768);
    // The state keeps the limited value, not the 100000 of the event, so later messages that use
    // it agree with this one.
    EXPECT_EQ(state.mMouseX, 32767);
    EXPECT_EQ(state.mMouseWindow, kWindow);
}

TEST(SdlTranslate, ButtonsAndWheelCarryThePosition)
{
    SdlTranslateState state = NewState();
    std::vector<Message> out;
    TranslateSdlEvent(Button(true, SDL_BUTTON_LEFT, 1, 12, 34), state, out);
    // The builder gives the wheel no position. The 12, 34 expected below can only come from the
    // button press before it, through the state, so the order of these two calls matters.
    TranslateSdlEvent(Wheel(1), state, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].mLParam, MakeLParam(12, 34));
    EXPECT_EQ(out[1].mLParam, MakeLParam(12, 34));
    EXPECT_EQ(WheelDelta(out[1].mWParam), 120);
    // The low word holds the buttons still down. The left one was pressed and not released, so its
    // flag goes with the wheel.
    EXPECT_EQ(out[1].mWParam & 0xFFFF, MK_LBUTTON);
}

TEST(SdlTranslate, KeyMessagesCarryTheWindowsFlags)
{
    SdlTranslateState state = NewState();
    std::vector<Message> out;
    TranslateSdlEvent(Down(SDLK_a, SDL_SCANCODE_A), state, out);
    // The last argument marks an auto-repeat, which is what sets KEY_LPARAM_WAS_DOWN on a second
    // key-down.
    TranslateSdlEvent(Key(true, SDLK_a, SDL_SCANCODE_A, 0, 1), state, out);
    TranslateSdlEvent(Up(SDLK_a, SDL_SCANCODE_A), state, out);
    TranslateSdlEvent(Down(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), state, out);
    ASSERT_EQ(out.size(), 4u);
    // The 1 in each of these values is the repeat count in the low word; a release always counts
    // as having been down before.
    EXPECT_EQ(out[0].mLParam, 1);
    EXPECT_EQ(out[1].mLParam, 1 | KEY_LPARAM_WAS_DOWN);
    EXPECT_EQ(out[2].mLParam, 1 | KEY_LPARAM_WAS_DOWN | KEY_LPARAM_RELEASED);
    EXPECT_EQ(out[3].mLParam, 1 | KEY_LPARAM_ALT_HELD);
}

TEST(SdlTranslate, KeysWithoutAWindowGoToTheMainWindow)
{
    SdlTranslateState state = NewState();
    SDL_Event e = Down(SDLK_a, SDL_SCANCODE_A);
    // SDL gives 0 when no window has the keyboard focus.
    e.key.windowID = 0;
    std::vector<Message> out;
    TranslateSdlEvent(e, state, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].mWindow, kWindow);
}

TEST(SdlTranslate, InputEventsAreReportedAsInput)
{
    SdlTranslateState state = NewState();
    std::vector<Message> out;
    EXPECT_TRUE(TranslateSdlEvent(Down(SDLK_a, SDL_SCANCODE_A), state, out));
    EXPECT_TRUE(TranslateSdlEvent(Motion(1, 1), state, out));
    // Painting and timers do go through the same function and give messages, but they are not the
    // user's doing and must return false.
    EXPECT_FALSE(TranslateSdlEvent(WindowEvent(SDL_WINDOWEVENT_EXPOSED), state, out));
    EXPECT_FALSE(TranslateSdlEvent(Timer(100), state, out));
}

TEST(SdlTranslate, LeavingTheWindowForgetsIt)
{
    SdlTranslateState state = NewState();
    std::vector<Message> out;
    TranslateSdlEvent(WindowEvent(SDL_WINDOWEVENT_ENTER), state, out);
    EXPECT_EQ(state.mMouseWindow, kWindow);
    TranslateSdlEvent(WindowEvent(SDL_WINDOWEVENT_LEAVE), state, out);
    // Only the leave event clears the window, and 0 then means that the mouse is over none.
    EXPECT_EQ(state.mMouseWindow, 0u);
}
