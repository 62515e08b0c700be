#pragma once

#include "platform/SingleInstance.h"

#include <string>

namespace Kolvi {

// One instance per name through a lock file held with flock, and a
// Unix-domain socket beside it on which the running instance listens for
// "come to the front". Both live in the user's runtime folder
// ($XDG_RUNTIME_DIR, else a 0700 folder of the user's under /tmp) and are
// 0600. Their descriptors are kept from the children library calls fork
// (TiedChildren.h): a child that outlived the program would keep every
// later copy out.
class PosixSingleInstance : public SingleInstance {
public:
    InstanceClaim Claim(const std::string& name, std::function<void()> onNotify) override;
    bool NotifyRunning(const std::string& name) override;

    // The folder for the lock and socket; empty when no safe one exists.
    static std::string RuntimeFolder();
    // The file name base a name gets (unsafe bytes replaced).
    static std::string FileBase(const std::string& name);
};

} // namespace Kolvi
