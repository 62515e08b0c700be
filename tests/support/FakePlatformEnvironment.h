#pragma once

#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <memory>

namespace KolviTest {

// A fake platform installed for the whole test program, before its first
// test, for the programs whose code under test (file readers and writers,
// the play harness) reaches files through the platform's files axis with no
// application around it. A test may install its own platform over it, or
// none; the one before is put back after the last test.
class FakePlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override { mPlatform = std::make_unique<Kolvi::ScopedFakePlatform>(); }
    void TearDown() override { mPlatform.reset(); }

private:
    std::unique_ptr<Kolvi::ScopedFakePlatform> mPlatform;
};

} // namespace KolviTest
