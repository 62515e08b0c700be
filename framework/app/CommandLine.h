#pragma once

#include <functional>
#include <string>

namespace Kolvi {

// The argument text of a process's command line: what follows the first
// blank after the program name, which runs up to its closing double quote
// when it begins with one, else up to the first blank. False when there is
// no argument text.
bool CommandLineArguments(const std::string& line, std::string& arguments);

// The items of argument text, each given to `item` as its name and value
// ("name=value", or a bare name with an empty value) when it ends. A blank
// outside double quotes ends an item, as does a closing quote and the last
// character; "=" switches from the name to the value, also inside quotes.
// An empty item is given too, with an empty name.
void ForEachCommandLineItem(
    const std::string& text, const std::function<void(const std::string& name, const std::string& value)>& item);

} // namespace Kolvi
