#include "framework/widgets/WidgetHost.h"

namespace Kolvi {

WidgetHost* gWidgetHost = nullptr;

void RequestCursorNumber(int cursorNumber)
{
    if (gWidgetHost != nullptr)
        gWidgetHost->SetCursorNumber(cursorNumber);
}

} // namespace Kolvi
