/*
 * Exercises the file functions the game is built on: opening by mode, loading into and saving from
 * a FileBuffer, the four-byte magic check and the error code in gFileError. The fixture gives each
 * test a working folder, where Put and Read reach the same relative names as the functions under
 * test. Load runs the usual sequence of naming a buffer, loading and freeing, while BufferOf
 * builds a filled buffer for saving. gFileError is global and keeps the last failure, so a test
 * sets it to 0 before the call it wants to judge.
 */
#include "WorkFolder.h"

#include "game/foundation/FileLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Kolvi;

namespace {

class FileLayer : public KolviTest::WorkFolderTest {
protected:
    // Loads name into a fresh buffer; the buffer's bytes, or "<failed>".
    std::string Load(const std::string& name, bool checkMagic)
    {
        FileBuffer buffer;
        // The result is not looked at: a name that is too long leaves mName empty, and LoadFile
        // then fails to open it.
        SetFileName(buffer, name.c_str());
        if (!LoadFile(buffer, checkMagic))
            return "<failed>";
        // The size is passed so that zero bytes survive, as in 45.bin, which starts with one. The
        // copy must come before FreeFile, which sets mData to null.
        std::string bytes(reinterpret_cast<char*>(buffer.mData), static_cast<size_t>(buffer.mSize));
        FreeFile(buffer);
        return bytes;
    }
};

// The data comes from MemAlloc so that FreeFile can release it; the caller has to do that once the
// buffer is done with.
FileBuffer BufferOf(const std::string& name, const std::string& bytes)
{
    FileBuffer buffer;
    SetFileName(buffer, name.c_str());
    buffer.mSize = static_cast<int32_t>(bytes.size());
    buffer.mData = static_cast<uint8_t*>(MemAlloc(buffer.mSize));
    std::memcpy(buffer.mData, bytes.data(), bytes.size());
    return buffer;
}

} // namespace

TEST_F(FileLayer, OpenModesAndTheirFailures)
{
    Put("a.bin", "abc");
    FILE* file = OpenFile("a.bin", FILE_MODE_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileSize(file), 3);
    CloseFile(file);

    gFileError = 0;
    EXPECT_EQ(OpenFile("a.bin", 0), nullptr);
    EXPECT_EQ(OpenFile("a.bin", 4), nullptr);
    EXPECT_EQ(gFileError.load(), 0) << "an unknown mode leaves the error alone";

    EXPECT_EQ(OpenFile("missing.bin", FILE_MODE_READ), nullptr);
    EXPECT_EQ(gFileError.load(), FILE_ERROR_OPEN);
    // Cleared again, so that the next check sees the error of the update mode and not the one left
    // by the read.
    gFileError = 0;
    EXPECT_EQ(OpenFile("missing.bin", FILE_MODE_UPDATE), nullptr) << "update needs an existing file";
    EXPECT_EQ(gFileError.load(), FILE_ERROR_OPEN);
}

// The player's files have full paths (in the user's data folder, below a
// home folder of any length): a path opens up to the system's longest.
TEST_F(FileLayer, APathLongerThanTheSystemsLongestFailsToOpen)
{
    // PATH_MAX counts the closing zero, so the longest path has one character less.
    ASSERT_EQ(kMaxFilePath, PATH_MAX - 1);
    // Folders of 200 characters, then a file name that makes the path the
    // longest one.
    std::string folders;
    // Each round adds 201 characters and the loop ends with 55 to 255 left. The file name is then
    // never empty and stays within the usual 255 characters for a single name.
    while (kMaxFilePath - folders.size() > 255)
        folders += std::string(200, 'd') + "/";
    const std::string longest = folders + std::string(kMaxFilePath - folders.size(), 'f');
    const std::string tooLong = longest + "f";
    ASSERT_EQ(longest.size(), static_cast<size_t>(kMaxFilePath));
    std::filesystem::create_directories(folders);
    std::ofstream(longest, std::ios::binary) << "ok";
    EXPECT_EQ(Load(longest, false), "ok");

    gFileError = 0;
    EXPECT_EQ(Load(tooLong, false), "<failed>");
    EXPECT_EQ(gFileError.load(), FILE_ERROR_OPEN);
    FileBuffer buffer;
    // A refused name ends up empty and not cut short, since a shortened path could name some other
    // file.
    EXPECT_FALSE(SetFileName(buffer, tooLong.c_str()));
    EXPECT_STREQ(buffer.mName, "");
}

TEST_F(FileLayer, AFolderIsNoFile)
{
    Put("folder/inside.bin", "x");
    gFileError = 0;
    // glibc's fopen opens a folder for reading and only the first read fails, so OpenFile has to
    // refuse it by itself.
    EXPECT_EQ(OpenFile("folder", FILE_MODE_READ), nullptr);
    EXPECT_EQ(gFileError.load(), FILE_ERROR_OPEN);
}

TEST_F(FileLayer, APipeInPlaceOfAFileFailsWithoutWaitingForAWriter)
{
    // A plain open of a pipe for reading blocks until somebody opens it for writing.
    ASSERT_EQ(mkfifo("pipe.bin", 0600), 0);
    std::promise<std::string> loaded;
    std::future<std::string> result = loaded.get_future();
    // The load runs on its own thread, so a blocked open shows up as a timeout here instead of
    // hanging the whole test run.
    std::thread loader([&] { loaded.set_value(Load("pipe.bin", false)); });
    const bool atOnce = result.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // A load stuck waiting for a writer is let go: a writer comes and goes.
    while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // With O_NONBLOCK this open fails at once while no reader has the pipe open, so the loop
        // can try again. Once it succeeds, the close gives the stuck reader an end of file.
        const int writer = open("pipe.bin", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            close(writer);
    }
    loader.join();
    EXPECT_TRUE(atOnce) << "the open waited for a writer";
    EXPECT_EQ(result.get(), "<failed>");
}

TEST_F(FileLayer, BackslashesSeparateFolders)
{
    Put("data/levels/one.lev", "level");
    // On POSIX systems a backslash is an ordinary character in a name, so the file is only found
    // if the name is converted first.
    EXPECT_EQ(Load("data\\levels\\one.lev", false), "level");
}

TEST_F(FileLayer, ReadAllReadsWholeFilesInSteps)
{
    std::string bytes;
    // Each byte holds its own offset, so a read from offset 40 must give 40 first, and 5 of the 45
    // bytes are left there.
    for (int i = 0; i < 45; ++i)
        bytes.push_back(static_cast<char>(i));
    Put("45.bin", bytes);
    FILE* file = OpenFile("45.bin", FILE_MODE_READ);
    ASSERT_NE(file, nullptr);
    uint8_t data[64] = {};
    EXPECT_EQ(ReadAll(file, data, 64), 45);
    FileSeek(file, 0);
    EXPECT_EQ(ReadAll(file, data, 30), 30) << "never more than the room given";
    FileSeek(file, 40);
    EXPECT_EQ(ReadAll(file, data, 64), 5);
    EXPECT_EQ(data[0], 40);
    CloseFile(file);
    EXPECT_EQ(Load("45.bin", false), bytes);
}

TEST_F(FileLayer, AnEmptyFileDoesNotLoad)
{
    Put("empty.bin", "");
    gFileError = 0;
    EXPECT_EQ(Load("empty.bin", false), "<failed>");
    // An empty file is refused without an error code, so a caller cannot rely on gFileError alone
    // to notice the failure.
    EXPECT_EQ(gFileError.load(), 0);
}

TEST_F(FileLayer, TheMagicIsCheckedOnlyWhenAsked)
{
    Put("vorm.bin", "VORMpayload");
    // VORN is the accepted magic and VORM differs in the fourth byte only, so a check of three
    // bytes would let it through. The magic stays part of the loaded bytes.
    Put("vorn.bin", "VORNpayload");
    Put("short.bin", "VOR");
    EXPECT_EQ(Load("vorm.bin", false), "VORMpayload");
    gFileError = 0;
    EXPECT_EQ(Load("vorm.bin", true), "<failed>");
    EXPECT_EQ(gFileError.load(), FILE_ERROR_MAGIC);
    EXPECT_EQ(Load("vorn.bin", true), "VORNpayload");
    gFileError = 0;
    EXPECT_EQ(Load("short.bin", true), "<failed>");
    EXPECT_EQ(gFileError.load(), FILE_ERROR_MAGIC);
}

TEST_F(FileLayer, CheckMagicOnFewerThanFourBytesFails)
{
    FileBuffer buffer = BufferOf("x", "VOR");
    gFileError = 0;
    EXPECT_FALSE(CheckMagic(buffer));
    EXPECT_EQ(gFileError.load(), FILE_ERROR_MAGIC);
    FreeFile(buffer);
    gFileError = 0;
    // After FreeFile the data is null and the size 0, so the size must be checked before any byte
    // is read.
    EXPECT_FALSE(CheckMagic(buffer));
    EXPECT_EQ(gFileError.load(), FILE_ERROR_MAGIC);
}

TEST_F(FileLayer, SaveWithoutTheMagicUpdatesAnExistingFileInPlace)
{
    FileBuffer buffer = BufferOf("missing.bin", "new");
    EXPECT_FALSE(SaveFile(buffer, false));
    EXPECT_FALSE(Exists("missing.bin"));
    FreeFile(buffer);

    Put("long.bin", "0123456789");
    buffer = BufferOf("long.bin", "abc");
    EXPECT_TRUE(SaveFile(buffer, false));
    // Only the first three bytes are written over. The file is not cut to the new size, so the
    // other seven stay.
    EXPECT_EQ(Read("long.bin"), "abc3456789");
    FreeFile(buffer);
}

TEST_F(FileLayer, SaveWithTheMagicReplacesTheFileWhole)
{
    Put("data.bin", "old content, longer than the new");
    FileBuffer buffer = BufferOf("data.bin", "xyz");
    EXPECT_TRUE(SaveFile(buffer, true));
    // SaveFile puts the magic in front by itself; the buffer holds only xyz. The file ends up with
    // 4 + 3 bytes and nothing of the longer old content.
    EXPECT_EQ(Read("data.bin"), "VORNxyz");
    FreeFile(buffer);
    EXPECT_EQ(Load("data.bin", true), "VORNxyz");
}

TEST_F(FileLayer, WriteBytesReportsTheRealResult)
{
    Put("a.bin", "abc");
    FILE* file = OpenFile("a.bin", FILE_MODE_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(WriteBytes(file, "xyz", 1, 3)) << "a file open for reading takes no bytes";
    CloseFile(file);
    file = OpenFile("a.bin", FILE_MODE_UPDATE);
    ASSERT_NE(file, nullptr);
    // Two items of two bytes make four, one more than the file had, so update mode can also
    // lengthen a file.
    EXPECT_TRUE(WriteBytes(file, "xyzw", 2, 2));
    // Closed before reading back, because stdio may still hold the written bytes in its own
    // buffer.
    CloseFile(file);
    EXPECT_EQ(Read("a.bin"), "xyzw");
}

TEST_F(FileLayer, LoadingIntoAFullBufferReplacesItsData)
{
    Put("one.bin", "first");
    Put("two.bin", "second");
    FileBuffer buffer;
    SetFileName(buffer, "one.bin");
    ASSERT_TRUE(LoadFile(buffer, false));
    SetFileName(buffer, "two.bin");
    // There is no FreeFile in between: LoadFile has to replace the old data itself, and the six
    // new bytes would not fit in the room for the first five.
    ASSERT_TRUE(LoadFile(buffer, false));
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(buffer.mData), static_cast<size_t>(buffer.mSize)), "second");
    FreeFile(buffer);
    EXPECT_EQ(buffer.mData, nullptr);
    EXPECT_EQ(buffer.mSize, 0);
}
