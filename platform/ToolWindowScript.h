#pragma once

#include "platform/ToolWindows.h"

#include <string>
#include <vector>

namespace Kolvi {

// A tool window that is played rather than shown: it keeps its controls'
// texts and follows the window's rules for presses, typing, timers and
// closing, so that a script acts as the user would.
class ToolWindowScript : public ToolWindowControls {
public:
    explicit ToolWindowScript(const ToolWindowDesc& desc);

    const ToolWindowDesc& GetDesc() const { return mDesc; }
    // The control with id, or null.
    const ToolControl* FindControl(int id) const;

    // Presses the button with id; false when there is none, it is disabled
    // or the window has ended.
    bool Press(int id);
    // The window's close box.
    void Close();
    // Replaces an editable field's text, cut to the field's limit; false
    // when id is no editable field.
    bool Type(int id, const std::string& text);
    // One tick of the timer with id; false when the window has no such
    // timer or has ended.
    bool Fire(int timer);

    bool IsDone() const { return mDone; }
    const ToolWindowAnswer& GetAnswer() const { return mAnswer; }

    std::string GetText(int id) const override;
    void SetText(int id, const std::string& text) override;
    void End(int command) override;

private:
    void Command(int command);

    ToolWindowDesc mDesc;
    std::vector<std::string> mTexts;
    bool mDone = false;
    ToolWindowAnswer mAnswer;
};

} // namespace Kolvi
