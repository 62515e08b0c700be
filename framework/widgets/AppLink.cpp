#include "framework/widgets/AppLink.h"

#include "framework/app/KolviAppBase.h"

namespace Kolvi::AppLink {

void SetCursorNumber(int cursorNumber)
{
    if (gAppBase != nullptr)
        gAppBase->SetCursorNumber(cursorNumber);
}

bool IsHardware3DOn(KolviAppBase* app)
{
    return app != nullptr && app->IsHardware3DOn();
}

void ClearModifierKeys(KolviAppBase* app)
{
    if (app == nullptr)
        return;
    app->mCtrlDown = false;
    app->mAltDown = false;
}

} // namespace Kolvi::AppLink
