/*
 * Passes widget requests on to the application object and tolerates its absence. SetCursorNumber
 * uses the global gAppBase, the rest the pointer they are given. Callers of GetDisplayLock must be
 * ready for null.
 */
#include "framework/widgets/AppLink.h"

#include "framework/app/DisplayInterface.h"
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

CriticalSection* GetDisplayLock(KolviAppBase* app)
{
    if (app == nullptr || app->mDDInterface == nullptr)
        return nullptr;
    return &app->mDDInterface->GetCritSect();
}

} // namespace Kolvi::AppLink
