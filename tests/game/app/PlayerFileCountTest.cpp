#include "support/game/GameAppTestSupport.h"

#include "game/foundation/Profiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A start of the game with a "profile.dat" whose count names fewer players
// than it holds (a count that lost a bit): the players it names are played
// with, and the file as it was is kept beside the one the exit writes.

namespace {

using namespace Kolvi;
using namespace KolviTest;

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const PlayerProfile& profile : gProfiles)
        names.push_back(profile.mName);
    return names;
}

} // namespace

TEST(GameAppPlayerFiles, AProfileFileHoldingMoreThanItsCountIsKeptAtExit)
{
    struct Case {
        const char* mName;
        int32_t mCount; // what the file's count says
        std::vector<std::string> mNames; // the players the count names
    };
    const Case cases[] = {
        { "count 1 read as 0", 0, {} },
        { "count 3 read as 2", 2, { "Ann", "Bob" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        GameAppFixture f;
        std::string original
            = ProfileFileBytes({ MakeProfile("Ann", 1), MakeProfile("Bob", 2), MakeProfile("Cy", 3) }, "Ann");
        if (c.mCount == 0)
            original.resize(kProfileFileHeaderSize + kPlayerProfileSize); // Ann's record only
        original[0] = static_cast<char>(c.mCount);
        f.mTree.Write("profile.dat", original);

        f.Start();
        f.Load();
        EXPECT_EQ(Names(), c.mNames);
        EXPECT_EQ(HasCurrentProfile(), !c.mNames.empty());
        f.Finish();

        EXPECT_EQ(ReadFileBytes(f.mTree.File("profile.dat.bak")), original);
        const std::string saved = ReadFileBytes(f.mTree.File("profile.dat"));
        ASSERT_EQ(saved.size(), kProfileFileHeaderSize + kPlayerProfileSize * c.mNames.size());
        // The working folder is the data tree.
        ASSERT_EQ(LoadProfiles(), !c.mNames.empty());
        EXPECT_EQ(Names(), c.mNames);
    }
}
