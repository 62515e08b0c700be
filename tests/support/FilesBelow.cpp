/*
 * Walks a folder's tree into a sorted list of relative paths, which the search by ending then goes
 * through.
 */
#include "support/FilesBelow.h"

#include <algorithm>
#include <filesystem>

namespace KolviTest {

std::vector<std::string> FilesBelow(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Kept apart from error, so an entry whose kind cannot be read is still listed and does
        // not end the walk.
        std::error_code kindError;
        if (!it->is_directory(kindError))
            names.push_back(fs::relative(it->path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool HoldsFileEndingIn(const std::string& folder, const std::string& ending)
{
    for (const std::string& name : FilesBelow(folder)) {
        // The size test goes first, since the subtraction would wrap around for a shorter name.
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    }
    return false;
}

} // namespace KolviTest
