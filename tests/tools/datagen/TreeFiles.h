#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace KolviTest {

// Every file below folder, relative to it with "/" separators, sorted.
inline std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files.push_back(std::filesystem::relative(item.path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace KolviTest
