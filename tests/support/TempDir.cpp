/*
 * Makes a uniquely named folder for a test, writes files into it and removes it again. RemoveTree
 * first tries a plain delete, and only when that fails does OpenFolders restore the owner's rights
 * for a second try. The destructor drops the failure message, having no way to return it.
 */
#include "support/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace KolviTest {

TempDir::TempDir()
{
    // mkdtemp replaces the X's in place, so the buffer must be writable and holds the real path
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kolvi-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

TempDir::~TempDir()
{
    std::string problem;
    RemoveTree(mPath, problem);
}

namespace {

// Gives the owner's rights back to every folder at and below path (links
// are not followed).
void OpenFolders(const std::filesystem::path& path)
{
    struct stat info { };
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    // Comes before the listing, which needs these rights: 0055 becomes 0755.
    if ((info.st_mode & S_IRWXU) != S_IRWXU)
        chmod(path.c_str(), (info.st_mode & 07777) | S_IRWXU);
    std::error_code error;
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        OpenFolders(it->path());
}

} // namespace

bool RemoveTree(const std::string& path, std::string& problem)
{
    std::error_code error;
    // A missing path removes 0 entries without an error and so counts as success.
    if (std::filesystem::remove_all(path, error) != static_cast<std::uintmax_t>(-1) && !error)
        return true;
    OpenFolders(path);
    error.clear();
    std::filesystem::remove_all(path, error);
    if (!error)
        return true;
    problem = error.message();
    return false;
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const
{
    // The name may contain subfolders, which are made here, but must be relative: joining an
    // absolute one would drop mPath.
    std::filesystem::path p = std::filesystem::path(mPath) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace KolviTest
