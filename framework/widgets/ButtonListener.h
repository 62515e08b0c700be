#pragma once

namespace Kolvi {

// What a button reports, keyed by the id the button was made with. Click
// counts: 1 left, 2 left double click, -1 right, -2 right double click,
// 3 middle. Every default does nothing.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    virtual void ButtonPressed(int id, int /*clickCount*/) { ButtonPressed(id); }
    virtual void ButtonPressed(int /*id*/) { }
    virtual void ButtonReleased(int /*id*/) { }
    virtual void ButtonHeld(int /*id*/) { }
    virtual void ButtonHoverEnter(int /*id*/) { }
    virtual void ButtonHoverLeave(int /*id*/) { }
    virtual void ButtonHoverMove(int /*id*/, int /*x*/, int /*y*/) { }
};

} // namespace Kolvi
