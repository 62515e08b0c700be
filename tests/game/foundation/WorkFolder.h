#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace KolviTest {

// A test whose working folder is a fresh temporary folder, as the program
// works in its own folder with short relative paths.
class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char old[4096];
        ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
        mOldFolder = old;
        ASSERT_EQ(chdir(mTemp.Path().c_str()), 0);
    }
    void TearDown() override
    {
        if (!mOldFolder.empty()) {
            EXPECT_EQ(chdir(mOldFolder.c_str()), 0);
        }
    }

    // Writes a file relative to the working folder; returns its relative path.
    std::string Put(const std::string& name, const std::string& bytes)
    {
        mTemp.Write(name, bytes);
        return name;
    }
    std::string Read(const std::string& name) const { return ReadFileBytes(mTemp.File(name)); }
    bool Exists(const std::string& name) const { return access(mTemp.File(name).c_str(), F_OK) == 0; }
    // Writes a file and makes it size bytes long, the rest a hole that takes
    // no room on the disk.
    std::string PutSparse(const std::string& name, const std::string& bytes, int64_t size)
    {
        Put(name, bytes);
        EXPECT_EQ(truncate(mTemp.File(name).c_str(), static_cast<off_t>(size)), 0);
        return name;
    }
    // The file's identity (its inode), or 0 when it is missing.
    ino_t InodeOf(const std::string& name) const
    {
        struct stat info { };
        return stat(mTemp.File(name).c_str(), &info) == 0 ? info.st_ino : 0;
    }

    TempDir mTemp;
    std::string mOldFolder;
};

// The bytes this process has read from files so far ("rchar" of
// /proc/self/io), or -1 where the system does not count them.
inline int64_t BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return -1;
}

} // namespace KolviTest
