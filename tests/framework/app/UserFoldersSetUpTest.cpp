#include "AppTestSupport.h"

#include "framework/app/UserFiles.h"
#include "platform/UserFilePaths.h"
#include "platform/fake/FakePlatform.h"
#include "support/PathOfLength.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

// What the application does with user folders that cannot serve it: the
// data folder is said in one line and gets no crash report, one too long
// for its files' paths is not made at all, and the libraries below the
// program keep their caches in the cache folder only when it is the user's
// own.

using namespace Kolvi;
using namespace KolviTest;

namespace {

namespace fs = std::filesystem;

class UserFoldersSetUp : public ::testing::Test {
protected:
    void TearDown() override { SetUpUserFiles(""); }

    // What setting the folders up said on stderr.
    std::string SetFolders(const std::string& data, const std::string& cache)
    {
        mPlatform->GetFakeUserFolders().SetFolder(USER_FOLDER_DATA, data);
        mPlatform->GetFakeUserFolders().SetFolder(USER_FOLDER_CACHE, cache);
        testing::internal::CaptureStderr();
        SetUpUserFiles("Test\\App");
        return testing::internal::GetCapturedStderr();
    }

    ScopedFakePlatform mPlatform;
    TempDir mTemp;
};

} // namespace

TEST_F(UserFoldersSetUp, TheCacheFolderIsTheLibrariesOnlyWhereItIsTheUsersOwn)
{
    const std::string cache = mTemp.File("cache/Test-App");
    EXPECT_EQ(SetFolders(mTemp.File("data/Test-App"), cache), "");
    EXPECT_EQ(WritableUserFileFolder(USER_FOLDER_CACHE), cache);

    SetUpUserFiles("");
    EXPECT_EQ(WritableUserFileFolder(USER_FOLDER_CACHE), "");

    // A file where the cache folder should be: nothing to keep a cache in.
    mTemp.Write("in-the-way", "a file");
    EXPECT_EQ(SetFolders(mTemp.File("data/Test-App"), mTemp.File("in-the-way/Test-App")), "");
    EXPECT_EQ(WritableUserFileFolder(USER_FOLDER_CACHE), "");
}

// A folder that cannot be written holds no report either: the player's
// files there stay as they were.
TEST_F(UserFoldersSetUp, ADataFolderThatCannotServeGetsNoCrashReport)
{
    mPlatform->GetFakeUserFolders().FailMaking("cannot be written (Permission denied)");
    const std::string data = mTemp.File("data/Test-App");
    EXPECT_EQ(SetFolders(data, mTemp.File("cache/Test-App")),
        "The folder for the player's files cannot be written (Permission denied): " + data + "\n");
    EXPECT_STREQ(CrashFilePath(), "");
    EXPECT_EQ(UserFilePath(USER_FOLDER_DATA, "profile.dat"), data + "/profile.dat");
}

// The data folder's room is the longest name the program writes there;
// with less, none of its folders is made.
TEST_F(UserFoldersSetUp, ADataFolderTooLongForItsFilesPathsIsSaidAndNotMade)
{
    const size_t roomy = PATH_MAX - 1 - 1 - kLongestUserDataName;
    const std::string fits = PathOfLength(mTemp.File("fits"), roomy);
    EXPECT_EQ(SetFolders(fits, ""), "");
    EXPECT_TRUE(fs::is_directory(fits));
    EXPECT_STREQ(CrashFilePath(), (fits + "/crash.txt").c_str());

    for (const size_t length : { roomy + 1, size_t(4080) }) {
        const std::string base = mTemp.File("long" + std::to_string(length));
        const std::string tooLong = PathOfLength(base, length);
        EXPECT_EQ(SetFolders(tooLong, ""),
            "The folder for the player's files cannot be written (File name too long): " + tooLong + "\n");
        EXPECT_FALSE(fs::exists(base)) << length;
        EXPECT_STREQ(CrashFilePath(), "");
    }
}
