#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace KolviTest {

// Tests of files their user may not read: root reads every file, so where
// the test runs as root the code under test runs as another user, "nobody".
constexpr uid_t kOtherUser = 65534;

// Gives folder and everything below it (links themselves, never followed)
// to kOtherUser where this process runs as root; true when done, or when
// there is nothing to do.
bool GiveToOtherUser(const std::string& folder);

// In a forked child: becomes kOtherUser, without supplementary groups,
// where it runs as root; true when done, or when there is nothing to do.
bool BecomeOtherUser();

// The argument vector that runs program (with arguments after it) as
// kOtherUser where this process runs as root, through setpriv; program
// alone elsewhere.
std::vector<std::string> AsOtherUser(const std::string& program);

} // namespace KolviTest
