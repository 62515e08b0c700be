/*
 * Checks who keeps an image alive when handles are copied, reassigned, released and destroyed.
 * Handles to a shared entry raise and lower its use count, and the host is told to clean up when
 * the count drops to zero. Handles to an unshared image delete it only if their owning flag is
 * set, which is observed through an image that counts its own destruction.
 */
#include "framework/graphics/ImageHandle.h"

#include "FakeImageHost.h"

#include <gtest/gtest.h>

using Kolvi::ImageHandle;
using Kolvi::MemoryImage;
using Kolvi::SharedImage;

namespace {

// Counts its own destruction.
class CountedImage : public MemoryImage {
public:
    // Holds a reference, so the counter has to outlive the image; the tests declare it before
    // their handles.
    explicit CountedImage(int& deaths)
        : mDeaths(deaths)
    {
    }
    ~CountedImage() override { ++mDeaths; }
    int& mDeaths;
};

} // namespace

TEST(ImageHandle, CountsUsesAndFlagsCleanupAtZero)
{
    FakeImageHost host;
    MemoryImage image(&host);
    SharedImage entry;
    entry.mImage = &image;
    entry.mHost = &host;

    // Held by pointer so that the test can end each handle at a chosen moment and look at the
    // count in between.
    auto first = std::make_unique<ImageHandle>(&entry);
    EXPECT_EQ(entry.mUseCount, 1);
    auto second = std::make_unique<ImageHandle>(*first);
    EXPECT_EQ(entry.mUseCount, 2);
    EXPECT_EQ(second->GetImage(), &image);
    EXPECT_EQ(second->GetSharedImage(), &image);

    first.reset();
    EXPECT_EQ(entry.mUseCount, 1);
    EXPECT_EQ(host.mCleanupCount, 0);
    second.reset();
    EXPECT_EQ(entry.mUseCount, 0);
    EXPECT_EQ(host.mCleanupCount, 1);
}

TEST(ImageHandle, CleanupOnlyWhenTheCountReachesExactlyZero)
{
    FakeImageHost host;
    SharedImage entry;
    entry.mHost = &host;
    entry.mUseCount = 3; // held by the table's own bookkeeping elsewhere
    {
        // The count goes from 3 to 4 and back to 3, so losing this handle is not the last use.
        ImageHandle handle(&entry);
    }
    EXPECT_EQ(entry.mUseCount, 3);
    EXPECT_EQ(host.mCleanupCount, 0);
}

TEST(ImageHandle, AssignmentsRelease)
{
    FakeImageHost host;
    SharedImage a, b;
    a.mHost = b.mHost = &host;
    ImageHandle handle(&a);
    ImageHandle other(&b);
    // Gives up the share in a, which falls from 1 to 0 and triggers the cleanup, and takes a
    // second share in b.
    handle = other;
    EXPECT_EQ(a.mUseCount, 0);
    EXPECT_EQ(b.mUseCount, 2);
    EXPECT_EQ(host.mCleanupCount, 1);

    ImageHandle& same = handle;
    handle = same; // self-assignment keeps the share
    EXPECT_EQ(b.mUseCount, 2);
    handle = &a;
    EXPECT_EQ(a.mUseCount, 1);
    EXPECT_EQ(b.mUseCount, 1);
    // The cast picks the shared-entry assignment; a bare nullptr would fit the assignment from an
    // image pointer as well.
    handle = static_cast<SharedImage*>(nullptr);
    EXPECT_EQ(handle.GetImage(), nullptr);
    EXPECT_EQ(a.mUseCount, 0);
}

TEST(ImageHandle, CopyOfAnOwningHandleDoesNotOwn)
{
    int deaths = 0;
    auto owner = std::make_unique<ImageHandle>();
    // Ownership is a flag of the handle, not of the image, so copying the handle can leave it
    // behind. Were it copied, both handles would delete the same image.
    owner->mOwnsUnshared = true;
    *owner = static_cast<Kolvi::Image*>(new CountedImage(deaths));
    ImageHandle copy(*owner);
    EXPECT_FALSE(copy.mOwnsUnshared);
    EXPECT_EQ(copy.GetImage(), owner->GetImage());
    EXPECT_EQ(copy.GetSharedImage(), nullptr);
    copy.Release();
    EXPECT_EQ(deaths, 0);
    owner.reset();
    EXPECT_EQ(deaths, 1);
}

TEST(ImageHandle, OwningHandleKeepsOwningAcrossReassignment)
{
    int deaths = 0;
    ImageHandle handle;
    handle.mOwnsUnshared = true;
    Kolvi::Image* first = new CountedImage(deaths);
    handle = first;
    handle = first; // the same image again is not deleted
    EXPECT_EQ(deaths, 0);
    handle = static_cast<Kolvi::Image*>(new CountedImage(deaths));
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(handle.mOwnsUnshared);
    // Deletes the second image but leaves the flag set, so an image assigned later would be owned
    // too.
    handle.Release();
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(handle.mOwnsUnshared);
}
