/*
 * Chooses what answers a tool window: the script first, then the answerer, and RunWindow only when
 * neither is set.
 */
#include "platform/ToolWindows.h"

#include "platform/ToolWindowScript.h"

namespace Kolvi {

ToolWindowAnswer ToolWindows::Run(const ToolWindowDesc& desc, Window* owner)
{
    ToolWindowAnswer answer;
    if (mScript) {
        ToolWindowScript window(desc);
        mScript(window);
        window.Close();
        // If the handler refused the close, the window counts as closed anyway.
        return window.IsDone() ? window.GetAnswer() : ToolWindowAnswer();
    }
    if (mAnswerer)
        return mAnswerer(desc);
    if (!RunWindow(desc, owner, answer))
        return ToolWindowAnswer();
    return answer;
}

} // namespace Kolvi
