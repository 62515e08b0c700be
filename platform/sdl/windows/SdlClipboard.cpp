// Text put on and taken from SDL's clipboard (in UTF-8 there), or held here
// while SDL's video is not running.

#include "platform/sdl/windows/SdlClipboard.h"

#include "platform/TextEncoding.h"

#include <SDL.h>

namespace Kolvi {

bool SdlClipboard::SetText(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mText = text;
        mHasText = true;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return SDL_SetClipboardText(Cp1252ToUtf8(text).c_str()) == 0;
    return true;
}

bool SdlClipboard::GetText(std::string& text)
{
    text.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (SDL_HasClipboardText() != SDL_TRUE)
            return false;
        char* utf8 = SDL_GetClipboardText();
        if (utf8 == nullptr)
            return false;
        text = Utf8ToCp1252(utf8);
        SDL_free(utf8);
        return true;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    text = mText;
    return mHasText;
}

} // namespace Kolvi
