#pragma once

namespace Kolvi {

// What a dialog's buttons report: the dialog's id and the button's id.
class DialogListener {
public:
    virtual ~DialogListener() = default;

    virtual void DialogButtonPressed(int /*dialogId*/, int /*buttonId*/) { }
    virtual void DialogButtonReleased(int /*dialogId*/, int /*buttonId*/) { }
};

} // namespace Kolvi
