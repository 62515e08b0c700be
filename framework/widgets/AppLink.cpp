#include "framework/widgets/AppLink.h"

namespace Kolvi::AppLink {

void SetCursorNumber(int) { }

bool IsHardware3DOn(KolviAppBase*)
{
    return false;
}

void ClearModifierKeys(KolviAppBase*) { }

} // namespace Kolvi::AppLink
