#pragma once

namespace Kolvi {

// What a slider reports: its id and its value, 0 to 1.
class SliderListener {
public:
    virtual ~SliderListener() = default;

    virtual void SliderMoved(int /*id*/, double /*value*/) { }
};

} // namespace Kolvi
