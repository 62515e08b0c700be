#include "framework/app/KolviAppBase.h"

#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"

// The open dialogs, by id and in the order they were added.

namespace Kolvi {

Dialog* KolviAppBase::ConstructDialog(int id, bool modal, const std::string& header, const std::string& lines,
    const std::string& footer, int buttonMode)
{
    return new Dialog(nullptr, nullptr, id, modal, header, lines, footer, buttonMode);
}

Dialog* KolviAppBase::OpenDialog(int id, bool modal, const std::string& header, const std::string& lines,
    const std::string& footer, int buttonMode)
{
    CloseDialog(id);
    Dialog* dialog = ConstructDialog(id, modal, header, lines, footer, buttonMode);
    AddDialog(id, dialog);
    return dialog;
}

void KolviAppBase::AddDialog(Dialog* dialog)
{
    if (dialog != nullptr)
        AddDialog(dialog->mId, dialog);
}

void KolviAppBase::AddDialog(int id, Dialog* dialog)
{
    // The same dialog added again stays open as it is: closing it first would
    // delete it while it is registered.
    auto open = mDialogMap.find(id);
    if (dialog != nullptr && open != mDialogMap.end() && open->second == dialog)
        return;
    CloseDialog(id);
    if (dialog == nullptr)
        return;
    // Open under another id it moves to this one.
    for (auto it = mDialogMap.begin(); it != mDialogMap.end(); ++it) {
        if (it->second == dialog) {
            mDialogMap.erase(it);
            mDialogMap[id] = dialog;
            return;
        }
    }
    // Closed but not yet deleted, it is kept after all.
    mDeferredDeletes.remove_if([dialog](const DeferredDelete& entry) { return entry.mWidget == dialog; });
    if (dialog->mWidth == 0) {
        const int width = mWidth / 2;
        const int height = dialog->GetPreferredHeight(width);
        dialog->Resize((mWidth - width) / 2, mHeight / 5, width, height);
    }
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddWidget(dialog);
    if (dialog->IsModal()) {
        mWidgetManager->PushModal(dialog);
        ModalShown();
    }
}

bool KolviAppBase::CloseDialog(int id)
{
    auto it = mDialogMap.find(id);
    if (it == mDialogMap.end())
        return false;
    Dialog* dialog = it->second;
    // Closed without a button: the result is 0.
    if (dialog->mResult == Dialog::RESULT_UNSET)
        dialog->mResult = 0;
    mDialogList.remove(dialog);
    mDialogMap.erase(it);
    mWidgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        ModalHidden();
        mWidgetManager->PopModal(dialog);
    }
    DeferDeleteWidget(dialog);
    return true;
}

bool KolviAppBase::CloseDialog(Dialog* dialog)
{
    return dialog != nullptr && CloseDialog(dialog->mId);
}

void KolviAppBase::DeleteOpenDialogs()
{
    for (Dialog* dialog : mDialogList) {
        mWidgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    mDialogMap.clear();
    mDialogList.clear();
    // What still waits for a deferred delete goes too: nothing else will.
    mUpdateAppDepth = 0;
    ProcessDeferredDeletes();
}

} // namespace Kolvi
