#include "support/FakePlatformEnvironment.h"

// The folder utilities under test (making and deleting folders) reach the
// disk through the platform's files axis: the fake platform serves the whole
// program.
[[maybe_unused]] static ::testing::Environment* const gProgramPlatform
    = ::testing::AddGlobalTestEnvironment(new KolviTest::FakePlatformEnvironment);
