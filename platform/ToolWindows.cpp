#include "platform/ToolWindows.h"

namespace Kolvi {

ToolWindowAnswer ToolWindows::Run(const ToolWindowDesc& desc, Window* owner)
{
    ToolWindowAnswer answer;
    if (mAnswerer)
        return mAnswerer(desc);
    if (!RunWindow(desc, owner, answer))
        return ToolWindowAnswer();
    return answer;
}

} // namespace Kolvi
