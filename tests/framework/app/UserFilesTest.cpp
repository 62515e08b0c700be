#include "AppTestSupport.h"

#include "framework/app/UserFiles.h"
#include "framework/sound/SoundFiles.h"
#include "platform/UserFilePaths.h"
#include "platform/fake/FakePlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sys/stat.h>

// Where the application writes the user's files: its data folder (demos,
// reports) and its cache folder, both from the platform's user folders.

using namespace Kolvi;
using namespace KolviTest;

namespace {

class UserFiles : public ::testing::Test {
protected:
    void TearDown() override { SetUpUserFiles(""); }

    ScopedFakePlatform mPlatform;
    TempDir mTemp;
    std::string mData = mTemp.File("home/data/Test-App");
    std::string mCache = mTemp.File("home/cache/Test-App");

    void SetFolders()
    {
        mPlatform->GetFakeUserFolders().SetFolder(USER_FOLDER_DATA, mData);
        mPlatform->GetFakeUserFolders().SetFolder(USER_FOLDER_CACHE, mCache);
    }
};

mode_t ModeOf(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

TEST_F(UserFiles, TheFoldersAreMadeAndNameTheReportsTheCacheAndTheDataFilesInThem)
{
    SetFolders();
    testing::internal::CaptureStderr();
    SetUpUserFiles("Test\\App");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ModeOf(mData), 0700u);
    EXPECT_EQ(ModeOf(mCache), 0700u);
    EXPECT_EQ(WritableUserFileFolder(USER_FOLDER_DATA), mData);
    EXPECT_EQ(UserFilePath(USER_FOLDER_DATA, "profile.dat"), mData + "/profile.dat");
    EXPECT_EQ(UserFilePath(USER_FOLDER_DATA, "/elsewhere/a.dmo"), "/elsewhere/a.dmo");
    EXPECT_STREQ(CrashFilePath(), (mData + "/crash.txt").c_str());
    EXPECT_EQ(SoundCacheFileName("data/sound/x"), mCache + "/data/sound/x.wav");
    // The folders between the kind's folder and a file to be written are
    // made as the folder itself was.
    EXPECT_EQ(SoundCacheFileToWrite("data/sound/x"), mCache + "/data/sound/x.wav");
    EXPECT_EQ(ModeOf(mCache + "/data"), 0700u);
    EXPECT_EQ(ModeOf(mCache + "/data/sound"), 0700u);

    // Without folders (an empty key, or none known): the working folder.
    SetUpUserFiles("");
    EXPECT_FALSE(HasUserFileFolder(USER_FOLDER_DATA));
    EXPECT_EQ(UserFilePath(USER_FOLDER_DATA, "profile.dat"), "profile.dat");
    EXPECT_EQ(UserFileToWrite(USER_FOLDER_DATA, "profile.dat"), "profile.dat");
    EXPECT_STREQ(CrashFilePath(), "crash.txt");
    EXPECT_EQ(SoundCacheFileName("data/sound/x"), "cached/data/sound/x.wav");
}

// The XDG base folder rule: a folder that is there keeps its mode, whatever
// it is; one that can be written is written.
TEST_F(UserFiles, FoldersThatAreThereKeepTheirModes)
{
    SetFolders();
    std::filesystem::create_directories(mData);
    std::filesystem::create_directories(mCache);
    ASSERT_EQ(chmod(mData.c_str(), 0755), 0);
    ASSERT_EQ(chmod(mCache.c_str(), 0777), 0);
    testing::internal::CaptureStderr();
    SetUpUserFiles("Test\\App");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ModeOf(mData), 0755u);
    EXPECT_EQ(ModeOf(mCache), 0777u);
    EXPECT_EQ(UserFileToWrite(USER_FOLDER_DATA, "save/a.sav"), mData + "/save/a.sav");
    EXPECT_EQ(ModeOf(mData + "/save"), 0700u);
    EXPECT_EQ(WritableUserFileFolder(USER_FOLDER_CACHE), mCache);
}

// A data folder that may not be written: its files are read where they are,
// and nothing is to be written anywhere below it, not even by an absolute
// name that leads there; a crash report neither. Names elsewhere stand.
TEST_F(UserFiles, NothingIsWrittenBelowADataFolderThatMayNotBeWritten)
{
    mPlatform->GetFakeUserFolders().FailMaking("cannot be written (Permission denied)");
    SetFolders();
    testing::internal::CaptureStderr();
    SetUpUserFiles("Test\\App");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "The folder for the player's files cannot be written (Permission denied): " + mData + "\n");
    EXPECT_TRUE(HasUserFileFolder(USER_FOLDER_DATA));
    EXPECT_EQ(WritableUserFileFolder(USER_FOLDER_DATA), "");
    EXPECT_EQ(UserFilePath(USER_FOLDER_DATA, "save/a.sav"), mData + "/save/a.sav");
    for (const std::string& name :
        { std::string("profile.dat"), std::string("save/a.sav"), mData + "/runs/a.dmo", mData, mData + "/" })
        EXPECT_EQ(UserFileToWrite(USER_FOLDER_DATA, name), "") << name;
    EXPECT_EQ(UserFileToWrite(USER_FOLDER_DATA, mData + "-next/a.dmo"), mData + "-next/a.dmo");
    EXPECT_EQ(UserFileToWrite(USER_FOLDER_DATA, "/elsewhere/a.dmo"), "/elsewhere/a.dmo");
    EXPECT_STREQ(CrashFilePath(), "");
    EXPECT_FALSE(std::filesystem::exists(mTemp.File("home/data")));
    char path[16];
    EXPECT_FALSE(UserFileToWriteInto(USER_FOLDER_DATA, "crash.txt", path, sizeof(path)));
    // The cache folder failed the same way: its caches are read, none
    // written.
    EXPECT_EQ(WritableUserFileFolder(USER_FOLDER_CACHE), "");
    EXPECT_EQ(SoundCacheFileToWrite("data/sound/x"), "");
    EXPECT_EQ(SoundCacheFileName("data/sound/x"), mCache + "/data/sound/x.wav");
}

TEST_F(UserFiles, ADataFolderThatCannotBeMadeIsSaidInOneLineAndStillNamesTheFiles)
{
    mTemp.Write("home", "a file in the way");
    SetFolders();
    testing::internal::CaptureStderr();
    SetUpUserFiles("Test\\App");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "The folder for the player's files cannot be made (Not a directory): " + mData + "\n");
    EXPECT_EQ(UserFilePath(USER_FOLDER_DATA, "profile.dat"), mData + "/profile.dat");

    mPlatform->GetFakeUserFolders().FailMaking("cannot be written (Read-only file system)");
    testing::internal::CaptureStderr();
    SetUpUserFiles("Test\\App");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "The folder for the player's files cannot be written (Read-only file system): " + mData + "\n");
}

TEST_F(UserFiles, AFolderTooLongForAPathGetsNoCrashReport)
{
    mPlatform->GetFakeUserFolders().SetFolder(USER_FOLDER_DATA, "/" + std::string(PATH_MAX, 'd'));
    mPlatform->GetFakeUserFolders().FailMaking("cannot be made (File name too long)");
    testing::internal::CaptureStderr();
    SetUpUserFiles("Test\\App");
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(CrashFilePath(), "");
}

// The application names its demos in the data folder: the command line's
// relative names, the numbered ones (found there) and the default.
TEST_F(UserFiles, TheApplicationsDemosAreTheDataFolders)
{
    SetFolders();
    std::filesystem::create_directories(mData);
    for (int n : { 1, 2 })
        mTemp.Write("home/data/Test-App/kolviapp" + std::to_string(n) + ".dmo", "demo");
    struct Case {
        const char* mArguments;
        std::string mDemo;
    };
    const Case cases[] = {
        { "-record", mData + "/kolviapp.dmo" },
        { "-recnum=5", mData + "/kolviapp3.dmo" },
        { "-playnum=2", mData + "/kolviapp1.dmo" },
        { "-record -demofile=runs/a.dmo", mData + "/runs/a.dmo" },
        { "-record -demofile=/tmp/a.dmo", "/tmp/a.dmo" },
    };
    ScopedWorkingFolder elsewhere(mTemp.Path());
    SetUpUserFiles("Test\\App");
    for (const Case& c : cases) {
        mPlatform->GetFakeProcess().mCommandLine = std::string("/opt/app/app ") + c.mArguments;
        TestApp app;
        app.ReadCommandLine();
        EXPECT_EQ(app.mDemoFileName, c.mDemo) << c.mArguments;
    }
    // The start sets the folders up before it reads the command line.
    SetUpUserFiles("");
    mPlatform->GetFakeProcess().mCommandLine = "/opt/app/app -record";
    TestApp app;
    app.mRegistryKey = "Test\\App";
    app.Init();
    EXPECT_EQ(app.mDemoFileName, mData + "/kolviapp.dmo");
    EXPECT_STREQ(CrashFilePath(), (mData + "/crash.txt").c_str());
}
