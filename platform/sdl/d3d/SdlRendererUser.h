#pragma once

#include <memory>
#include <vector>

// The interface of the 3D device's objects that hold SDL objects made on the
// screen's renderer, which go when the renderer goes.

namespace Kolvi {

// An object made on the core's renderer, told when the renderer goes.
class SdlRendererUser {
public:
    // The renderer went, and the SDL objects made on it with it. What must
    // not be released under the core's lock goes to dropped.
    virtual void RendererGone(std::vector<std::shared_ptr<void>>& dropped) = 0;

protected:
    ~SdlRendererUser() = default;
};

} // namespace Kolvi
