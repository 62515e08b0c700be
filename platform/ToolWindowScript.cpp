/*
 * Plays a tool window in memory: mTexts holds one text per control, in the order of the
 * description's controls, so an index fits both. Press and Close go through Command, where the
 * handler decides whether the window ends. End fixes the answer, and from then on presses, typing
 * and timer ticks are refused.
 */
#include "platform/ToolWindowScript.h"

namespace Kolvi {

namespace {

bool IsEditable(const ToolControl& control)
{
    return control.mKind == TOOL_CONTROL_EDIT && !control.mReadOnly;
}

} // namespace

ToolWindowScript::ToolWindowScript(const ToolWindowDesc& desc)
    : mDesc(desc)
{
    for (const ToolControl& control : mDesc.mControls)
        mTexts.push_back(
            control.mKind == TOOL_CONTROL_EDIT ? control.mText.substr(0, control.mMaxText) : control.mText);
}

const ToolControl* ToolWindowScript::FindControl(int id) const
{
    for (const ToolControl& control : mDesc.mControls) {
        if (control.mId == id)
            return &control;
    }
    return nullptr;
}

bool ToolWindowScript::Press(int id)
{
    const ToolControl* control = FindControl(id);
    if (mDone || control == nullptr || control->mKind != TOOL_CONTROL_BUTTON || control->mDisabled)
        return false;
    Command(id);
    return true;
}

// Sends command 0, which the handler may turn down; the window then stays open and IsDone stays
// false.
void ToolWindowScript::Close()
{
    if (!mDone)
        Command(0);
}

// A handler may call End itself and still return true: the second End does nothing, so the
// handler's own command stands.
void ToolWindowScript::Command(int command)
{
    if (!mDesc.mOnCommand || mDesc.mOnCommand(command, *this))
        End(command);
}

bool ToolWindowScript::Type(int id, const std::string& text)
{
    const ToolControl* control = FindControl(id);
    if (mDone || control == nullptr || !IsEditable(*control))
        return false;
    SetText(id, text.substr(0, control->mMaxText));
    return true;
}

bool ToolWindowScript::Fire(int timer)
{
    if (mDone || !mDesc.mOnTimer)
        return false;
    for (const ToolTimer& t : mDesc.mTimers) {
        if (t.mId == timer) {
            mDesc.mOnTimer(timer, *this);
            return true;
        }
    }
    return false;
}

std::string ToolWindowScript::GetText(int id) const
{
    for (size_t i = 0; i < mDesc.mControls.size(); ++i) {
        if (mDesc.mControls[i].mId == id)
            return mTexts[i];
    }
    return {};
}

// Applies neither the length limit nor the read-only mark, so a handler can fill a read-only
// field; Type checks both before coming here.
void ToolWindowScript::SetText(int id, const std::string& text)
{
    for (size_t i = 0; i < mDesc.mControls.size(); ++i) {
        if (mDesc.mControls[i].mId == id)
            mTexts[i] = text;
    }
}

void ToolWindowScript::End(int command)
{
    if (mDone)
        return;
    mDone = true;
    mAnswer = ToolWindowAnswer();
    mAnswer.mCommand = command;
    // The text is copied now, so a later SetText does not change the answer. Without an editable
    // field it stays empty.
    for (size_t i = 0; i < mDesc.mControls.size(); ++i) {
        if (IsEditable(mDesc.mControls[i])) {
            mAnswer.mText = mTexts[i];
            break;
        }
    }
}

} // namespace Kolvi
