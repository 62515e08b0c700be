#pragma once

#include <filesystem>
#include <string>

namespace KolviTest {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes out of scope (RemoveTree).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    // Path of a file inside the folder.
    std::string File(const std::string& name) const { return mPath + "/" + name; }
    // Writes bytes to a file inside the folder; returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string mPath;
};

// The working folder moved to a folder for the object's lifetime.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::string& folder)
        : mOld(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(mOld); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path mOld;
};

// Removes a folder with everything below it, also below folders a test
// took the owner's rights from (which only root could remove as they are).
// False when some of it stays; problem then says what and why.
bool RemoveTree(const std::string& path, std::string& problem);

// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

} // namespace KolviTest
