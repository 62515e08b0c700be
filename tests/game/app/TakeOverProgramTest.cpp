#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "game/foundation/Profiles.h"
#include "support/FilesBelow.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"
#include "support/game/GameAppTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The real program's take-over of the player's files an earlier version
// left beside it, where not everything there can be taken: a file that is
// not the folder's own, one that cannot be read, a disk without room for
// all of them. Each run is a start and an end of the program with the
// user's own folders; what the player did between two starts is still so
// after the second.

namespace {

namespace fs = std::filesystem;
using KolviTest::ProgramRun;

using KolviTest::kProgramRunSeconds;

// An earlier version's folder: the program beside its data, and the
// player's files it kept there ("Old" plays; no scores yet).
struct EarlierVersion {
    KolviTest::TempDir mDir;
    fs::path mFolder = mDir.File("vorns");
    std::string mUser = mDir.File("user");

    EarlierVersion()
    {
        KolviTest::CopyProgramFolder(KOLVI_GAME_DATA_DIR, mFolder);
        // Private, as a player's runtime folder is (it serves as one).
        fs::create_directories(mUser);
        fs::permissions(mUser, fs::perms::owner_all);
        Put("profile.dat", KolviTest::ProfileFileBytes({ KolviTest::MakeProfile("Old", 1) }, "Old"));
        Put("highscore.dat", std::string(12, '\0'));
    }

    void Put(const std::string& name, const std::string& bytes) const { mDir.Write("vorns/" + name, bytes); }
    std::string Program() const { return (mFolder / "vorns").string(); }
    fs::path Data() const { return KolviTest::GameDataFolder(mUser); }

    // A start by the argument vector (which names Program) that runs to its
    // main loop and is then asked to end: its exit status, or -1.
    int StartAndEnd(const std::vector<std::string>& command, const std::string& stderrName) const
    {
        const std::vector<std::string> arguments(command.begin() + 1, command.end());
        ProgramRun run(command.front(), arguments, KolviTest::HeadlessEnvironment(mUser),
            mDir.File(stderrName), mDir.Path());
        return KolviTest::EndAtMainLoop(
            run, KolviTest::GameConfigFolder(mUser) + "/settings.ini", kProgramRunSeconds);
    }
    std::string Said(const std::string& stderrName) const
    {
        return KolviTest::ReadFileBytes(mDir.File(stderrName));
    }

    std::string Current() const
    {
        const std::string bytes = KolviTest::ReadFileBytes((Data() / "profile.dat").string());
        if (bytes.size() < Kolvi::kProfileFileHeaderSize)
            return "(no player)";
        return Kolvi::DecodeProfileFileHeader(reinterpret_cast<const uint8_t*>(bytes.data())).mCurrentName;
    }
};

} // namespace

// A saved game only its owner may read (the program runs as another user
// where the test runs as root) and a link beside the program are not
// taken, and count as taken: the take-over ends at the first start, and the
// scores the player then removes stay removed at the next.
TEST(TakeOverProgram, FilesThatCannotBeTakenCountAsTakenAndScoresThePlayerRemovedStayRemoved)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
    EarlierVersion earlier;
    earlier.Put("save/Old0111.sav", "a game no one may read");
    earlier.Put("save/Old0121.sav", "Old's other game");
    earlier.mDir.Write("secret", "not the program folder's");
    fs::create_symlink(earlier.mDir.File("secret"), earlier.mFolder / "profile.dat.bak");
    ASSERT_TRUE(KolviTest::GiveToOtherUser(earlier.mDir.Path()));
    ASSERT_EQ(chmod((earlier.mFolder / "save/Old0111.sav").c_str(), 0), 0);

    EXPECT_EQ(earlier.StartAndEnd(KolviTest::AsOtherUser({ earlier.Program() }), "first.txt"), 0)
        << earlier.Said("first.txt");
    EXPECT_EQ(earlier.Said("first.txt"), "");
    struct stat data { };
    ASSERT_EQ(stat(earlier.Data().c_str(), &data), 0);
    EXPECT_EQ(data.st_uid, geteuid() == 0 ? KolviTest::kOtherUser : geteuid()) << "the player who ran it";
    EXPECT_EQ(KolviTest::FilesBelow(earlier.Data()),
        std::vector<std::string>({ "highscore.dat", "profile.dat", "save/Old0121.sav" }));
    EXPECT_EQ(earlier.Current(), "Old");

    fs::remove(earlier.Data() / "highscore.dat");
    EXPECT_EQ(earlier.StartAndEnd(KolviTest::AsOtherUser({ earlier.Program() }), "next.txt"), 0)
        << earlier.Said("next.txt");
    EXPECT_EQ(earlier.Said("next.txt"), "");
    EXPECT_EQ(KolviTest::FilesBelow(earlier.Data()),
        std::vector<std::string>({ "profile.dat", "save/Old0121.sav" }));
}

// A disk without room for the saved games (the program may write no file
// longer than 4 KiB): the player is greeted by name, one line on stderr
// says where the rest waits, and the next start with room takes the saved
// games, and only those.
TEST(TakeOverProgram, AFullDiskSaysWhereTheFilesWaitAndTheNextStartWithRoomFinishes)
{
    EarlierVersion earlier;
    const std::string game(6000, 'g');
    earlier.Put("save/Old0111.sav", game);
    earlier.Put("save/Old0121.sav", game);

    // Past the limit a write fails (EFBIG) instead of ending the program.
    EXPECT_EQ(
        earlier.StartAndEnd(
            { "/bin/sh", "-c", "trap '' XFSZ; ulimit -f 8 && exec \"$0\"", earlier.Program() }, "full.txt"),
        0)
        << earlier.Said("full.txt");
    EXPECT_EQ(earlier.Said("full.txt"),
        "The player's files an earlier version left in " + fs::canonical(earlier.mFolder).string()
            + " could not all be copied into " + earlier.Data().string()
            + " (2 of 4 wait there); the next start tries again\n");
    EXPECT_EQ(earlier.Current(), "Old");
    EXPECT_EQ(KolviTest::ReadFileBytes((earlier.Data() / ".takeover").string()),
        "save/Old0111.sav\nsave/Old0121.sav\n");

    fs::remove(earlier.Data() / "highscore.dat");
    EXPECT_EQ(earlier.StartAndEnd({ earlier.Program() }, "room.txt"), 0) << earlier.Said("room.txt");
    EXPECT_EQ(earlier.Said("room.txt"), "");
    EXPECT_EQ(KolviTest::FilesBelow(earlier.Data()),
        std::vector<std::string>({ "profile.dat", "save/Old0111.sav", "save/Old0121.sav" }));
    EXPECT_TRUE(KolviTest::ReadFileBytes((earlier.Data() / "save/Old0121.sav").string()) == game);
    EXPECT_EQ(earlier.Current(), "Old");
}
