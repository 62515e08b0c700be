#pragma once

#include "platform/Settings.h"

#include <map>
#include <string>

namespace Kolvi {

// The contents of one settings file: subkey path ("" for the key itself) to
// value name to value.
using SettingsTree = std::map<std::string, std::map<std::string, SettingValue>>;

// A text file: a header line, then "[subkey]" sections with one
// "name=dword:85", "name=sz:text" or "name=hex(type):0a0b" line per value;
// bytes outside printable ASCII are written as %XX.
std::string SerializeSettings(const SettingsTree& tree);
// Reads every line it can into tree; false when a line could not be read
// (the tree then holds the others), or when the text is not such a file at
// all (the tree is then empty).
bool ParseSettings(const std::string& text, SettingsTree& tree);

// The folder name a settings key gets: its "\" or "/" separated parts joined
// with "-", every byte other than letters, digits, ".", "_", "-" and blanks
// replaced by "_"; never empty, "." or "..".
std::string SettingsFolderName(const std::string& key);

} // namespace Kolvi
