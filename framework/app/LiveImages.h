#pragma once

#include "framework/util/CriticalSection.h"

#include <functional>
#include <set>

namespace Kolvi {

class MemoryImage;

// The set of every live image of the application, by which the display data
// of all of them is dropped or rebuilt at once when the display is reset,
// switched to 3D or lost. The lock its owner names, looked up afresh each
// time, guards it: the loading thread makes images while the main thread
// draws. While the owner names none (no display yet) the set's own lock
// serves.
class LiveImages {
public:
    // The owner's lock, or null for none.
    using LockSource = std::function<CriticalSection*()>;

    explicit LiveImages(LockSource lock);
    LiveImages(const LiveImages&) = delete;
    LiveImages& operator=(const LiveImages&) = delete;

    // The lock that guards the set now.
    CriticalSection& Lock();
    // An image is made, or goes; each under the lock.
    void Add(MemoryImage* image);
    void Remove(MemoryImage* image);

    // Each walks the set under the lock, which the loading thread takes to
    // add the images it makes.
    // Before a display reset: every image drops its display data.
    void DropNativeData();
    // Before a 3D switch: every image drops its surfaces and textures.
    void DropExtraBuffers();
    // After a display (re)initialisation: every image rebuilds its display
    // data.
    void Rebuild();

    // The images, in no particular order.
    std::set<MemoryImage*>& Images() { return mImages; }

private:
    LockSource mLockSource;
    CriticalSection mOwnLock;
    std::set<MemoryImage*> mImages;
};

} // namespace Kolvi
