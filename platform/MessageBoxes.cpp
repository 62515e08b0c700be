#include "platform/MessageBoxes.h"

#include "platform/Win32Codes.h"

namespace Kolvi {

std::vector<MessageBoxButton> MessageBoxButtons(uint32_t flags)
{
    const bool second = (flags & MB_DEFBUTTON2) != 0;
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO:
        return { { IDYES, "Yes", !second, false }, { IDNO, "No", second, true } };
    case MB_OKCANCEL:
        return { { IDOK, "OK", !second, false }, { IDCANCEL, "Cancel", second, true } };
    case MB_RETRYCANCEL:
        return { { IDRETRY, "Retry", !second, false }, { IDCANCEL, "Cancel", second, true } };
    default:
        return { { IDOK, "OK", true, true } };
    }
}

int DefaultMessageBoxAnswer(uint32_t flags)
{
    for (const MessageBoxButton& button : MessageBoxButtons(flags)) {
        if (button.mDefault)
            return button.mId;
    }
    return IDOK;
}

int MessageBoxes::Show(const std::string& text, const std::string& caption, uint32_t flags, Window* owner)
{
    int answer = 0;
    if (ShowBox(text, caption, flags, owner, answer))
        return answer;
    WriteErrorLine("[message box] " + caption + ": " + text);
    return DefaultMessageBoxAnswer(flags);
}

void MessageBoxes::ShowFatal(const std::string& text, const std::string& caption, Window* owner)
{
    WriteErrorLine(caption + ": " + text);
    int answer = 0;
    ShowBox(text, caption, MB_OK | MB_ICONERROR, owner, answer);
}

} // namespace Kolvi
