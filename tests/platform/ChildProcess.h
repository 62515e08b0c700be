#pragma once

#include <string>
#include <vector>

namespace KolviTest {

// Runs this test program again as a child in a helper mode (selected by an
// environment variable, handled before the tests start) and returns its exit
// code, or -1 when it could not run or did not exit normally.
// command: what runs it (program first, this program's path last, as
// AsOtherUser gives it); empty for this program itself.
int RunChildHelper(
    const std::string& mode, const std::vector<std::string>& arguments, const std::vector<std::string>& command = {});

} // namespace KolviTest
