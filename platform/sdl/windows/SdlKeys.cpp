// SDL's keys named by their virtual-key codes: by symbol, and by position
// for keys a layout gives no Latin symbol.

#include "platform/Win32Codes.h"
#include "platform/sdl/windows/SdlTranslate.h"

namespace Kolvi {

namespace {

// Turns an SDL key into a Win32 virtual-key code, trying the key's symbol before its position
// except for the function keys, which go by position alone. Letters, digits and function keys are
// worked out by offset within their range; the rest are looked up in two constant tables. A key
// passes down the tests until one matches, so their order decides the code.
struct KeyPair {
    SDL_Keycode mKey;
    uint32_t mVirtualKey;
};

// Several symbols may share a code: left and right Shift both give VK_SHIFT, so the result cannot
// tell them apart.
constexpr KeyPair kKeyTable[] = {
    { SDLK_BACKSPACE, VK_BACK },
    { SDLK_TAB, VK_TAB },
    { SDLK_CLEAR, VK_CLEAR },
    { SDLK_RETURN, VK_RETURN },
    { SDLK_RETURN2, VK_RETURN },
    { SDLK_KP_ENTER, VK_RETURN },
    { SDLK_LSHIFT, VK_SHIFT },
    { SDLK_RSHIFT, VK_SHIFT },
    { SDLK_LCTRL, VK_CONTROL },
    { SDLK_RCTRL, VK_CONTROL },
    { SDLK_LALT, VK_MENU },
    { SDLK_RALT, VK_MENU },
    { SDLK_PAUSE, VK_PAUSE },
    { SDLK_CAPSLOCK, VK_CAPITAL },
    { SDLK_ESCAPE, VK_ESCAPE },
    { SDLK_SPACE, VK_SPACE },
    { SDLK_PAGEUP, VK_PRIOR },
    { SDLK_PAGEDOWN, VK_NEXT },
    { SDLK_END, VK_END },
    { SDLK_HOME, VK_HOME },
    { SDLK_LEFT, VK_LEFT },
    { SDLK_UP, VK_UP },
    { SDLK_RIGHT, VK_RIGHT },
    { SDLK_DOWN, VK_DOWN },
    { SDLK_PRINTSCREEN, VK_SNAPSHOT },
    { SDLK_INSERT, VK_INSERT },
    { SDLK_DELETE, VK_DELETE },
    { SDLK_LGUI, VK_LWIN },
    { SDLK_RGUI, VK_RWIN },
    { SDLK_APPLICATION, VK_APPS },
    { SDLK_KP_0, VK_NUMPAD0 + 0 },
    { SDLK_KP_1, VK_NUMPAD0 + 1 },
    { SDLK_KP_2, VK_NUMPAD0 + 2 },
    { SDLK_KP_3, VK_NUMPAD0 + 3 },
    { SDLK_KP_4, VK_NUMPAD0 + 4 },
    { SDLK_KP_5, VK_NUMPAD0 + 5 },
    { SDLK_KP_6, VK_NUMPAD0 + 6 },
    { SDLK_KP_7, VK_NUMPAD0 + 7 },
    { SDLK_KP_8, VK_NUMPAD0 + 8 },
    { SDLK_KP_9, VK_NUMPAD0 + 9 },
    { SDLK_KP_MULTIPLY, VK_MULTIPLY },
    { SDLK_KP_PLUS, VK_ADD },
    { SDLK_KP_MINUS, VK_SUBTRACT },
    { SDLK_KP_PERIOD, VK_DECIMAL },
    { SDLK_KP_DIVIDE, VK_DIVIDE },
    { SDLK_NUMLOCKCLEAR, VK_NUMLOCK },
    { SDLK_SCROLLLOCK, VK_SCROLL },
    { SDLK_SEMICOLON, VK_OEM_1 },
    { SDLK_EQUALS, VK_OEM_PLUS },
    { SDLK_PLUS, VK_OEM_PLUS },
    { SDLK_COMMA, VK_OEM_COMMA },
    { SDLK_MINUS, VK_OEM_MINUS },
    { SDLK_PERIOD, VK_OEM_PERIOD },
    { SDLK_SLASH, VK_OEM_2 },
    { SDLK_BACKQUOTE, VK_OEM_3 },
    { SDLK_LEFTBRACKET, VK_OEM_4 },
    { SDLK_BACKSLASH, VK_OEM_5 },
    { SDLK_RIGHTBRACKET, VK_OEM_6 },
    { SDLK_QUOTE, VK_OEM_7 },
};

// Keys whose symbol is not Latin (other layouts) are known by their US
// position.
struct ScanPair {
    SDL_Scancode mScancode;
    uint32_t mVirtualKey;
};

// Searched last, so an entry counts only when neither the symbol nor the letter and digit
// positions matched.
constexpr ScanPair kScanTable[] = {
    { SDL_SCANCODE_SEMICOLON, VK_OEM_1 },
    { SDL_SCANCODE_EQUALS, VK_OEM_PLUS },
    { SDL_SCANCODE_COMMA, VK_OEM_COMMA },
    { SDL_SCANCODE_MINUS, VK_OEM_MINUS },
    { SDL_SCANCODE_PERIOD, VK_OEM_PERIOD },
    { SDL_SCANCODE_SLASH, VK_OEM_2 },
    { SDL_SCANCODE_GRAVE, VK_OEM_3 },
    { SDL_SCANCODE_LEFTBRACKET, VK_OEM_4 },
    { SDL_SCANCODE_BACKSLASH, VK_OEM_5 },
    { SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_5 },
    { SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6 },
    { SDL_SCANCODE_APOSTROPHE, VK_OEM_7 },
};

} // namespace

uint32_t SdlKeyToVirtualKey(SDL_Keycode key, SDL_Scancode scancode)
{
    // On a French layout the key at the US Q position gives SDLK_a, hence VK_A + 0.
    if (key >= SDLK_a && key <= SDLK_z)
        return VK_A + static_cast<uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return VK_0 + static_cast<uint32_t>(key - SDLK_0);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + static_cast<uint32_t>(scancode - SDL_SCANCODE_F1);
    // SDL's scancodes for F13 to F24 do not follow on from F12, so they need their own range; F14
    // gives VK_F1 + 12 + 1.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + static_cast<uint32_t>(scancode - SDL_SCANCODE_F13);
    for (const KeyPair& pair : kKeyTable) {
        if (pair.mKey == key)
            return pair.mVirtualKey;
    }
    // A Russian layout's key at the A position has a Cyrillic symbol and gets VK_A here. This must
    // stay after the symbol table, or the French comma, at the US M position, would come out as M.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return VK_A + static_cast<uint32_t>(scancode - SDL_SCANCODE_A);
    // Scancodes run from 1 to 9 and then 0, unlike the characters, so zero is tested apart;
    // position 3 gives VK_0 + 1 + 2.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return VK_0 + 1 + static_cast<uint32_t>(scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return VK_0;
    for (const ScanPair& pair : kScanTable) {
        if (pair.mScancode == scancode)
            return pair.mVirtualKey;
    }
    // Zero means that no code was found.
    return 0;
}

} // namespace Kolvi
