#include "AppTestSupport.h"

#include "framework/app/DemoFileFormat.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// What a crash leaves of a demo being recorded, whichever thread it comes
// on: the stream ends whole, with a filler event at the update of the crash,
// and nothing is recorded after it.

using namespace Kolvi;
using namespace KolviTest;

namespace {

std::vector<std::string> Events(const Buffer& stream)
{
    return ListDemoStream(std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetDataLength()));
}

const Message kKeyA { 0, WM_KEYDOWN, 'A', 0 };
const Message kKeyB { 0, WM_KEYDOWN, 'B', 0 };

// Another thread in the middle of an event: the header of a key written,
// the key itself to come once released.
class EventOfAnotherThread {
public:
    explicit EventOfAnotherThread(DemoRecorder& recorder)
        : mThread([this, &recorder] {
            DemoRecorder::EventScope event(recorder);
            recorder.WriteCommand(DemoKeyDown);
            mBegun = true;
            while (!mReleased)
                std::this_thread::yield();
            recorder.mBuffer.WriteBits('A', 8);
        })
    {
        while (!mBegun)
            std::this_thread::yield();
    }
    ~EventOfAnotherThread() { Join(); }
    EventOfAnotherThread(const EventOfAnotherThread&) = delete;
    EventOfAnotherThread& operator=(const EventOfAnotherThread&) = delete;

    void Release() { mReleased = true; }
    void Join()
    {
        Release();
        if (mThread.joinable())
            mThread.join();
    }

private:
    std::atomic<bool> mBegun { false };
    std::atomic<bool> mReleased { false };
    std::thread mThread;
};

} // namespace

TEST(DemoCrash, AnEventTheCrashCameInTheMiddleOfOnItsOwnThreadIsDropped)
{
    std::atomic<int> update { 3 };
    DemoRecorder recorder(update);
    recorder.RecordMessage(kKeyA, true, false);
    update = 40;
    DemoRecorder::EventScope event(recorder);
    ASSERT_TRUE(event);
    // The header is written, with the fillers its gap needs; the key never
    // comes.
    recorder.WriteCommand(DemoKeyDown);

    Buffer stream;
    int last = 0;
    ASSERT_TRUE(recorder.EndForCrash(0, stream, last));
    const std::vector<std::string> ended { "3: KeyDown 65", "18: Filler", "33: Filler", "40: Filler" };
    EXPECT_EQ(Events(stream), ended);
    EXPECT_EQ(last, 40);

    // Nothing more is recorded, on this thread or another.
    recorder.RecordMessage(kKeyB, true, false);
    std::thread([&recorder] { recorder.RecordMessage(kKeyB, true, false); }).join();
    EXPECT_EQ(Events(recorder.mBuffer), ended);
    Buffer copy;
    EXPECT_FALSE(recorder.CopyStream(copy));
}

TEST(DemoCrash, TheCrashTakesTheStreamOnceTheEventAnotherThreadIsWritingIsWhole)
{
    std::atomic<int> update { 7 };
    DemoRecorder recorder(update);
    EventOfAnotherThread writer(recorder);
    writer.Release();
    Buffer stream;
    int last = 0;
    // Far longer than the event takes: never reached.
    ASSERT_TRUE(recorder.EndForCrash(60000, stream, last));
    EXPECT_EQ(Events(stream), (std::vector<std::string> { "7: KeyDown 65", "7: Filler" }));
    EXPECT_EQ(last, 7);
}

TEST(DemoCrash, AnEventThatDoesNotEndInTimeLeavesTheStreamUnwrittenAndTheRecordingStopped)
{
    std::atomic<int> update { 7 };
    DemoRecorder recorder(update);
    EventOfAnotherThread writer(recorder);
    Buffer stream;
    int last = -1;
    EXPECT_FALSE(recorder.EndForCrash(20, stream, last));
    EXPECT_EQ(stream.GetDataLength(), 0);
    EXPECT_EQ(last, -1);
    writer.Join();

    // The writer's event is whole; nothing comes after it.
    recorder.RecordMessage(kKeyB, true, false);
    EXPECT_EQ(Events(recorder.mBuffer), (std::vector<std::string> { "7: KeyDown 65" }));
}

// The crash comes on another thread while the main loop runs its updates
// and records the player's moves. The two threads share no synchronising
// step before the crash takes the demo, only their order in time, so that
// any state the crash reads unguarded is a data race to ThreadSanitizer
// however the threads were scheduled.
TEST(DemoCrash, ACrashOnAnotherThreadEndsTheDemoAtTheUpdateTheMainLoopReached)
{
    TempDir folder;
    AppFixture f;
    TestApp& app = *f.mApp;
    app.mRecordingDemo = true;
    app.mMouseIn = true; // no mouse-enter event in the way
    app.mDemoMouseX = 100;
    app.mDemoMouseY = 100;
    app.mDemoFileName = folder.File("crash.dmo");

    std::atomic<bool> crash { false };
    CrashUpload upload;
    std::thread crashing([&] {
        while (!crash.load(std::memory_order_relaxed))
            std::this_thread::yield();
        upload = app.GetExitSequence().EndDemoForCrash();
    });
    std::vector<std::string> expected;
    for (int update = 1; update <= 20; ++update) {
        app.Update();
        f.Send(WM_MOUSEMOVE, 0, MakeLParam(100 + update, 100));
        app.ProcessQueuedMessages(false);
        expected.push_back(std::to_string(update) + ": MouseMove 1 0");
    }
    crash.store(true, std::memory_order_relaxed);
    crashing.join();
    expected.push_back("20: Filler");

    const std::string bytes = ReadFileBytes(app.mDemoFileName);
    DemoFileContents contents;
    std::string error;
    ASSERT_TRUE(ParseDemoFile(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr, contents, error))
        << error;
    EXPECT_EQ(contents.mLength, 20);
    EXPECT_EQ(ListDemoStream(contents.mStream), expected);
    EXPECT_EQ(upload.mFile, app.mDemoFileName);
    EXPECT_TRUE(upload.mSend);

    // The main loop goes on: nothing more is recorded.
    EXPECT_FALSE(app.mRecordingDemo);
    app.Update();
    f.Send(WM_MOUSEMOVE, 0, MakeLParam(150, 150));
    app.ProcessQueuedMessages(false);
    EXPECT_EQ(Events(app.mDemoBuffer), expected);
}

// A demo the crash could not write (its folder is gone) is not offered for
// the report's upload; one it wrote is.
TEST(DemoCrash, OnlyADemoTheCrashWroteIsOfferedForTheUpload)
{
    for (const bool folderThere : { true, false }) {
        SCOPED_TRACE(folderThere ? "written" : "its folder gone");
        TempDir folder;
        AppFixture f;
        TestApp& app = *f.mApp;
        app.mRecordingDemo = true;
        app.mDemoFileName = folderThere ? folder.File("crash.dmo") : folder.File("gone/crash.dmo");
        app.Update();
        const CrashUpload upload = app.GetExitSequence().EndDemoForCrash();
        EXPECT_EQ(upload.mFile, app.mDemoFileName);
        EXPECT_EQ(upload.mSend, folderThere);
        EXPECT_EQ(!ReadFileBytes(app.mDemoFileName).empty(), folderThere);
    }
}
