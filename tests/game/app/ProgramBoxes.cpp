/*
 * Gives a test its own copy of the program with a saved one-player profile, starts it on a chosen
 * display, and reads back the files the run leaves behind. Writing, starting and reading all build
 * their paths from the same temporary folder, so one BoxProgram has to serve for the whole run.
 * The free functions pick the server's fonts and tell which kind of box came up.
 */
#include "ProgramBoxes.h"

#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "game/foundation/Profiles.h"
#include "support/ProcessList.h"
#include "support/XvfbRun.h"
#include "support/game/GameAppTestSupport.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <utility>
#include <vector>

namespace KolviTest {

namespace {

const char kPlayerName[] = "Ann";

// The player's profile, in the data folder the program is given.
std::string ProfilePath(const BoxProgram& program)
{
    return GameDataFolder(program.mDir.Path()) + "/profile.dat";
}

} // namespace

BoxProgram::BoxProgram(bool acceleration)
{
    CopyProgramFolder(KOLVI_GAME_DATA_DIR, mFolder);
    Kolvi::PlayerProfile profile = MakeProfile(kPlayerName, 1);
    profile.mFullscreen = 0;
    profile.mAcceleration = acceleration ? 1 : 0;
    // The stream makes no folders, so the data folder must exist first. The unnamed stream closes
    // at the end of its statement, which has the profile written out before Start can run.
    std::filesystem::create_directories(GameDataFolder(mDir.Path()));
    std::ofstream(ProfilePath(*this), std::ios::binary) << ProfileFileBytes({ profile }, kPlayerName);
}

std::unique_ptr<ProgramRun> BoxProgram::Start(const std::string& display, const std::string& stderrName) const
{
    const std::vector<std::string> environment = DisplayEnvironment(display, mDir.Path());
    return std::make_unique<ProgramRun>((mFolder / "vorns").string(), std::vector<std::string> {}, environment,
        mDir.File(stderrName), mDir.Path());
}

bool BoxProgram::HasCrashReport() const
{
    return std::filesystem::exists(GameDataFolder(mDir.Path()) + "/crash.txt");
}

int BoxProgram::ProfileAcceleration() const
{
    const std::string bytes = ReadFileBytes(ProfilePath(*this));
    // The length is checked before decoding because both decoders get a bare pointer and cannot
    // tell where the bytes end.
    if (bytes.size() != Kolvi::kProfileFileHeaderSize + Kolvi::kPlayerProfileSize)
        return -1;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const Kolvi::ProfileFileHeader header = Kolvi::DecodeProfileFileHeader(data);
    const Kolvi::PlayerProfile player = Kolvi::DecodePlayerProfile(data + Kolvi::kProfileFileHeaderSize);
    if (header.mCount != 1 || std::strcmp(player.mName, kPlayerName) != 0)
        return -1;
    return player.mAcceleration;
}

std::string BoxProgram::Settings() const
{
    return ReadFileBytes(GameConfigFolder(mDir.Path()) + "/settings.ini");
}

std::unique_ptr<XvfbServer> BoxServer(bool forked, const TempDir& fonts)
{
    return std::make_unique<XvfbServer>(
        "1024x768x24", forked ? BoxFontArguments(fonts.Path()) : BuiltInFontArguments());
}

bool IsBoxForked(ProgramRun& run)
{
    // Told by looking for a forked process, so ask while the box is still up.
    const bool forked = !ForkedCopiesOf(run.Pid()).empty();
    std::cout << "[          ] the box is " << (forked ? "SDL's, in a process it forked" : "the program's own window")
              << "\n";
    return forked;
}

} // namespace KolviTest
