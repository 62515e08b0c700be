#pragma once

namespace Kolvi {

// What a scroll bar reports: its id and the first visible position.
class ScrollListener {
public:
    virtual ~ScrollListener() = default;

    virtual void ScrollMoved(int /*id*/, double /*value*/) { }
};

} // namespace Kolvi
