#include "support/FakePlatformEnvironment.h"

// The game's file readers and writers under test (levels, tables, profiles,
// high scores, atomic saves) reach their files through the platform's files
// axis: the fake platform serves the whole program.
[[maybe_unused]] static ::testing::Environment* const gProgramPlatform
    = ::testing::AddGlobalTestEnvironment(new KolviTest::FakePlatformEnvironment);
