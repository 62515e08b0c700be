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

// Lines joined with a line feed after each, for failure messages.
inline std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace KolviTest
