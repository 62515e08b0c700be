#pragma once

#include <string>
#include <vector>

namespace KolviTest {

// No test reads or writes a user's own files. A test program gives itself a
// fresh folder at start, points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and
// XDG_CACHE_HOME below it and removes it at the end; children inherit them.
// A test program started by another one (a child run of a test, which may
// have been given folders of its own) keeps the folders it is given.
void SetUpTestUserFolders();
// Removes the folder, when this process made it.
void RemoveTestUserFolders();

// The environment entries that give a program a home and XDG base folders
// of its own below folder: HOME=folder/home, XDG_CONFIG_HOME=folder/config,
// XDG_DATA_HOME=folder/data, XDG_CACHE_HOME=folder/cache.
std::vector<std::string> UserFolderEnvironment(const std::string& folder);

} // namespace KolviTest
