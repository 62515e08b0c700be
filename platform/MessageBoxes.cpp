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

} // namespace Kolvi
