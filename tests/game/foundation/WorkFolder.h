#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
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

    TempDir mTemp;
    std::string mOldFolder;
};

} // namespace KolviTest
