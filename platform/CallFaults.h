#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace Kolvi {

// Fault injection for a library of numbered calls: chosen calls answer chosen
// failure codes. Thread-safe.
class CallFaults {
public:
    explicit CallFaults(int callCount);

    // After `skip` more calls that go through, the call answers `code`,
    // `times` times (-1: from then on).
    void Inject(int call, int32_t code, int skip = 0, int times = -1);
    void Clear(int call);
    void ClearAll();
    // 0, or the code the call is to answer now; counts the call.
    int32_t Check(int call);
    // How many times the call was made (failed or not).
    int CallCount(int call) const;

private:
    struct Fault {
        int32_t mCode = 0;
        int mSkip = 0;
        int mTimes = 0;
    };
    mutable std::mutex mMutex;
    std::vector<Fault> mFaults;
    std::vector<int> mCounts;
};

} // namespace Kolvi
