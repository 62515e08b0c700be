#pragma once

#include "framework/graphics/ImageHandle.h"
#include "framework/util/CriticalSection.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace Kolvi {

class ImageHost;
class MemoryImage;

// The shared-image table: images shared under their name and variant (case
// does not matter), counted by their handles and owned by the table. An
// entry whose count falls to 0 goes at the next release of unused images.
// The lock its owner names, looked up afresh each time, guards the table: the
// loading thread acquires images while the main thread draws. The
// application and PlainResourceHost each keep one.
class SharedImageTable {
public:
    using Key = std::pair<std::string, std::string>;

    std::map<Key, SharedImage> mImages;
    // Entries whose image is still being made, and the signal of their
    // arrival.
    std::set<const SharedImage*> mLoading;
    std::condition_variable_any mLoaded;
    // Some entry's count fell to 0.
    std::atomic<bool> mCleanup { false };

    using LockSource = std::function<CriticalSection&()>;

    explicit SharedImageTable(LockSource lock);
    SharedImageTable(const SharedImageTable&) = delete;
    SharedImageTable& operator=(const SharedImageTable&) = delete;
    // Deletes every image.
    ~SharedImageTable();

    // The handle of the entry of (name, variant). A missing entry is made
    // for host, and its image by make and then prepare, outside the lock; the
    // image is stored only after both (a second acquirer of the key waits
    // for it in WaitFor); isNew tells whether that happened now.
    ImageHandle Acquire(ImageHost* host, const std::string& name, const std::string& variant, bool* isNew,
        const std::function<MemoryImage*()>& make, const SharedImagePrepare& prepare = {});
    // Returns once the acquirer that made the handle's entry has stored its
    // image.
    void WaitFor(const ImageHandle& handle);
    // How many callers are blocked in WaitFor right now.
    int WaitingCount();
    // When some count fell to 0: deletes the entries no handle holds.
    void ReleaseUnused();
    // Deletes every image and entry.
    void Clear();

private:
    LockSource mLock;
    int mWaiting = 0; // guarded by the lock
};

} // namespace Kolvi
