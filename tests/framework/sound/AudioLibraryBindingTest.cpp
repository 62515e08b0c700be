/*
 * Checks how the BASS and FMOD libraries are bound at run time: which exports must be there, what
 * the user is told when one is missing, and how long a library stays loaded. The tests give a
 * MusicRig a library definition, acquire the shared record, then look at its pointers, its
 * reference count or the message box. Failures arrive as a LibraryExit thrown through
 * ThrowingExit, so the test process survives them; the last test runs the real exit in a child
 * process instead. Record and count are globals, so a successful acquire needs its release before
 * another definition is tried.
 */
#include "MusicTestSupport.h"

#include "platform/Win32Codes.h"
#include "platform/audio/AudioLibraries.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// The text of the box a failed acquire shows, with the exit code it asked
// for; "" when it succeeded (and the record is released again).
template <class Acquire, class Release>
std::string FailureOf(MusicRig& rig, Acquire acquire, Release release)
{
    // Boxes left by an earlier failure go first, so that the count of one below belongs to this
    // acquire.
    rig.Boxes().clear();
    try {
        acquire(ThrowingExit());
    } catch (const LibraryExit& exit) {
        EXPECT_EQ(exit.mCode, 1) << "a missing library is a failure";
        EXPECT_EQ(rig.Boxes().size(), 1u);
        EXPECT_EQ(rig.Boxes().back().mCaption, "Error");
        EXPECT_EQ(rig.Boxes().back().mFlags, MB_OK | MB_ICONERROR);
        return rig.Boxes().back().mText;
    }
    // Reached only when the acquire returned. Without the release the record would stay shared,
    // and the next acquire would hand it out again instead of binding the new definition.
    release();
    return "";
}

std::string BassFailure(MusicRig& rig)
{
    return FailureOf(rig, [](const SoundExitFunction& exit) { AcquireBassInstance(exit); }, &ReleaseBassInstance);
}

std::string FModFailure(MusicRig& rig)
{
    return FailureOf(rig, [](const SoundExitFunction& exit) { AcquireFModInstance(exit); }, &ReleaseFModInstance);
}

// Starts from the complete fake and takes the given exports away, so a failure can be traced to
// those names.
LibraryDefinition BassWithout(const std::vector<std::string>& names, bool newer = true)
{
    LibraryDefinition library = MusicFakes::BassLibrary(newer);
    for (const std::string& name : names)
        library.mExports.erase(name);
    return library;
}

} // namespace

TEST(AudioLibraryBinding, MissingBassExportsNameThemselves)
{
    MusicRig rig;
    rig.Libraries().Define("bass.dll", BassWithout({ "BASS_SetGlobalVolumes", "BASS_SetVolume" }));
    rig.Libraries().ClearLookups();
    EXPECT_EQ(BassFailure(rig), "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");
    // Nothing after the two was looked up.
    EXPECT_EQ(rig.Libraries().GetLookups(),
        (std::vector<std::string> { "BASS_Init", "BASS_Free", "BASS_Stop", "BASS_Start", "BASS_SetGlobalVolumes",
            "BASS_SetVolume" }));
    // A failed bind leaves nothing half done: no record, a count of 0 and the library unloaded, so
    // the next acquire binds from the start.
    EXPECT_EQ(gBassInstance, nullptr);
    EXPECT_EQ(gBassInstanceRefs, 0);
    EXPECT_FALSE(rig.Libraries().IsLoaded("bass.dll"));

    rig.Libraries().Define("bass.dll", BassWithout({ "BASS_SetGlobalVolumes" }));
    EXPECT_EQ(BassFailure(rig), "") << "BASS_SetVolume alone serves";
    rig.Libraries().Define("bass.dll", BassWithout({ "BASS_ChannelStop" }));
    EXPECT_EQ(BassFailure(rig), "BASS_ChannelStop function not found in bass.dll");
    rig.Libraries().Define("bass.dll", BassWithout({ "BASS_Init" }));
    EXPECT_EQ(BassFailure(rig), "BASS_Init function not found in bass.dll");
    rig.Libraries().Remove("bass.dll");
    EXPECT_EQ(BassFailure(rig), "Can't find bass.dll.");
    rig.Libraries().Remove("fmod.dll");
    EXPECT_EQ(FModFailure(rig), "Can't find fmod.dll.");
}

TEST(AudioLibraryBinding, FModExportsAreLookedUpUnderTheirDecoratedNames)
{
    MusicRig rig;
    // The first name is replaced by the second in the fake's exports. "@8" for "@4" changes just
    // the argument byte count of the stdcall decoration, yet the export counts as missing.
    rig.Libraries().Define("fmod.dll", MusicFakes::FModLibrary("_FSOUND_SetBufferSize@4", "_FSOUND_SetBufferSize@8"));
    EXPECT_EQ(FModFailure(rig), "\"_FSOUND_SetBufferSize@4\" function not found in fmod.dll");
    // The plain name is no substitute for the decorated one either.
    rig.Libraries().Define("fmod.dll", MusicFakes::FModLibrary("_FMUSIC_IsPlaying@4", "FMUSIC_IsPlaying"));
    EXPECT_EQ(FModFailure(rig), "\"_FMUSIC_IsPlaying@4\" function not found in fmod.dll");
    rig.Libraries().Define("fmod.dll", MusicFakes::FModLibrary());
    EXPECT_EQ(FModFailure(rig), "");
}

TEST(AudioLibraryBinding, TheGenerationFollowsBassSetConfig)
{
    MusicRig rig;
    for (const bool newer : { true, false }) {
        // The two generations fill different members of the record: with BASS_SetConfig exported
        // the "2" pointers are set and the old ones stay null, without it the reverse.
        rig.UseFakeBass(newer);
        BASS_INSTANCE* bass = AcquireBassInstance(ThrowingExit());
        EXPECT_EQ(bass->mIsVersion2, newer);
        EXPECT_EQ(bass->BASS_Init2 != nullptr, newer);
        EXPECT_EQ(bass->BASS_MusicLoad2 != nullptr, newer);
        EXPECT_EQ(bass->BASS_Init != nullptr, !newer);
        EXPECT_EQ(bass->BASS_MusicLoad != nullptr, !newer);
        EXPECT_EQ(bass->BASS_SetConfig != nullptr, newer);
        ReleaseBassInstance();
    }
    // The program's own library is of the newer generation.
    rig.Libraries().Define("bass.dll", MakeBassLibrary());
    BASS_INSTANCE* own = AcquireBassInstance(ThrowingExit());
    EXPECT_TRUE(own->mIsVersion2);
    ReleaseBassInstance();
}

TEST(AudioLibraryBinding, TheRecordIsSharedAndCounted)
{
    MusicRig rig;
    rig.UseFakeFMod();
    FMOD_INSTANCE* first = AcquireFModInstance(ThrowingExit());
    EXPECT_EQ(AcquireFModInstance(ThrowingExit()), first);
    EXPECT_EQ(gFModInstanceRefs, 2);
    // The first release only lowers the count from 2 to 1; the second brings it to 0 and unloads
    // the library.
    ReleaseFModInstance();
    EXPECT_EQ(gFModInstance, first);
    EXPECT_TRUE(rig.Libraries().IsLoaded("fmod.dll"));
    ReleaseFModInstance();
    EXPECT_EQ(gFModInstance, nullptr);
    EXPECT_FALSE(rig.Libraries().IsLoaded("fmod.dll"));
    ReleaseFModInstance(); // none: nothing happens
    EXPECT_EQ(gFModInstanceRefs, 0);
}

TEST(AudioLibraryBinding, TheSoundManagerAndTheFModMusicBothHoldTheLibrary)
{
    MusicRig rig;
    rig.UseFakeFMod();
    auto window = rig.MakeWindow();
    // The manager takes the first reference to FMOD and the music interface below the second,
    // which gives the count of 2.
    auto manager = std::make_unique<DSoundManager>(window.get(), true, ThrowingExit());
    EXPECT_EQ(MusicFakes::Calls("FSOUND_"),
        (std::vector<std::string> { "FSOUND_SetHWND(window)", "FSOUND_SetBufferSize(200)", "FSOUND_Init(44100,64,2)" }));
    auto music = std::make_unique<FModMusicInterface>(nullptr, ThrowingExit());
    EXPECT_EQ(gFModInstanceRefs, 2);
    music.reset();
    EXPECT_TRUE(rig.Libraries().IsLoaded("fmod.dll"));
    manager.reset();
    EXPECT_FALSE(rig.Libraries().IsLoaded("fmod.dll"));
    // One close in the whole log: destroying the music interface did not shut FMOD down under the
    // manager.
    EXPECT_EQ(MusicFakes::Calls("FSOUND_Close"), (std::vector<std::string> { "FSOUND_Close()" }));
    // Without the flag the manager never touches FMOD.
    MusicFakes::Reset();
    manager = std::make_unique<DSoundManager>(window.get(), false, ThrowingExit());
    manager.reset();
    EXPECT_TRUE(MusicFakes::Log().empty());
}

TEST(AudioLibraryBinding, AMissingLibraryEndsTheProcessWithOne)
{
    // A child process, so that the real exit runs.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Built after the fork, so the parent's state is not touched by the removed library.
        MusicRig rig;
        rig.Libraries().Remove("bass.dll");
        AcquireBassInstance();
        // 99 differs from the expected 1, so an acquire that came back would be noticed.
        _exit(99); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to compare, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
