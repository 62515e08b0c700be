/*
 * Names message numbers, flags and key codes as compile-time constants, with no code behind them.
 * Some groups are plain numbers to compare (messages, key codes, answers), others are bits to
 * combine (mouse flags, key lParam), and the message box flags pack several fields into one value.
 * The groups overlap in value, so a number means something only together with the field it came
 * in. Windows' own headers define many of these names as macros, which would break these
 * declarations if included before them.
 */
#pragma once

#include <cstdint>

// The numbering the game's window procedure, demo files and settings rely on.
// Message numbers, virtual keys and value types keep the values the Windows
// original used, so recorded demos and stored settings stay meaningful.
namespace Kolvi {

// Window messages.
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_ENDSESSION = 0x0016;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_SETICON = 0x0080;
constexpr uint32_t WM_NCACTIVATE = 0x0086;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
// Each SYS key message is its plain form plus 4: WM_KEYDOWN 0x0100 gives 0x0104, WM_CHAR 0x0102
// gives 0x0106.
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
// The buttons run in threes, down, up, double click, so the same event of the next button is 3
// higher: left down 0x0201, right down 0x0204, middle down 0x0207.
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
// Numbers handed out for registered message names start here.
constexpr uint32_t WM_REGISTERED_FIRST = 0xC000;
// Inclusive, so 0x4000 (16384) numbers fit; 0 lies outside the range, which lets RegisterMessage
// use it for failure.
constexpr uint32_t WM_REGISTERED_LAST = 0xFFFF;

// WM_SIZE wParam.
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;
constexpr uint32_t SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND wParam.
constexpr uint32_t SC_CLOSE = 0xF060;
constexpr uint32_t SC_NEXTWINDOW = 0xF040;
constexpr uint32_t SC_PREVWINDOW = 0xF050;
constexpr uint32_t SC_SCREENSAVE = 0xF140;
constexpr uint32_t SC_MONITORPOWER = 0xF170;

// WM_SETCURSOR hit-test code for the client area.
constexpr uint32_t HTCLIENT = 1;

// Mouse-message wParam flags.
constexpr uint32_t MK_LBUTTON = 0x0001;
// These are bits, so the left button with Shift is 0x0005. They are not interchangeable with the
// VK_ codes: 0x0004 is Shift here but the middle button as VK_MBUTTON.
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;

// One wheel notch.
constexpr int WHEEL_DELTA = 120;

// Key-message lParam bits.
constexpr uint32_t KEY_LPARAM_ALT_HELD = 1u << 29;
// Tells auto-repeat from a first press: a WM_KEYDOWN with this bit set is for a key already held.
constexpr uint32_t KEY_LPARAM_WAS_DOWN = 1u << 30;
// The unsigned 1u keeps this at 0x80000000, so it widens to a 64-bit lParam without setting the
// upper half.
constexpr uint32_t KEY_LPARAM_RELEASED = 1u << 31;

// Virtual-key codes. Letters are 'A'..'Z' (65-90) and digits '0'..'9' (48-57).
constexpr uint32_t VK_LBUTTON = 0x01;
constexpr uint32_t VK_RBUTTON = 0x02;
constexpr uint32_t VK_MBUTTON = 0x04;
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_CLEAR = 0x0C;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_MENU = 0x12; // Alt
constexpr uint32_t VK_PAUSE = 0x13;
constexpr uint32_t VK_CAPITAL = 0x14;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21; // Page Up
constexpr uint32_t VK_NEXT = 0x22; // Page Down
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_SNAPSHOT = 0x2C;
constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_0 = 0x30;
// Letter codes match upper-case characters only: 'a' is 0x61, the code of numpad 1, and 'p' is
// 0x70, which is VK_F1.
constexpr uint32_t VK_A = 0x41;
constexpr uint32_t VK_R = 0x52;
constexpr uint32_t VK_LWIN = 0x5B;
constexpr uint32_t VK_RWIN = 0x5C;
constexpr uint32_t VK_APPS = 0x5D;
// The other numpad digits count up from here: 7 is 0x60 + 7 = 0x67, and 9 is 0x69, just before
// VK_MULTIPLY.
constexpr uint32_t VK_NUMPAD0 = 0x60;
constexpr uint32_t VK_MULTIPLY = 0x6A;
constexpr uint32_t VK_ADD = 0x6B;
constexpr uint32_t VK_SUBTRACT = 0x6D;
constexpr uint32_t VK_DECIMAL = 0x6E;
constexpr uint32_t VK_DIVIDE = 0x6F;
// Function key n is VK_F1 + n - 1, so F8 is 0x70 + 7 = 0x77.
constexpr uint32_t VK_F1 = 0x70;
constexpr uint32_t VK_F2 = 0x71;
constexpr uint32_t VK_F3 = 0x72;
constexpr uint32_t VK_F4 = 0x73;
constexpr uint32_t VK_F8 = 0x77;
constexpr uint32_t VK_F10 = 0x79;
constexpr uint32_t VK_F11 = 0x7A;
constexpr uint32_t VK_F12 = 0x7B;
constexpr uint32_t VK_NUMLOCK = 0x90;
constexpr uint32_t VK_SCROLL = 0x91;
constexpr uint32_t VK_OEM_1 = 0xBA; // ;:
constexpr uint32_t VK_OEM_PLUS = 0xBB; // =+
constexpr uint32_t VK_OEM_COMMA = 0xBC; // ,<
constexpr uint32_t VK_OEM_MINUS = 0xBD; // -_
constexpr uint32_t VK_OEM_PERIOD = 0xBE; // .>
constexpr uint32_t VK_OEM_2 = 0xBF; // /?
constexpr uint32_t VK_OEM_3 = 0xC0; // `~
constexpr uint32_t VK_OEM_4 = 0xDB; // [{
constexpr uint32_t VK_OEM_5 = 0xDC; // backslash |
constexpr uint32_t VK_OEM_6 = 0xDD; // ]}
constexpr uint32_t VK_OEM_7 = 0xDE; // '"

// Settings value types.
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;

// Message box flags and answers.
constexpr uint32_t MB_OK = 0x0000;
constexpr uint32_t MB_OKCANCEL = 0x0001;
constexpr uint32_t MB_YESNO = 0x0004;
constexpr uint32_t MB_RETRYCANCEL = 0x0005;
// Cuts out the button choice: 0x0124 & 0x000F = 4, MB_YESNO. The masked value has to be compared
// whole, since choices share bits: MB_RETRYCANCEL (5) contains both MB_YESNO (4) and MB_OKCANCEL
// (1).
constexpr uint32_t MB_TYPEMASK = 0x000F;
constexpr uint32_t MB_ICONERROR = 0x0010;
constexpr uint32_t MB_ICONQUESTION = 0x0020;
constexpr uint32_t MB_ICONWARNING = 0x0030;
constexpr uint32_t MB_ICONINFORMATION = 0x0040;
// Cuts out the icon: 0x0124 & 0x00F0 = 0x0020, MB_ICONQUESTION. MB_ICONWARNING has the bits of
// both MB_ICONERROR and MB_ICONQUESTION, so a single-bit test would confuse them.
constexpr uint32_t MB_ICONMASK = 0x00F0;
constexpr uint32_t MB_DEFBUTTON2 = 0x0100;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Thread priorities.
constexpr int THREAD_PRIORITY_LOWEST = -2;
// Signed steps around normal at 0, so a plain comparison orders them from lowest to highest.
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;

} // namespace Kolvi
