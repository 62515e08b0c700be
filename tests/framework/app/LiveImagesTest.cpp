/*
 * Checks a set of image pointers that takes its lock from a callback and tells its images to drop
 * or rebuild display data. The recording images write each request into one shared log and mark it
 * when the lock is held, so a single comparison covers order, count and locking.
 */
#include "AppTestSupport.h"

#include "framework/app/LiveImages.h"
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kolvi;
using KolviTest::HeldElsewhere;

namespace {

// An image that records what is asked of its display data, and whether the
// set's lock was held at the time.
class RecordingImage : public MemoryImage {
public:
    // Both pointers must be set before the image is told anything, because Note uses them
    // unchecked.
    std::vector<std::string>* mLog = nullptr;
    CriticalSection* mLock = nullptr;

    void DeleteNativeData() override { Note("drop"); }
    void DeleteExtraBuffers() override { Note("buffers"); }
    void ReInit() override { Note("rebuild"); }

private:
    void Note(const char* what) { mLog->push_back(std::string(what) + (HeldElsewhere(*mLock) ? "+lock" : "")); }
};

} // namespace

TEST(LiveImages, TheOwnersLockGuardsTheSetAndItsOwnServesWithoutOne)
{
    CriticalSection display;
    bool haveDisplay = false;
    // The flag is captured by reference, so flipping it changes what the next Lock() call gets. A
    // null result makes the set fall back to its own lock.
    LiveImages images([&]() { return haveDisplay ? &display : nullptr; });
    CriticalSection& own = images.Lock();
    EXPECT_NE(&own, &display);
    haveDisplay = true;
    EXPECT_EQ(&images.Lock(), &display); // looked up afresh each time
    haveDisplay = false;
    EXPECT_EQ(&images.Lock(), &own);

    LiveImages plain({});
    plain.Lock(); // no source at all: its own lock
}

TEST(LiveImages, AddingAndRemovingKeepTheSet)
{
    LiveImages images({});
    MemoryImage a;
    MemoryImage b;
    images.Add(&a);
    images.Add(&b);
    images.Add(&a);
    // The second Add of the same pointer leaves one entry, so one Remove is enough to take it out.
    EXPECT_EQ(images.Images(), (std::set<MemoryImage*> { &a, &b }));
    images.Remove(&a);
    images.Remove(&a); // gone already: nothing
    EXPECT_EQ(images.Images(), std::set<MemoryImage*> { &b });
}

TEST(LiveImages, EveryImageIsToldUnderTheLock)
{
    CriticalSection display;
    LiveImages images([&]() { return &display; });
    std::vector<std::string> log;
    RecordingImage a;
    RecordingImage b;
    for (RecordingImage* image : { &a, &b }) {
        image->mLog = &log;
        image->mLock = &display;
        images.Add(image);
    }
    images.DropNativeData();
    images.DropExtraBuffers();
    images.Rebuild();
    // Both images write the same text, so the order in which the set visits them does not matter.
    // What counts is that each step reaches both before the next begins.
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "drop+lock", "drop+lock", "buffers+lock", "buffers+lock", "rebuild+lock", "rebuild+lock" }));
    EXPECT_FALSE(HeldElsewhere(display));
}
