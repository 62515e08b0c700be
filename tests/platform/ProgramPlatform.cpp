#include "platform/Platform.h"
#include "platform/system/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

// The atomic writer, the settings file and the file openers under test reach
// the disk through the platform's files axis: the headless system platform
// (the POSIX back end) serves the whole program; a test may install another.
namespace {

class HeadlessPlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        mPrevious = Kolvi::GetInstalledPlatform();
        Kolvi::InstallHeadlessPlatform();
    }
    void TearDown() override { Kolvi::InstallPlatform(mPrevious); }

private:
    Kolvi::Platform* mPrevious = nullptr;
};

} // namespace

[[maybe_unused]] static ::testing::Environment* const gProgramPlatform
    = ::testing::AddGlobalTestEnvironment(new HeadlessPlatformEnvironment);
