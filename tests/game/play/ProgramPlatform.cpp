#include "support/FakePlatformEnvironment.h"

// The play harness reads its levels and writes and reads saved games through
// the platform's files axis: the fake platform serves the whole program.
[[maybe_unused]] static ::testing::Environment* const gProgramPlatform
    = ::testing::AddGlobalTestEnvironment(new KolviTest::FakePlatformEnvironment);
