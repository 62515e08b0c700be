#include "framework/app/KolviAppBase.h"

#include "framework/display/DisplayInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

// Message boxes, the product version and the dialog lookups.

namespace Kolvi {

void KolviAppBase::PreMessageBox()
{
    if (!mIsPhysWindowed && mDDInterface != nullptr) {
        mDDInterface->FlipToGDISurface();
        mMessageBoxUp = true;
    }
}

void KolviAppBase::PostMessageBox()
{
    if (!mIsPhysWindowed)
        mMessageBoxUp = false;
    // A box of another thread (the loading thread's fatal error) never held
    // the main thread up: its clock and input state are its own and stay
    // as they are.
    if (mPrimaryThreadId != 0 && CurrentThreadId() != mPrimaryThreadId)
        return;
    ResetUpdateClock();
    ClearKeyState();
    if (mWidgetManager->mDownButtons != 0) {
        mWidgetManager->ReleasePressedWidget();
        GetPlatform().GetWindows().CaptureMouse(false);
    }
}

int KolviAppBase::ShowMessageBox(const std::string& text, const std::string& title, uint32_t flags)
{
    if (mIsScreenSaver) {
        AppendScreensaverLog(text);
        return IDOK;
    }
    PreMessageBox();
    const int result = GetPlatform().GetMessageBoxes().Show(text, title, flags, mHWnd.get());
    PostMessageBox();
    return result;
}

void KolviAppBase::ShowFatalError(const std::string& text)
{
    if (mIsScreenSaver) {
        AppendScreensaverLog(text);
        return;
    }
    PreMessageBox();
    // Said on stderr as well, so that it is seen where no box can be.
    if (!mShutdown)
        GetPlatform().GetMessageBoxes().ShowFatal(text, "FATAL ERROR", mHWnd.get());
    PostMessageBox();
}

std::string KolviAppBase::ReadProductVersion(const std::string& path)
{
    if (!gVersionModule)
        return {};
    return GetPlatform().GetProcess().ReadFileVersion(path);
}

Dialog* KolviAppBase::GetDialog(int id)
{
    auto it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

int KolviAppBase::CountDialogs()
{
    return static_cast<int>(mDialogList.size());
}

} // namespace Kolvi
