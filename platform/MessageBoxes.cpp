#include "platform/MessageBoxes.h"

#include "platform/Win32Codes.h"

namespace Kolvi {

int DefaultMessageBoxAnswer(uint32_t flags)
{
    const bool second = (flags & MB_DEFBUTTON2) != 0;
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO:
        return second ? IDNO : IDYES;
    case MB_OKCANCEL:
        return second ? IDCANCEL : IDOK;
    default:
        return IDOK;
    }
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
