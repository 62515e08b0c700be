/*
 * Takes a command line apart in two stages: one function cuts off the program name, the other
 * walks the remaining text character by character and calls back with each item.
 */
#include "framework/app/CommandLine.h"

namespace Kolvi {

bool CommandLineArguments(const std::string& line, std::string& arguments)
{
    size_t nameEnd = 0;
    if (!line.empty() && line[0] == '"')
        nameEnd = line.find('"', 1);
    // The name opened with a quote that is never closed.
    if (nameEnd == std::string::npos)
        return false;
    const size_t blank = line.find(' ', nameEnd);
    if (blank == std::string::npos)
        return false;
    // Empty, yet still a success, when the blank is the last character.
    arguments = line.substr(blank + 1);
    return true;
}

void ForEachCommandLineItem(
    const std::string& text, const std::function<void(const std::string& name, const std::string& value)>& item)
{
    std::string name;
    std::string value;
    bool inValue = false;
    bool quoted = false;
    // For a="b c" d=1 the calls are (a, b c) at the closing quote, an empty item at the blank
    // after it, and (d, 1) at the end.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool itemEnds = false;
        if (c == '"') {
            quoted = !quoted;
            itemEnds = !quoted;
        } else if (c == ' ' && !quoted) {
            itemEnds = true;
        } else if (c == '=') {
            inValue = true;
        } else if (inValue) {
            value += c;
        } else {
            name += c;
        }
        if (i + 1 == text.size())
            itemEnds = true;
        if (itemEnds) {
            item(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
}

} // namespace Kolvi
