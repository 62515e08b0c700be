/*
 * Tests the keys that steer a running demo: speed, jumps, single steps, pause, sound, run-ahead,
 * the marker list and the jump dialog. KeyPlayer sets up an app that plays a stream of fillers,
 * and Type sends it live characters. RunSteps then turns the loop on a fake clock, and the tests
 * read the update count, the mute state and the trace of presents and rests. The last tests call
 * the text and time helpers behind the two dialogs directly.
 */
#include "AppTestSupport.h"

#include "framework/app/DemoDialogs.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Takes the place of the app's music player and keeps the volumes it is sent, in call order.
class CountingMusic : public MusicInterface {
public:
    std::vector<double> mVolumes;
    void SetVolume(double volume) override { mVolumes.push_back(volume); }
};

// A stream of fillers up to the given update: every update can run until
// then, and no further.
std::vector<uint8_t> FillerStream(int length)
{
    // The recorder follows this variable, so moving it forward before the write is what gives the
    // command its update.
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    update = length;
    // One command is enough for a gap of any length used here: the recorder bridges a long gap
    // with further fillers.
    recorder.WriteCommand(DemoFiller);
    return std::vector<uint8_t>(
        recorder.mBuffer.GetData(), recorder.mBuffer.GetData() + recorder.mBuffer.GetDataLength());
}

// An app in the middle of playing a demo of the given length, loaded and with nothing in the
// stream but fillers, so that only the typed keys change its course.
struct KeyPlayer : AppFixture {
    CountingSound* mSound = new CountingSound();
    CountingMusic* mMusic = new CountingMusic();

    explicit KeyPlayer(int length = 3000)
    {
        // The fixture's own sound and music objects are deleted first, as the app's pointers to
        // them are about to be overwritten.
        delete mApp->mSoundManager;
        mApp->mSoundManager = mSound;
        delete mApp->mMusicInterface;
        mApp->mMusicInterface = mMusic;
        const std::vector<uint8_t> stream = FillerStream(length);
        mApp->mDemoBuffer.SetData(stream.data(), static_cast<int>(stream.size()));
        mApp->mDemoLength = length;
        mApp->mPlayingDemo = true;
        // With all three loading flags set, playback does not wait for a loading event, which the
        // filler stream does not contain.
        mApp->mLoadingThreadCompleted = true;
        mApp->mLoaded = true;
        mApp->mDemoLoadingComplete = true;
        // Every update then leaves something to draw, so the number of presents tells how often
        // the loop chose to draw.
        mWidget->mDirtyEachUpdate = true;
    }
    ~KeyPlayer()
    {
        // Runs before the base fixture is torn down, while mApp is still there. The pointer is
        // cleared so that nothing later reaches the deleted object.
        delete mApp->mMusicInterface;
        mApp->mMusicInterface = nullptr;
    }
    void Type(char c) { Send(WM_CHAR, static_cast<uint64_t>(c)); }
};

} // namespace

// Each '+' multiplies the speed by 1.5, giving 1.5, 2.25 and 3.375, and '-' divides by the same
// factor. '=' sets exactly 1.0, whatever came before.
TEST(DemoKeys, SpeedKeys)
{
    KeyPlayer p;
    p.Type('+');
    p.Type('+');
    p.Type('+');
    EXPECT_DOUBLE_EQ(p.mApp->mUpdateMultiplier, 3.375);
    p.Type('-');
    EXPECT_DOUBLE_EQ(p.mApp->mUpdateMultiplier, 2.25);
    p.Type('=');
    EXPECT_EQ(p.mApp->mUpdateMultiplier, 1.0);
    // Keys without a meaning change nothing.
    for (char c : { '1', '2', '3', 'x' })
        p.Type(c);
    EXPECT_EQ(p.mApp->mDemoJumpTarget, 0);
    EXPECT_FALSE(p.mApp->mDemoRunAhead);
}

// The digits 4 to 9 aim 12000, 9000, 6000, 3000, 1000 and 500 updates before the end, which at 10
// ms an update is from two minutes down to five seconds. The target is set as soon as the key is
// handled, and a later key replaces it.
TEST(DemoKeys, JumpKeysCountBackFromTheEnd)
{
    KeyPlayer p(100000);
    const std::pair<char, int> cases[] = { { '0', 100000 }, { '4', 88000 }, { '5', 91000 }, { '6', 94000 },
        { '7', 97000 }, { '8', 99000 }, { '9', 99500 } };
    for (const auto& [key, target] : cases) {
        p.Type(key);
        EXPECT_EQ(p.mApp->mDemoJumpTarget, target) << key;
    }
}

TEST(DemoKeys, SingleStepsRunOneUpdateEachAndDrawItWithTheSoundOn)
{
    KeyPlayer p;
    p.RunSteps(5);
    const int start = p.mApp->mUpdateCount;
    p.mApp->mPaused = true;
    p.RunSteps(5);
    EXPECT_EQ(p.mApp->mUpdateCount, start);
    for (int i = 1; i <= 5; ++i) {
        p.Type('N');
        const int presented = p.mTrace.Count('P');
        // Three turns of the loop are allowed, yet only one update and one present may come of
        // them: a step is used up by the first.
        p.RunSteps(3);
        EXPECT_EQ(p.mApp->mUpdateCount, start + i);
        EXPECT_EQ(p.mTrace.Count('P'), presented + 1);
        EXPECT_FALSE(p.mApp->IsMuted());
    }
    // Stopping all sounds belongs to the end of a fast forward, so a count of zero shows that
    // single steps do not take that path.
    EXPECT_EQ(p.mSound->mStopAll, 0);
}

TEST(DemoKeys, ZeroRunsToTheEndMutedDrawingOnceASecond)
{
    KeyPlayer p(3000);
    // Each update costs 2 ms: the 3000 updates take about 6 seconds.
    p.mWidget->mUpdateCost = 2;
    // Presents made while the fixture was set up must not count towards the draws measured below.
    p.mTrace.mEvents.clear();
    p.Type('0');
    bool mutedDuring = true;
    // One turn of the loop runs many updates during a fast forward, so 3000 updates have to fit in
    // 100 turns. The limit also ends the test if playback stalls.
    for (int i = 0; i < 100 && p.mApp->mUpdateCount < 3000; ++i) {
        p.RunSteps(1);
        // Looks only at turns that end inside the run, as the sound may be on again once the
        // target is reached.
        if (p.mApp->mUpdateCount > 0 && p.mApp->mUpdateCount < 3000)
            mutedDuring = mutedDuring && p.mApp->IsMuted();
    }
    EXPECT_EQ(p.mApp->mUpdateCount, 3000);
    EXPECT_TRUE(mutedDuring);
    // Gives the loop time to notice the arrival, switch the sound back on and stop what was
    // started while muted.
    p.RunSteps(3);
    EXPECT_FALSE(p.mApp->IsMuted());
    EXPECT_EQ(p.mSound->mStopAll, 1);
    const std::vector<uint32_t> draws = p.mTrace.Times('P');
    // Six seconds at one draw a second make about six draws, with some room at both ends.
    ASSERT_GE(draws.size(), 5u);
    EXPECT_LE(draws.size(), 8u);
    // The last present is left out because it may follow the one before it in less than a second,
    // once the fast forward is over.
    for (size_t i = 1; i + 1 < draws.size(); ++i)
        EXPECT_GE(draws[i] - draws[i - 1], 1000u);
}

TEST(DemoKeys, FourInAShortDemoDoesNothing)
{
    KeyPlayer p(5000);
    p.RunSteps(20);
    const int before = p.mApp->mUpdateCount;
    // 5000 - 12000 is -7000, a target already behind the current update, so no fast forward begins
    // and the sound stays on. The one turn after it may run a single ordinary update.
    p.Type('4');
    EXPECT_LE(p.mApp->mDemoJumpTarget, before);
    p.RunSteps(1);
    EXPECT_FALSE(p.mApp->IsMuted());
    EXPECT_LE(p.mApp->mUpdateCount, before + 1);
}

TEST(DemoKeys, PausePausesAndResumesWithoutABurst)
{
    KeyPlayer p;
    p.RunSteps(50);
    p.Type('P');
    // The key takes effect when the loop handles it, so one turn passes before the paused count is
    // noted.
    p.RunSteps(1);
    const int paused = p.mApp->mUpdateCount;
    const int presented = p.mTrace.Count('P');
    p.RunSteps(200);
    EXPECT_EQ(p.mApp->mUpdateCount, paused);
    EXPECT_EQ(p.mTrace.Count('P'), presented);
    // Messages are still handled while paused.
    p.Type('+');
    p.RunSteps(1);
    EXPECT_EQ(p.mApp->mUpdateMultiplier, 1.5);
    // Back to normal speed before the resume, or the bound below, which reckons with 10 ms an
    // update, would be too tight.
    p.Type('=');
    p.Type('P');
    const uint32_t resumed = p.Now();
    p.RunSteps(6);
    // About one update per 10 ms since the resume, not the paused time's worth.
    EXPECT_LE(p.mApp->mUpdateCount - paused, static_cast<int>((p.Now() - resumed) / 10) + 2);
}

// The first press silences both volumes and keeps their values, the second restores them; upper
// and lower case do the same. If both were zero to begin with, the press leaves them at zero.
TEST(DemoKeys, TheSoundKeyTogglesBothVolumes)
{
    KeyPlayer p;
    p.mApp->SetMusicVolume(0.85);
    p.mApp->SetSfxVolume(0.85);
    p.Type('S');
    EXPECT_EQ(p.mApp->GetMusicVolume(), 0);
    EXPECT_EQ(p.mApp->GetSfxVolume(), 0);
    p.Type('s');
    EXPECT_EQ(p.mApp->GetMusicVolume(), 0.85);
    EXPECT_EQ(p.mApp->GetSfxVolume(), 0.85);

    KeyPlayer q;
    q.mApp->SetMusicVolume(0);
    q.mApp->SetSfxVolume(0);
    q.Type('S');
    EXPECT_EQ(q.mApp->GetMusicVolume(), 0);
    EXPECT_EQ(q.mApp->GetSfxVolume(), 0);
}

TEST(DemoKeys, RunningAheadEndsAtTheEndOfTheStream)
{
    KeyPlayer p(400);
    p.Type('M');
    p.RunSteps(20);
    EXPECT_EQ(p.mApp->mUpdateCount, 400);
    // The end of the stream clears the run-ahead flag and sets the jump target to the update
    // reached, so nothing is left that would keep the app muted.
    EXPECT_FALSE(p.mApp->mDemoRunAhead);
    EXPECT_EQ(p.mApp->mDemoJumpTarget, 400);
    EXPECT_FALSE(p.mApp->IsMuted());
    EXPECT_EQ(p.mSound->mStopAll, 1);
    EXPECT_GT(p.mTrace.Count('P'), 0);
    // A target past the end ends the same way.
    p.mApp->mDemoJumpTarget = 900;
    p.RunSteps(5);
    // The target is pulled back from 900 to 400, and the second stop of all sounds shows that this
    // fast forward also started and ended properly.
    EXPECT_EQ(p.mApp->mDemoJumpTarget, 400);
    EXPECT_EQ(p.mSound->mStopAll, 2);
}

TEST(DemoKeys, AFastForwardWaitingForLoadingRests)
{
    std::atomic<int> update { 0 };
    DemoRecorder recorder(update);
    update = 50;
    recorder.WriteCommand(DemoLoadingDone);
    update = 400;
    recorder.WriteCommand(DemoFiller);
    KeyPlayer p(400);
    p.mApp->mDemoBuffer.SetData(recorder.mBuffer.GetData(), recorder.mBuffer.GetDataLength());
    // The stream from the constructor was replaced, so reading has to begin again at the first
    // header.
    p.mApp->mDemoBuffer.RewindRead();
    p.mApp->mLoaded = false;
    p.mApp->mDemoLoadingComplete = false;
    p.mApp->mLoadingThreadCompleted = false;
    p.Type('0');
    p.RunSteps(20);
    // The recorded end of loading sits at update 50. Until the loading thread is done, playback
    // holds there, even in a fast forward, and the loop rests meanwhile.
    EXPECT_EQ(p.mApp->mUpdateCount, 50);
    EXPECT_GE(p.mTrace.Count('S'), 5);
    p.mApp->mLoadingThreadCompleted = true;
    // The jump set by '0' is still in force after the wait, so the remaining 350 updates fit in
    // these few turns.
    p.RunSteps(20);
    EXPECT_EQ(p.mApp->mUpdateCount, 400);
}

TEST(DemoKeys, TheMarkerListJumpsToTheChosenMarker)
{
    KeyPlayer p(10000);
    p.mApp->mUpdateCount = 100;
    p.mApp->mDemoMarkers = { { "Early", 50 }, { "Boss", 3500 }, { "Mid", 2000 } };
    std::vector<ToolWindowDesc> shown;
    int pick = 1;
    // Answers the dialog at once in place of a user. pick is captured by reference, so the second
    // call sees its new value.
    p.mPlatform->GetToolWindows().SetAnswerer([&](const ToolWindowDesc& desc) {
        shown.push_back(desc);
        ToolWindowAnswer answer;
        answer.mCommand = kToolListChosen;
        answer.mSelected = pick;
        return answer;
    });
    p.Type('L');
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].mTitle, "Marker List");
    ASSERT_EQ(shown[0].mControls.size(), 1u);
    // "Early" at 50 lies behind update 100 and is left out. The rest keep their stored order, and
    // the time shown is what remains to the end: (10000 - 3500) * 10 ms is 65 seconds.
    EXPECT_EQ(shown[0].mControls[0].mItems, (std::vector<std::string> { "Boss (00:01:05)", "Mid (00:01:20)" }));
    // The chosen index counts in the filtered list, not in mDemoMarkers: 1 is "Mid" at 2000 here,
    // where the full list has "Boss" at that place.
    EXPECT_EQ(p.mApp->mDemoJumpTarget, 2000);
    // Nothing selected: nothing happens.
    p.mApp->mDemoJumpTarget = 0;
    pick = -1;
    p.Type('l');
    EXPECT_EQ(p.mApp->mDemoJumpTarget, 0);
}

TEST(DemoKeys, TheJumpDialogRemembersItsTextOutsideTheDemo)
{
    KeyPlayer p(10000);
    p.mApp->mRegistryKey = "Vorns\\";
    std::vector<std::string> offered;
    std::string typed = "0:10";
    int button = 1;
    p.mPlatform->GetToolWindows().SetAnswerer([&](const ToolWindowDesc& desc) {
        EXPECT_EQ(desc.mTitle, "Jump To Time");
        offered.push_back(desc.mControls.at(0).mText);
        ToolWindowAnswer answer;
        answer.mCommand = button;
        answer.mText = typed;
        return answer;
    });
    // Noted because ordinary registry calls take their answers from the stream during playback;
    // the dialog's own setting must not use them up.
    const size_t streamBits = static_cast<size_t>(p.mApp->mDemoBuffer.mReadBit);
    p.Type('J');
    // Ten seconds are 1000 updates, and one more second is added as a lead-in: 1100 before the
    // end. An empty text counts as zero seconds and leaves just that second, 100 updates.
    EXPECT_EQ(p.mApp->mDemoJumpTarget, 10000 - 1100);
    typed = "";
    p.Type('j');
    EXPECT_EQ(p.mApp->mDemoJumpTarget, 10000 - 100);
    // Cancel changes nothing, not even the text remembered.
    button = 2;
    typed = "9:99";
    p.Type('J');
    EXPECT_EQ(p.mApp->mDemoJumpTarget, 10000 - 100);
    // An accepted empty text is remembered like any other, so the third dialog no longer offers
    // "0:10".
    EXPECT_EQ(offered, (std::vector<std::string> { "", "0:10", "" }));
    // Kept in the store directly, with its zero byte; the stream untouched.
    SettingValue stored = p.mPlatform->GetFakeSettings().mValues["Vorns"][kDemoJumpTimeSetting];
    EXPECT_EQ(stored.mData, (std::vector<uint8_t> { 0 }));
    EXPECT_EQ(static_cast<size_t>(p.mApp->mDemoBuffer.mReadBit), streamBits);
}

TEST(DemoKeys, TheJumpTextIsNeverRecorded)
{
    AppFixture f;
    f.mApp->mRegistryKey = "Vorns";
    f.mApp->mRecordingDemo = true;
    f.mApp->mDemoLength = 500;
    f.mPlatform->GetToolWindows().SetAnswerer([](const ToolWindowDesc&) {
        ToolWindowAnswer answer;
        answer.mCommand = 1;
        answer.mText = "1:00";
        return answer;
    });
    f.mApp->ShowDemoJumpDialog();
    // Opening the dialog while recording must leave no trace in the stream, since a replay would
    // not make the matching read.
    EXPECT_EQ(f.mApp->mDemoBuffer.mWriteBit, 0);
    // The length 5 takes in the closing zero byte after the four characters.
    EXPECT_EQ(f.mPlatform->GetFakeSettings().mValues["Vorns"][kDemoJumpTimeSetting],
        MakeStringSetting(std::string("1:00", 5)));
    f.mApp->mRecordingDemo = false;
}

TEST(DemoDialogs, MarkerTextsAndTimes)
{
    // Times are in milliseconds and cut down to whole seconds: 3723999 is 1 h 2 min 3.999 s and
    // shows as 01:02:03.
    EXPECT_EQ(DemoMarkerText("Boss", 65000), "Boss (00:01:05)");
    EXPECT_EQ(DemoMarkerText("Long", 3723999), "Long (01:02:03)");
    const std::vector<DemoMarker> markers { { "c", 30 }, { "a", 10 }, { "b", 20 }, { "now", 15 } };
    // The current update is 15, the demo ends at 6515 and an update takes 10 ms. Markers at or
    // before 15 drop out, and the others keep their order. For "c" the time left is (6515 - 30) *
    // 10 = 64850 ms, shown as 1:04.
    const std::vector<DemoMarkerEntry> entries = DemoMarkerEntries(markers, 15, 6515, 10);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mText, "c (00:01:04)");
    EXPECT_EQ(entries[0].mUpdate, 30);
    EXPECT_EQ(entries[1].mUpdate, 20);
    EXPECT_TRUE(DemoMarkerEntries({}, 0, 100, 10).empty());
}

TEST(DemoDialogs, JumpTimes)
{
    // Each colon multiplies what came before by 60, so "1:2:3" is 3600 + 120 + 3. A field counts
    // up to its first character that is no digit: "1x" is 1, "x" and an empty field are 0.
    const std::pair<const char*, int> cases[] = { { "1:30", 90 }, { "0:2:05", 125 }, { "45", 45 }, { "", 0 },
        { "1:2:3", 3723 }, { "x", 0 }, { "1x:3", 63 }, { ":", 0 } };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(DemoJumpSeconds(text), seconds) << text;
    EXPECT_EQ(DemoJumpTarget(10000, 0, 10), 9900);
    EXPECT_EQ(DemoJumpTarget(10000, 10, 10), 8900);
    EXPECT_EQ(DemoJumpTarget(10000, 90, 10), 10000 - 9100);
    // Absurd texts stay within range.
    EXPECT_EQ(DemoJumpSeconds("99999999999:99999999999"), INT_MAX);
    // The distance in updates is far beyond an int here; the result must stay negative and not
    // wrap round to a target ahead.
    EXPECT_LT(DemoJumpTarget(0, INT_MAX, 1), 0);
}
