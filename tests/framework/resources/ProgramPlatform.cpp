#include "support/FakePlatformEnvironment.h"

// The manifest, XML, image, sound and font readers under test open their
// files through the platform's files axis: the fake platform serves the whole
// program.
[[maybe_unused]] static ::testing::Environment* const gProgramPlatform
    = ::testing::AddGlobalTestEnvironment(new KolviTest::FakePlatformEnvironment);
