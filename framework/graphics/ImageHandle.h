#pragma once

#include <atomic>
#include <functional>

namespace Kolvi {

class Image;
class ImageHost;
class MemoryImage;

// One entry of the application's shared-image table: the image, which the
// table owns, and how many handles hold it. mHost is told when the count
// falls to 0 so that the next update can delete unused entries.
struct SharedImage {
    MemoryImage* mImage = nullptr;
    std::atomic<int> mUseCount { 0 };
    ImageHost* mHost = nullptr;

    SharedImage() = default;
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
};

// Work on a newly loaded shared image (alpha merges and analysis, palette,
// purge, surface wish, cels) done by the acquirer that made the entry before
// any other acquirer can see the image: later acquirers only read it.
using SharedImagePrepare = std::function<void(MemoryImage& image)>;

// A counted reference to a shared image, or a plain pointer to an image that
// is not shared and that the handle may own.
class ImageHandle {
public:
    SharedImage* mSharedImage = nullptr;
    Image* mUnsharedImage = nullptr;
    bool mOwnsUnshared = false;

    ImageHandle() = default;
    explicit ImageHandle(SharedImage* sharedImage);
    // Shares the entry and the unshared pointer, never the ownership.
    ImageHandle(const ImageHandle& other);
    ~ImageHandle();

    // These take over the other's shared entry only.
    ImageHandle& operator=(const ImageHandle& other);
    ImageHandle& operator=(SharedImage* sharedImage);
    ImageHandle& operator=(Image* image);

    // Lets go of both images; keeps mOwnsUnshared.
    void Release();

    Image* GetImage() const;
    MemoryImage* GetSharedImage() const;

private:
    void Hold(SharedImage* sharedImage);
    void ReleaseShared();
};

} // namespace Kolvi
