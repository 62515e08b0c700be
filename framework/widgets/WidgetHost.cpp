/*
 * Lets a widget reach the application through its manager, and quietly does nothing when the
 * widget, the manager or the application is null.
 */
#include "framework/widgets/WidgetHost.h"

#include "framework/widgets/WidgetManager.h"

namespace Kolvi {

WidgetHost* HostOf(const WidgetContainer* widget)
{
    if (widget == nullptr || widget->mWidgetManager == nullptr)
        return nullptr;
    return widget->mWidgetManager->mApp;
}

void RequestCursorNumber(const WidgetContainer* widget, int cursorNumber)
{
    if (WidgetHost* host = HostOf(widget))
        host->SetCursorNumber(cursorNumber);
}

} // namespace Kolvi
