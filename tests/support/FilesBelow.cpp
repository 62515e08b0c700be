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
        std::error_code kindError;
        if (!it->is_directory(kindError))
            names.push_back(fs::relative(it->path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace KolviTest
