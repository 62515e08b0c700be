#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Kolvi {

// Held while this process is the one running instance; releasing it (by
// destroying it) lets the next one start.
class InstanceGuard {
public:
    virtual ~InstanceGuard() = default;
};

enum ClaimOutcome {
    CLAIM_OWNED, // this process is the first
    CLAIM_TAKEN, // another process holds the name
    CLAIM_FAILED, // no guard could be set up; run as if first
};

struct InstanceClaim {
    ClaimOutcome mOutcome = CLAIM_FAILED;
    std::unique_ptr<InstanceGuard> mGuard; // set with CLAIM_OWNED
};

// One running copy per name, and a way for a later copy to tell the first one
// to come to the front. The notification carries no data.
class SingleInstance {
public:
    virtual ~SingleInstance() = default;

    // onNotify runs on a background thread each time a later copy calls
    // NotifyRunning; it should only post a message.
    virtual InstanceClaim Claim(const std::string& name, std::function<void()> onNotify) = 0;
    // Tells the running instance of the name; false when none could be reached.
    virtual bool NotifyRunning(const std::string& name) = 0;
};

} // namespace Kolvi
