#pragma once

namespace Kolvi {

// What a check box reports: its id and the new state.
class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;

    virtual void CheckboxToggled(int /*id*/, bool /*checked*/) { }
};

} // namespace Kolvi
