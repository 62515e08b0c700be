/*
 * Checks that the thread hooks run once on entry and once on exit for threads of different origin,
 * and that priorities turn into nice values only with the system back end. The hooks append to one
 * global list under a mutex, and the tests read it back by thread name as a string of plus and
 * minus signs. A thread has to be joined, or its owner destroyed, before its minus can be
 * expected.
 */
#include "platform/Threads.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/audio/AudioSystem.h"
#include "platform/fake/FakePlatform.h"
#include "platform/posix/FileSettingsStore.h"

#include "EnvironmentOverride.h"
#include "platform/sdl/audio/SdlAudioOutput.h"
#include "platform/system/SystemPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

using namespace Kolvi;
using KolviTest::EnvironmentOverride;

namespace {

// What the thread hooks saw: per call the thread's id and name and whether
// it entered or left.
struct HookCall {
    uint32_t mThread;
    std::string mName;
    bool mEnter;
};

// Guards gHookCalls, which the hooks fill from the threads under test while the test's own thread
// reads it.
std::mutex gHookMutex;
std::vector<HookCall> gHookCalls;

void Record(bool enter)
{
    // Sixteen bytes hold the longest name Linux gives a thread, 15 characters and the terminator.
    // The name is read at the time of the call, so a thread must be named before its enter hook
    // runs to be found by CallsOf.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHookCalls.push_back({ CurrentThreadId(), name, enter });
}

// Records the hooks' calls for its lifetime.
struct RecordingHooks {
    RecordingHooks()
    {
        // Cleared before the hooks go in, so calls left by an earlier test do not count.
        gHookCalls.clear();
        SetThreadHooks({ [] { Record(true); }, [] { Record(false); } });
    }
    ~RecordingHooks() { SetThreadHooks({}); }

    // "+" or "-" per call of the thread named name (by prefix), in order.
    static std::string CallsOf(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        std::string calls;
        for (const HookCall& call : gHookCalls) {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            if (call.mName.rfind(name, 0) == 0)
                calls += call.mEnter ? "+" : "-";
        }
        return calls;
    }
    static std::vector<HookCall> Calls()
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        return gHookCalls;
    }
};

// On Linux a nice value belongs to the single thread, and getpriority accepts a thread id. Since
// -1 is a valid nice value, failure shows only in errno, which is therefore cleared first; -100
// lies outside the range -20 to 19.
int NiceOf(uint32_t thread)
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    return errno == 0 ? nice : -100;
}

} // namespace

TEST(ThreadHooks, RunFirstAndLastOnEveryThreadStartedThroughThread)
{
    RecordingHooks hooks;
    uint32_t worker = 0;
    std::string seenInside;
    Thread thread;
    thread.Start("worker", [&] {
        worker = CurrentThreadId();
        // Read inside the body, because only there does a lone plus prove that the enter hook ran
        // before the work and the exit hook had not run yet.
        seenInside = RecordingHooks::CallsOf("worker");
    });
    thread.Join();
    EXPECT_EQ(seenInside, "+");
    EXPECT_EQ(RecordingHooks::CallsOf("worker"), "+-");
    for (const HookCall& call : RecordingHooks::Calls())
        EXPECT_EQ(call.mThread, worker);
}

TEST(ThreadHooks, TheSettingsWriterRunsThem)
{
    KolviTest::TempDir temp;
    EnvironmentOverride config("XDG_CONFIG_HOME", temp.Path());
    RecordingHooks hooks;
    {
        FileSettingsStore store { std::chrono::hours(1) };
        // The first change is written at once, the next by the writer.
        ASSERT_TRUE(store.WriteValue("Vorns", "a", MakeDwordSetting(1)));
        // With an hour between writes this change is still waiting when the scope ends. Destroying
        // the store ends its writer thread, so both calls are on record afterwards.
        ASSERT_TRUE(store.WriteValue("Vorns", "b", MakeDwordSetting(2)));
    }
    EXPECT_EQ(RecordingHooks::CallsOf("settings"), "+-");
}

TEST(ThreadHooks, AThreadTakenInRunsThemOnceAndLeavesAtItsEnd)
{
    RecordingHooks hooks;
    // A plain std::thread does not start through Thread, so no hook runs until it is adopted. The
    // second adoption must add no further plus, and the minus comes at the thread's end, before
    // join returns.
    std::thread thread([] {
        pthread_setname_np(pthread_self(), "library");
        AdoptCurrentThread();
        AdoptCurrentThread();
    });
    thread.join();
    EXPECT_EQ(RecordingHooks::CallsOf("library"), "+-");
}

TEST(ThreadHooks, TheSoundOutputsThreadIsTakenIn)
{
    // The dummy driver lets the output run without sound hardware.
    EnvironmentOverride driver("SDL_AUDIODRIVER", "dummy");
    RecordingHooks hooks;
    auto system = CreateSystemAudio();
    AudioDevice* device = nullptr;
    ASSERT_EQ(system->CreateDevice(&device), AUDIO_OK);
    // The output asks for its first frames at once; the bound only keeps a
    // broken run from hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RecordingHooks::CallsOf("SDLAudio").empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(RecordingHooks::CallsOf("SDLAudio"), "+");
    // The minus is due only after the device and the system are gone, because the sound thread
    // runs until then.
    device->Release();
    system.reset();
    EXPECT_EQ(RecordingHooks::CallsOf("SDLAudio"), "+-");
}

TEST(ThreadPriorities, OnlyLevelsBelowNormalAreAppliedAndOnlyByTheSystemBackEnd)
{
    std::unique_ptr<Platform> system = CreateSystemPlatform();
    FakePlatform fake;
    // Each on a thread of its own: a thread's nice value cannot come back.
    struct Step {
        int mPriority;
        int mNiceSteps; // above where the thread started
    };
    const std::vector<Step> steps = {
        { THREAD_PRIORITY_ABOVE_NORMAL, 0 }, { THREAD_PRIORITY_BELOW_NORMAL, 5 },
        { THREAD_PRIORITY_NORMAL, 5 }, // cannot go back up
        { THREAD_PRIORITY_HIGHEST, 5 }, { THREAD_PRIORITY_LOWEST, 10 },
        { THREAD_PRIORITY_BELOW_NORMAL, 10 }, // no higher than it is
    };
    for (Platform* platform : { system.get(), static_cast<Platform*>(&fake) }) {
        const bool applied = platform == system.get();
        ThreadPriorities& priorities = platform->GetThreadPriorities();
        std::thread thread([&] {
            const uint32_t self = CurrentThreadId();
            // Measured on the new thread, as it inherits the nice value of its creator; the
            // expected values are relative to it.
            const int start = NiceOf(self);
            // A failed ASSERT leaves only the lambda, so the thread still ends and is joined.
            ASSERT_GE(start, -20);
            for (const Step& step : steps) {
                priorities.SetCurrentThreadPriority(step.mPriority);
                // The level asked for is remembered even where the nice value does not follow:
                // NORMAL after BELOW_NORMAL reads back as NORMAL, while the nice value stays 5
                // above the start.
                EXPECT_EQ(priorities.GetThreadPriority(self), step.mPriority);
                // 19 is the highest nice value: a start of 17 with 5 steps gives 19, not 22. With
                // the fake platform the value never moves.
                const int expected = applied ? std::min(19, start + step.mNiceSteps) : start;
                EXPECT_EQ(NiceOf(self), expected)
                    << "level " << step.mPriority << (applied ? " applied" : "");
            }
        });
        thread.join();
    }
}
