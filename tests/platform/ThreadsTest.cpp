#include "platform/Threads.h"
#include "platform/audio/AudioSystem.h"
#include "platform/posix/FileSettingsStore.h"

#include "EnvironmentOverride.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <pthread.h>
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

std::mutex gHookMutex;
std::vector<HookCall> gHookCalls;

void Record(bool enter)
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHookCalls.push_back({ CurrentThreadId(), name, enter });
}

// Records the hooks' calls for its lifetime.
struct RecordingHooks {
    RecordingHooks()
    {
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

} // namespace

TEST(ThreadHooks, RunFirstAndLastOnEveryThreadStartedThroughThread)
{
    RecordingHooks hooks;
    uint32_t worker = 0;
    std::string seenInside;
    Thread thread;
    thread.Start("worker", [&] {
        worker = CurrentThreadId();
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
        ASSERT_TRUE(store.WriteValue("Vorns", "b", MakeDwordSetting(2)));
    }
    EXPECT_EQ(RecordingHooks::CallsOf("settings"), "+-");
}

TEST(ThreadHooks, AThreadTakenInRunsThemOnceAndLeavesAtItsEnd)
{
    RecordingHooks hooks;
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
    device->Release();
    system.reset();
    EXPECT_EQ(RecordingHooks::CallsOf("SDLAudio"), "+-");
}
