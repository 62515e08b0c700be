#pragma once

#include <string>

namespace Kolvi {

// The verdict of the 3D hardware test. No test runs yet (no adapter offers a
// 3D device); the display keeps no tester, so 3D is neither supported nor
// recommended.
class D3DTester {
public:
    std::string mDriver;
    std::string mDescription;
    std::string mFailureReason; // 3D must not be used
    std::string mWarning; // 3D is not recommended
    int mMinVidMemory = 0;
    int mRecVidMemory = 0;
    bool mResultDirty = false;
    bool mFreshResult = false; // not taken from the stored verdict
    int mDriverYear = 0;

    virtual ~D3DTester() = default;
};

} // namespace Kolvi
