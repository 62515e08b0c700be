/*
 * Plays Ogg songs and modules through the music back ends and judges them by the samples that come
 * out. A test builds a rig, writes its files into the rig's fresh working folder, loads them under
 * an id, starts them, and then pulls stereo frames with Render. Fades move on with Update and
 * sound moves on with Render, so the order and number of these two calls decide what a test hears.
 * The helpers reduce the output to a peak and to a longest silence.
 */
#include "../../platform/EnvironmentOverride.h"
#include "MusicTestSupport.h"
#include "support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

using namespace Kolvi;
using namespace KolviTest;

namespace {

int Peak(const std::vector<int16_t>& out)
{
    // The output interleaves left and right, so a step of 2 looks at the left side alone. Widening
    // to int lets -32768 give 32768.
    int peak = 0;
    for (size_t i = 0; i < out.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(out[i])));
    return peak;
}

// The longest run of frames whose left side stays near zero.
int LongestQuiet(const std::vector<int16_t>& out)
{
    // A tone passes zero too quickly to count as quiet: 440 Hz at peak 12000 and 44100 frames a
    // second moves about 750 per frame near zero, so it stays below 100 for a frame or so. A
    // louder frame sets the run back to 0.
    int longest = 0;
    int run = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        run = std::abs(static_cast<int>(out[i])) < 100 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The sound manager (whose device the music shares) and the BASS music of
// the program's own library, as the application makes them.
struct PlaybackRig {
    PlaybackRig()
    {
        // The order matters: both back ends take the window, and the music shares the device of
        // the manager made before it.
        window = rig.MakeWindow();
        manager = std::make_unique<DSoundManager>(window.get(), false, ThrowingExit());
        music = std::make_unique<BassMusicInterface>(window.get(), ThrowingExit());
    }
    ~PlaybackRig()
    {
        // The music goes before the manager whose device it uses. The window and then the rig
        // follow as members, in reverse order of declaration, so the platform outlives what was
        // made from it.
        music.reset();
        manager.reset();
    }
    MusicRig rig;
    std::unique_ptr<Window> window;
    std::unique_ptr<DSoundManager> manager;
    std::unique_ptr<BassMusicInterface> music;
};

} // namespace

TEST(MusicPlayback, AFadedInSongIsSilentUntilTheFirstUpdateThenRises)
{
    PlaybackRig play;
    ASSERT_TRUE(TestAudio::WriteOggTone("song.ogg", 440, 44100, 88200, 2));
    ASSERT_TRUE(play.music->LoadMusic(0, "song.ogg"));
    // The song starts at volume 0 and gains 0.02 with each Update. The tone peaks near 12000, so
    // the five updates should give about 240, 480, 720, 960 and 1200.
    play.music->FadeIn(0, 0, 0.02, false);
    EXPECT_EQ(Peak(play.rig.Render(2000)), 0);
    EXPECT_TRUE(play.music->IsPlaying(0));
    int last = 0;
    for (int update = 1; update <= 5; ++update) {
        play.music->Update();
        // 1000 frames hold about ten periods of 440 Hz, enough for the tone to reach its peak in
        // each round.
        const int peak = Peak(play.rig.Render(1000));
        EXPECT_GT(peak, last) << "update " << update;
        EXPECT_NEAR(peak, 12000 * 0.02 * update, 60) << "update " << update;
        last = peak;
    }
}

TEST(MusicPlayback, ALoopingSongGoesRoundWithoutAGapUntilStopped)
{
    PlaybackRig play;
    ASSERT_TRUE(TestAudio::WriteOggTone("song.ogg", 440, 22050, 44100, 1));
    ASSERT_TRUE(play.music->LoadMusic(0, "song.ogg"));
    play.music->PlayMusic(0, 0, false);
    std::vector<int16_t> all;
    for (int chunk = 0; chunk < 25; ++chunk) { // 2.5 s of a 2 s song
        // A chunk is a tenth of a second, so the song's end falls between chunk 19 and chunk 20.
        // The chunks are joined before the check, because a gap could lie across a chunk border.
        const auto out = play.rig.Render(4410);
        all.insert(all.end(), out.begin(), out.end());
        EXPECT_TRUE(play.music->IsPlaying(0)) << chunk;
    }
    // A 440 Hz tone is never quiet for more than a few frames; a gap would be.
    EXPECT_LT(LongestQuiet(all), 20);
    EXPECT_NEAR(Peak(all), 12000, 1000);
    play.music->StopMusic(0);
    EXPECT_FALSE(play.music->IsPlaying(0));
    EXPECT_EQ(Peak(play.rig.Render(1000)), 0);
}

TEST(MusicPlayback, AModulePausesWhereItIsAndGoesOnFromThere)
{
    const std::vector<uint8_t> module = TestAudio::ModuleFile({ 428, 214, 320 });
    std::vector<int16_t> straight;
    {
        // The braces end this rig before the second one is built. Each rig has a working folder of
        // its own, which is why the module is written twice.
        PlaybackRig play;
        ASSERT_TRUE(AudioFiles::WriteFile("tiny.mod", module));
        ASSERT_TRUE(play.music->LoadMusic(0, "tiny.mod"));
        play.music->PlayMusic(0, 0, false);
        straight = play.rig.Render(20000);
        EXPECT_GT(Peak(straight), 1000) << "the module sounds";
    }
    PlaybackRig play;
    ASSERT_TRUE(AudioFiles::WriteFile("tiny.mod", module));
    ASSERT_TRUE(play.music->LoadMusic(0, "tiny.mod"));
    play.music->PlayMusic(0, 0, false);
    const auto before = play.rig.Render(8000);
    play.music->PauseMusic(0);
    EXPECT_FALSE(play.music->IsPlaying(0)) << "paused is not playing";
    // The silence rendered during the pause must not use up any of the module, or the comparison
    // with the unbroken run would shift.
    EXPECT_EQ(Peak(play.rig.Render(5000)), 0);
    play.music->ResumeMusic(0);
    EXPECT_TRUE(play.music->IsPlaying(0));
    const auto after = play.rig.Render(12000);
    // 8000 frames are 16000 samples, so the unbroken run of 20000 frames splits there: the first
    // part must equal what came before the pause, the remaining 24000 samples what came after it.
    EXPECT_EQ(std::vector<int16_t>(straight.begin(), straight.begin() + 16000), before);
    EXPECT_EQ(std::vector<int16_t>(straight.begin() + 16000, straight.end()), after);
}

std::atomic<int> gForks { 0 };

TEST(MusicPlayback, APackedMusicFileNeverStartsAProgram)
{
    // Fork handlers cannot be taken back, so the static registers this one once even if the test
    // is repeated in one process. It is the prepare handler, which runs in the parent before the
    // fork.
    static const int registered = pthread_atfork([] { ++gForks; }, nullptr, nullptr);
    ASSERT_EQ(registered, 0);
    PlaybackRig play;
    // An unpacking program the library would find on the path; it leaves a
    // mark when it runs.
    const std::string folder = std::filesystem::current_path().string();
    const std::string script = "#!/bin/sh\ntouch ran\n";
    ASSERT_TRUE(AudioFiles::WriteFile("unrar", std::vector<uint8_t>(script.begin(), script.end())));
    ASSERT_EQ(chmod("unrar", 0755), 0);
    // The folder comes first so that this unrar is the one found. The old path stays behind it
    // because the script itself needs touch.
    EnvironmentOverride path("PATH", folder + ":" + (getenv("PATH") != nullptr ? getenv("PATH") : ""));
    std::vector<uint8_t> packed(4096, 0);
    const char rar[] = "Rar!\x1a\x07\x00";
    // Seven bytes are copied, which leaves out the terminator that the literal adds.
    std::copy(rar, rar + 7, packed.begin());
    ASSERT_TRUE(AudioFiles::WriteFile("song.xm", packed));
    const int forks = gForks;
    EXPECT_FALSE(play.music->LoadMusic(0, "song.xm"));
    EXPECT_EQ(gForks, forks) << "no child process";
    // The mark also shows a program started in a way that skips fork handlers, as posix_spawn may.
    EXPECT_FALSE(std::filesystem::exists("ran"));
    // A real module still loads.
    ASSERT_TRUE(AudioFiles::WriteFile("tiny.mod", TestAudio::ModuleFile({ 428 })));
    EXPECT_TRUE(play.music->LoadMusic(1, "tiny.mod"));
}

TEST(MusicPlayback, SongsLoadedOnAnotherThreadWhileUpdatesRunAreAllKept)
{
    // Shared with the loading thread: a load that hangs leaves it running
    // with what it uses.
    const auto play = std::make_shared<PlaybackRig>();
    for (int id = 0; id <= 5; ++id)
        ASSERT_TRUE(TestAudio::WriteOggTone("song" + std::to_string(id) + ".ogg", 220.0 * (id + 1), 22050, 8000, 1));
    ASSERT_TRUE(play->music->LoadMusic(0, "song0.ogg"));
    play->music->FadeIn(0, 0, 0.02, false);
    const auto done = std::make_shared<std::atomic<bool>>(false);
    // The thread holds its own shared pointers, so the rig and the flag live on even if the test
    // returns first.
    std::thread loader([play, done] {
        for (int id = 1; id <= 5; ++id)
            EXPECT_TRUE(play->music->LoadMusic(id, "song" + std::to_string(id) + ".ogg"));
        *done = true;
    });
    // The updates run while the songs load; only a hang takes a minute.
    const bool loaded = KolviTest::WaitFor(
        60,
        [&play, &done]() {
            play->music->Update();
            // 441 frames are 10 ms of sound, the same as the wait between two rounds.
            play->rig.Render(441);
            return done->load();
        },
        std::chrono::milliseconds(10));
    if (!loaded) {
        // FAIL returns from the test, and destroying a thread that is still joinable would end the
        // whole process.
        loader.detach();
        FAIL() << "the songs loading on another thread did not load within 60 s";
    }
    loader.join();
    for (int id = 1; id <= 5; ++id) {
        BassSongRecord song;
        EXPECT_TRUE(play->music->GetSong(id, &song)) << id;
        play->music->FadeIn(id, 0, 0.5, false);
    }
    play->music->Update();
    play->rig.Render(100);
    for (int id = 0; id <= 5; ++id)
        EXPECT_TRUE(play->music->IsPlaying(id)) << id;
}

TEST(MusicPlayback, TheFModMusicPlaysModulesAndLoopingSamples)
{
    MusicRig rig;
    auto window = rig.MakeWindow();
    auto manager = std::make_unique<DSoundManager>(window.get(), true, ThrowingExit());
    auto music = std::make_unique<FModMusicInterface>(window.get(), ThrowingExit());
    ASSERT_TRUE(AudioFiles::WriteFile("tiny.mod", TestAudio::ModuleFile({ 428 })));
    ASSERT_TRUE(music->LoadMusic(0, "tiny.mod"));
    music->FadeIn(0, -1, 0.5, false);
    music->Update();
    EXPECT_GT(Peak(rig.Render(4000)), 1000);
    EXPECT_TRUE(music->IsPlaying(0));
    music->StopMusic(0);
    EXPECT_FALSE(music->IsPlaying(0));

    ASSERT_TRUE(TestAudio::WriteOggTone("intro.ogg", 440, 44100, 2000, 2));
    ASSERT_TRUE(TestAudio::WriteOggTone("loop.ogg", 660, 44100, 3000, 2));
    ASSERT_TRUE(music->LoadIntroAndLoopSample(1, "intro", "loop", true));
    music->PlayMusic(1, 0, false);
    // The intro is 2000 frames and the loop 3000, so 30000 frames hold the intro and more than
    // nine passes of the loop. The quiet check therefore covers the join and the loop's seam.
    const auto out = rig.Render(30000);
    EXPECT_TRUE(music->IsPlaying(1)) << "the loop part repeats";
    EXPECT_LT(LongestQuiet(out), 20);
    music.reset();
    manager.reset();
    // Once the music and then the manager are gone, nothing may keep the library loaded.
    EXPECT_FALSE(rig.Libraries().IsLoaded("fmod.dll"));
}
