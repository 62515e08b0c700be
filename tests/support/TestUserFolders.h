#pragma once

#include <string>
#include <vector>

namespace KolviTest {

// No test reads or writes a user's own files, and a test run leaves the
// temporary folder as it found it. A test program gives itself a fresh
// folder at start below the temporary folder, points HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_CACHE_HOME below it, TMPDIR and XDG_RUNTIME_DIR
// (private) at folders inside it (TMPDIR at one of its own elsewhere where
// other users could not reach it, below), and removes it whole at the end: what a
// test left there (one that failed before its clean-up, a child that was
// killed before its own) goes with it. Children inherit the variables. A test program started by
// another one (a child run of a test, which may have been given folders of
// its own) keeps the folders it is given.
void SetUpTestUserFolders();
// Removes the folder, when this process made it; false when some of it
// could not be removed (its path and the reason then go to stderr).
bool RemoveTestUserFolders();

// Where the tests run as root and the temporary folder given is closed to
// other users, the run's temporary folder is made in a place every user
// passes (/tmp, /var/tmp) and removed with the rest. Why no such place can
// take it, each place tried with its reason; empty when one can.
std::string WhyNoOpenTemporaryFolder();

// The environment entries that give a program a home and XDG base folders
// of its own below folder: HOME=folder/home, XDG_CONFIG_HOME=folder/config,
// XDG_DATA_HOME=folder/data, XDG_CACHE_HOME=folder/cache.
std::vector<std::string> UserFolderEnvironment(const std::string& folder);

} // namespace KolviTest
