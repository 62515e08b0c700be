#include "framework/app/KolviAppBase.h"

#include "platform/Platform.h"

// The application's window procedure and queue, which its WindowProcedure
// carries out.

namespace Kolvi {

int64_t KolviAppBase::DefaultWindowProc(const Message& message)
{
    return GetPlatform().GetWindows().DefaultProc(message);
}

int64_t KolviAppBase::MainWindowProc(const Message& message)
{
    return mWindowProc.Handle(message);
}

bool KolviAppBase::ProcessQueuedMessages(bool oneOnly)
{
    return mWindowProc.ProcessQueued(oneOnly);
}

void KolviAppBase::RefreshFocus()
{
    mWindowProc.RefreshFocus();
}

void KolviAppBase::ClearKeyState()
{
    mWindowProc.ClearKeyState();
}

} // namespace Kolvi
