#include "platform/Window.h"

namespace Kolvi {

void RestoreAndRaise(Window& window)
{
    if (window.IsMinimized())
        window.Show(SHOW_RESTORE);
    window.Raise();
}

} // namespace Kolvi
