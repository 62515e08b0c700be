/*
 * Tests playback of recorded streams: events come back at their updates, and calls that ask the
 * outside world get their recorded answers. The tests make a stream with a DemoRecorder, or with a
 * recording app, and hand its bytes to a Player. Input events are applied by DemoProcessEvents
 * before each update. Clipboard, registry, file and sync calls instead read the next event
 * themselves, so playback has to make them in the order of the recording. ListDemoStream offers a
 * second, readable view of the same bytes.
 */
#include "AppTestSupport.h"
#include "../widgets/ControlTestSupport.h"

#include "framework/app/DemoFileFormat.h"
#include "framework/widgets/EditWidget.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Takes a copy, so the bytes outlive the recorder or fixture whose buffer they come from.
std::vector<uint8_t> Bytes(const Buffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetDataLength());
}

// An application that plays the stream it is given; everything that
// reaches the game cursor hook is noted with the update it came at.
struct Player : AppFixture {
    CountingSound* mSound = new CountingSound();
    std::vector<std::string> mCursor;

    Player()
    {
        delete mApp->mSoundManager;
        mApp->mSoundManager = mSound;
        // The update count in each note is the number of updates already run, so "40: ..." means
        // the event was applied before update 41.
        mApp->mOnGameCursorPos = [this](int x, int y) {
            mCursor.push_back(std::to_string(mApp->mUpdateCount) + ": " + std::to_string(x) + "," + std::to_string(y));
        };
    }

    // Sets the app playing with loading already finished; a test about loading has to clear the
    // three flags again afterwards. length should be the update of the last event, since the app
    // stops running updates there.
    void Load(const std::vector<uint8_t>& stream, int length)
    {
        mApp->mDemoBuffer.Clear();
        mApp->mDemoBuffer.SetData(stream.data(), static_cast<int>(stream.size()));
        mApp->mDemoLength = length;
        mApp->mPlayingDemo = true;
        mApp->mLoadingThreadCompleted = true;
        mApp->mLoaded = true;
        mApp->mDemoLoadingComplete = true;
    }
    // The steps of the main loop without its timing: due events, then the
    // update. False when the update was held.
    bool Step()
    {
        // Events have to come first: those recorded at the current count belong before the next
        // update, and the last ones would otherwise never be applied.
        mApp->DemoProcessEvents();
        return mApp->Update();
    }
    // Returns how many updates ran before one was held. The limit ends the loop if playback never
    // holds.
    int RunToEnd(int limit = 1000)
    {
        int steps = 0;
        while (steps < limit && Step())
            ++steps;
        return steps;
    }
};

// The stream of the golden case: a display mode at update 0, a key and a
// small move at 40, the left button at 41.
std::vector<uint8_t> GoldenStream()
{
    // The recorder reads this variable when it records, so each assignment below dates the events
    // after it.
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    recorder.RecordDisplayMode(true, 100);
    update = 40;
    recorder.RecordMessage({ 0, WM_KEYDOWN, 0x41, 0 }, true, false);
    recorder.RecordMessage({ 0, WM_MOUSEMOVE, 0, MakeLParam(3, -2) }, true, false);
    update = 41;
    recorder.RecordMessage({ 0, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, -2) }, true, false);
    // 92 bits are eleven and a half bytes, so the stream takes 12 bytes and its last four bits are
    // fill.
    EXPECT_EQ(recorder.mBuffer.mWriteBit, 92);
    return Bytes(recorder.mBuffer);
}

} // namespace

TEST(DemoPlayback, TheGoldenStreamHasItsBytesAndPlaysAtItsUpdates)
{
    const std::vector<uint8_t> stream = GoldenStream();
    EXPECT_EQ(stream,
        (std::vector<uint8_t> { 0xE0, 0x06, 0x90, 0xBD, 0xFF, 0xBE, 0x1A, 0x41, 0xD0, 0xE0, 0xC7, 0x03 }));

    Player p;
    p.Load(stream, 41);
    // Both settings start different from the recorded ones, so they can only match if the event
    // was read.
    p.mApp->mIsWindowed = false;
    p.mApp->mSyncRefreshRate = 60;
    // The display mode is the first event and is read by its own call before any step; the input
    // events follow it in the stream.
    p.mApp->DemoReadDisplayMode();
    EXPECT_TRUE(p.mApp->mIsWindowed);
    EXPECT_EQ(p.mApp->mSyncRefreshRate, 100);
    // The key comes before update 41, the press after it; then nothing.
    EXPECT_EQ(p.RunToEnd(), 41);
    EXPECT_EQ(p.mApp->mUpdateCount, 41);
    EXPECT_EQ(p.mWidget->mInput, (std::vector<std::string> { "KeyDown 65" }));
    // The button press carries its position and reports it to the cursor hook too, hence the
    // second entry without a recorded move.
    EXPECT_EQ(p.mCursor, (std::vector<std::string> { "40: 3,-2", "41: 3,-2" }));
    EXPECT_EQ(p.mApp->mWidgetManager->mDownButtons, 1);
    // The four fill bits are no event.
    EXPECT_TRUE(p.mApp->mDemoRecorder.AtStreamEnd());
    const size_t inputs = p.mWidget->mInput.size();
    // A step past the end is held, and it must not apply the last events a second time.
    EXPECT_FALSE(p.Step());
    EXPECT_EQ(p.mWidget->mInput.size(), inputs);
    EXPECT_EQ(p.mCursor.size(), 2u);
}

TEST(DemoPlayback, TheListerDecodesTheGoldenStream)
{
    // A header can move the update on by 15 at most, so the gap from 0 to 40 is bridged as 15 + 15
    // + 10, with a filler for each full step.
    EXPECT_EQ(ListDemoStream(GoldenStream()),
        (std::vector<std::string> { "0: DisplayMode 1 100", "15: Filler", "30: Filler", "40: KeyDown 65",
            "40: MouseMove 3 -2", "41: MouseButton 1 1" }));
    // A data length running past the end stops the listing there.
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    recorder.WriteCommand(DemoKeyUp);
    recorder.mBuffer.WriteBits(7, 8);
    recorder.WriteCommand(DemoSyncData);
    // The length claims 1000 bytes, but only the four of the next integer follow.
    recorder.mBuffer.WriteInt32(1000);
    recorder.mBuffer.WriteInt32(0);
    // The damage is reported at the byte where the broken event's header starts: a 10-bit header
    // and 8 bits of key put it at bit 18, which is in byte 2.
    EXPECT_EQ(ListDemoStream(Bytes(recorder.mBuffer)),
        (std::vector<std::string> { "0: KeyUp 7", "0: SyncData 0 (cut short)", "damaged at byte 2" }));
}

TEST(DemoPlayback, NegativePositionsComeBackNegative)
{
    // Both positions are recorded at update 0, so a single step applies them, in order. The last
    // one stays in mDemoMouseX.
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    recorder.RecordMousePosition(-40, 700);
    recorder.RecordMousePosition(-45, 690);
    Player p;
    p.Load(Bytes(recorder.mBuffer), 1);
    p.Step();
    EXPECT_EQ(p.mCursor, (std::vector<std::string> { "0: -40,700", "0: -45,690" }));
    EXPECT_EQ(p.mApp->mDemoMouseX, -45);
}

TEST(DemoPlayback, EventsOfOneUpdateApplyInStreamOrderBeforeTheNext)
{
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    update = 2;
    recorder.RecordMessage({ 0, WM_KEYDOWN, 'X', 0 }, true, false);
    recorder.RecordMessage({ 0, WM_KEYUP, 'X', 0 }, true, false);
    recorder.RecordMessage({ 0, WM_KEYDOWN, 'Y', 0 }, true, false);
    update = 3;
    recorder.RecordMessage({ 0, WM_CHAR, 'y', 0 }, true, false);
    Player p;
    p.Load(Bytes(recorder.mBuffer), 3);
    std::vector<std::string> seen;
    // Five steps for three updates: the last two are held, which shows that the final character is
    // applied once and the count stays at 3.
    for (int i = 0; i < 5; ++i) {
        p.Step();
        seen.push_back(std::to_string(p.mApp->mUpdateCount) + " " + std::to_string(p.mWidget->mInput.size()));
    }
    // Three inputs before update 3 runs, the fourth before update 4 would.
    EXPECT_EQ(seen, (std::vector<std::string> { "1 0", "2 0", "3 3", "3 4", "3 4" }));
    EXPECT_EQ(p.mWidget->mInput,
        (std::vector<std::string> { "KeyDown 88", "KeyUp 88", "KeyDown 89", "KeyChar y" }));
}

TEST(DemoPlayback, AKeyAndItsCharacterTypeIntoTheFocusedEdit)
{
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    update = 1;
    recorder.RecordMessage({ 0, WM_KEYDOWN, 'Q', 0 }, true, false);
    recorder.RecordMessage({ 0, WM_CHAR, 'q', 0 }, true, false);
    recorder.RecordMessage({ 0, WM_KEYUP, 'Q', 0 }, true, false);
    Player p;
    ListenerLog listener;
    EditWidget edit(1, &listener);
    FixedFont font;
    edit.SetFont(&font, nullptr);
    edit.Resize(0, 0, 100, 20);
    p.mApp->mWidgetManager->AddWidget(&edit);
    // Keys go to the focused widget, so the focus has to be set before playback starts.
    p.mApp->mWidgetManager->SetFocus(&edit);
    p.Load(Bytes(recorder.mBuffer), 1);
    p.RunToEnd();
    // Only the character event adds text; the key going down and up around it must not type a
    // second letter.
    EXPECT_EQ(edit.mString, "q");
    // The edit is a local declared after the player and is destroyed before it, so the widget
    // manager must let go of it first.
    p.mApp->mWidgetManager->RemoveWidget(&edit);
}

TEST(DemoPlayback, LoadingIsTakenUpAtTheRecordedUpdate)
{
    // The thread ends either before or after the recorded update. At 100 its end is ignored until
    // update 300; at 600 playback holds at 300 until the thread is done. Both runs must look the
    // same to the game.
    for (int threadDoneAt : { 100, 600 }) {
        std::atomic<int> update { 0 };
        DemoRecorder recorder(update);
        update = 300;
        recorder.WriteCommand(DemoLoadingDone);
        update = 700;
        recorder.WriteCommand(DemoFiller);
        Player p;
        p.Load(Bytes(recorder.mBuffer), 700);
        p.mApp->mLoaded = false;
        p.mApp->mDemoLoadingComplete = false;
        p.mApp->mLoadingThreadCompleted = false;
        // The loading thread ends after so many loop steps; the update at
        // which its end is taken up is noted.
        int takenAt = -1;
        // The slower case needs 300 updates, 300 held steps and 400 more updates, about 1000
        // steps, so 2000 leaves room without risking an endless loop.
        for (int i = 0; i < 2000 && !p.mApp->mShutdown; ++i) {
            if (i >= threadDoneAt)
                p.mApp->mLoadingThreadCompleted = true;
            // The count is taken before the step, because the step that takes up the loading also
            // runs an update.
            const int before = p.mApp->mUpdateCount;
            p.Step();
            if (p.mApp->mLoaded && takenAt < 0)
                takenAt = before;
        }
        EXPECT_EQ(takenAt, 300) << threadDoneAt;
        EXPECT_EQ(p.mApp->mUpdateCount, 700) << threadDoneAt;
    }
}

// The close is applied before update 26 could run, so the count stays at 25 with the shutdown flag
// set.
TEST(DemoPlayback, AReplayedCloseEndsTheRunAtItsUpdate)
{
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    update = 25;
    recorder.RecordMessage({ 0, WM_CLOSE, 0, 0 }, true, false);
    Player p;
    p.Load(Bytes(recorder.mBuffer), 25);
    p.RunToEnd();
    EXPECT_TRUE(p.mApp->mShutdown);
    EXPECT_EQ(p.mApp->mUpdateCount, 25);
}

TEST(DemoPlayback, AfterTheLastEventTheWindowStillDrawsAndTakesKeys)
{
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    update = 5;
    recorder.WriteCommand(DemoFiller);
    Player p;
    p.Load(Bytes(recorder.mBuffer), 5);
    // RunSteps turns the whole main loop with its drawing and resting, unlike Step, which only
    // handles events and updates.
    p.RunSteps(400);
    EXPECT_EQ(p.mApp->mUpdateCount, 5);
    EXPECT_GT(p.mTrace.Count('P'), 0);
    const size_t presented = p.mTrace.Count('P');
    // No update runs any more to mark the widget, so the test does it to give the loop something
    // to draw.
    p.mWidget->MarkDirty();
    p.Send(WM_CHAR, '+');
    p.RunSteps(400);
    EXPECT_EQ(p.mApp->mUpdateMultiplier, 1.5);
    EXPECT_GT(p.mTrace.Count('P'), static_cast<int>(presented));
    EXPECT_EQ(p.mApp->mUpdateCount, 5);
    // The loop rests rather than spins.
    EXPECT_GT(p.mTrace.Count('S'), 10);
}

TEST(DemoPlayback, ADataEventMetByTheReplayUsesOnlyItsHeader)
{
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    Buffer value;
    value.WriteByte(0xAB);
    recorder.mRecording = true;
    recorder.SyncBuffer(value);
    Player p;
    // The stream holds a header, a 32-bit length of 1 and the byte itself.
    p.Load(Bytes(recorder.mBuffer), 0);
    p.mApp->DemoProcessEvents();
    // The length 1 that follows the header reads as the next header:
    // delta 1, prefix 0, command 0.
    EXPECT_EQ(p.mApp->mDemoEventUpdate, 1);
    // Two headers of 10 bits each have been read: the data event's own and the one made out of its
    // length. The second is dated update 1, so it stays pending and no further header is needed
    // yet.
    EXPECT_EQ(p.mApp->mDemoBuffer.mReadBit, 20);
    EXPECT_FALSE(p.mApp->mDemoNeedHeader);
}

// Sync calls do not check which kind of event comes next. Recording and playback must therefore
// make the same calls in the same order, or values are read from the wrong bits.
TEST(DemoPlayback, AMirrorTakesWhateverEventIsPending)
{
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    recorder.RecordMessage({ 0, WM_KEYDOWN, 2, 0 }, true, false);
    Player p;
    p.Load(Bytes(recorder.mBuffer), 0);
    // The key's 8 bits are taken as the start of a length: 2 bytes, which
    // the stream no longer holds, so it ends there.
    std::string text = "live";
    p.mApp->DemoSyncString(text);
    // At the end of the stream the live text is replaced by an empty one, not kept.
    EXPECT_EQ(text, "");
    EXPECT_TRUE(p.mApp->mDemoRecorder.AtStreamEnd());
}

namespace {

// Records a run's outside values with the fake platform's own, then plays
// them back on a machine whose values differ.
struct MirrorCase {
    std::vector<uint8_t> mStream;
    MirrorCase()
    {
        // The recording app and its fake platform live only within this constructor. Just the
        // bytes in mStream survive, so a Player made later has the platform to itself.
        AppFixture f;
        f.mApp->mRegistryKey = "Vorns";
        f.mPlatform->GetFakeSettings().mValues["Vorns"]["Level"] = MakeDwordSetting(7);
        FakeClipboard& clipboard = f.mPlatform->GetFakeClipboard();
        clipboard.mText = "recorded";
        clipboard.mHasText = true;
        f.mApp->mRecordingDemo = true;
        EXPECT_EQ(f.mApp->GetClipboard(), "recorded");
        int level = 0;
        EXPECT_TRUE(f.mApp->ReadRegistryInt("Level", level));
        // Failed calls are recorded as well, so that a replay can fail at the same place.
        EXPECT_FALSE(f.mApp->ReadRegistryInt("Missing", level));
        EXPECT_TRUE(f.mApp->WriteRegistryInt("Score", 12));
        std::string reason = "no 3D";
        std::string warning = "";
        bool tested = true;
        f.mApp->DemoSyncString(reason);
        f.mApp->DemoSyncString(warning);
        f.mApp->DemoSyncBool(tested);
        Buffer file;
        EXPECT_FALSE(f.mApp->ReadBufferFromFile("/nonexistent/file", file, false));
        mStream = Bytes(f.mApp->mDemoBuffer);
        f.mApp->mRecordingDemo = false;
    }
};

} // namespace

TEST(DemoMirrors, RecordedValuesComeBackAndTheOutsideIsLeftAlone)
{
    // Has to come before the Player, so that the recording fixture is gone when the player's
    // platform is set up.
    MirrorCase recorded;
    Player p;
    p.mApp->mRegistryKey = "Vorns";
    FakeSettingsStore& settings = p.mPlatform->GetFakeSettings();
    settings.mValues["Vorns"]["Level"] = MakeDwordSetting(9);
    settings.mValues["Vorns"]["Missing"] = MakeDwordSetting(1);
    FakeClipboard& clipboard = p.mPlatform->GetFakeClipboard();
    clipboard.mText = "live";
    clipboard.mHasText = true;
    // Counted after the settings were prepared, so any later change would mean that playback
    // touched the store.
    const int reads = settings.mReadCount;
    const int writes = settings.mWriteCount;
    p.Load(recorded.mStream, 0);

    // From here the calls follow MirrorCase one for one: clipboard, Level, Missing, Score, two
    // strings, a bool and a file.
    EXPECT_EQ(p.mApp->GetClipboard(), "recorded");
    int level = 0;
    EXPECT_TRUE(p.mApp->ReadRegistryInt("Level", level));
    EXPECT_EQ(level, 7);
    // The value exists on this machine, but the recorded failure decides.
    EXPECT_FALSE(p.mApp->ReadRegistryInt("Missing", level));
    EXPECT_TRUE(p.mApp->WriteRegistryInt("Score", 99));
    std::string reason = "fine";
    std::string warning = "slow";
    bool tested = false;
    p.mApp->DemoSyncString(reason);
    p.mApp->DemoSyncString(warning);
    p.mApp->DemoSyncBool(tested);
    EXPECT_EQ(reason, "no 3D");
    EXPECT_EQ(warning, "");
    EXPECT_TRUE(tested);
    Buffer file;
    // The buffer is not empty and the path differs from the recorded one; the result still comes
    // from the stream.
    file.WriteByte(1);
    EXPECT_FALSE(p.mApp->ReadBufferFromFile("/etc/hostname", file, false));
    // Every recorded answer was used up, so the two sides made matching calls.
    EXPECT_TRUE(p.mApp->mDemoRecorder.AtStreamEnd());

    EXPECT_EQ(settings.mReadCount, reads);
    EXPECT_EQ(settings.mWriteCount, writes);
    // Looking up a missing name in the map adds an empty entry, which is why the check compares
    // with a default value.
    EXPECT_EQ(settings.mValues["Vorns"]["Score"], SettingValue());
    EXPECT_EQ(clipboard.mText, "live");
}

TEST(DemoMirrors, AfterARealCloseReadsFailAndWritesSucceedWithoutTheStream)
{
    MirrorCase recorded;
    Player p;
    p.mApp->mRegistryKey = "Vorns";
    p.Load(recorded.mStream, 0);
    p.Send(WM_CLOSE);
    // The close only takes effect when the queue is processed; from then on the mirrors no longer
    // consult the stream.
    p.mApp->ProcessQueuedMessages(false);
    EXPECT_TRUE(p.mApp->mDemoCloseSeen);
    int level = 0;
    EXPECT_FALSE(p.mApp->ReadRegistryInt("Level", level));
    EXPECT_TRUE(p.mApp->WriteRegistryInt("Score", 1));
    std::string text = "kept";
    p.mApp->DemoSyncString(text);
    // A sync call after the close leaves the caller's value alone, unlike one that runs into the
    // end of the stream.
    EXPECT_EQ(text, "kept");
    Buffer file;
    EXPECT_FALSE(p.mApp->ReadBufferFromFile("/etc/hostname", file, false));
    EXPECT_EQ(p.mApp->mDemoBuffer.mReadBit, 0);
}

TEST(DemoMirrors, ARecordedValueLongerThanTheCallersBufferIsCutToIt)
{
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    SettingValue value = MakeStringSetting("a long value");
    recorder.RecordRegistryRead(true, value);
    Player p;
    p.mApp->mRegistryKey = "Vorns";
    p.Load(Bytes(recorder.mBuffer), 0);
    // The sixth byte is a guard: only five are offered below, and the guard must keep its value.
    uint8_t data[6] = { 0, 0, 0, 0, 0, 0x5A };
    uint32_t type = 0;
    uint32_t length = 5;
    EXPECT_TRUE(p.mApp->ReadRegistryValue("Name", type, data, length));
    EXPECT_EQ(type, static_cast<uint32_t>(REG_SZ));
    // The length reports the whole recorded value, 12 bytes, though only five were copied. The
    // call still succeeds, so a caller has to compare the length with its own buffer; the cut text
    // has no closing zero.
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 5), "a lon");
    EXPECT_EQ(data[5], 0x5A);
}

TEST(DemoMirrors, AFileIsRecordedWholeAndReplayedWithoutOpeningIt)
{
    const std::string path = ScratchPath("mirrored.bin");
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("abc", file);
        std::fclose(file);
    }
    std::vector<uint8_t> stream;
    {
        AppFixture f;
        f.mApp->mRecordingDemo = true;
        Buffer data;
        EXPECT_TRUE(f.mApp->ReadBufferFromFile(path, data, false));
        EXPECT_TRUE(f.mApp->ReadBufferFromFile(path, data, true)); // not recorded
        stream = Bytes(f.mApp->mDemoBuffer);
        f.mApp->mRecordingDemo = false;
    }
    // With the file gone, a successful read during playback can only come from the stream.
    std::remove(path.c_str());
    // Success flag 1 and 3 bytes of content. Only the first of the two reads is listed, as the
    // last argument of the second keeps it out of the recording.
    EXPECT_EQ(ListDemoStream(stream), (std::vector<std::string> { "0: FileRead 1 3" }));
    Player p;
    p.Load(stream, 0);
    Buffer data;
    EXPECT_TRUE(p.mApp->ReadBufferFromFile(path, data, false));
    EXPECT_EQ(Bytes(data), (std::vector<uint8_t> { 'a', 'b', 'c' }));
}
