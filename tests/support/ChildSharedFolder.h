#pragma once

#include "support/TempDir.h"

#include <memory>
#include <string>

namespace KolviTest {

// A folder that a death test shares with its child when the child starts
// afresh (the "threadsafe" style runs the test again from its start): the
// parent makes it and names it in an environment variable, the child finds
// it there. The parent's object removes the folder and the variable.
class ChildSharedFolder {
public:
    explicit ChildSharedFolder(const char* variable);
    ~ChildSharedFolder();
    ChildSharedFolder(const ChildSharedFolder&) = delete;
    ChildSharedFolder& operator=(const ChildSharedFolder&) = delete;

    const std::string& Path() const { return mPath; }

private:
    const char* mVariable;
    std::unique_ptr<TempDir> mOwn; // the parent's
    std::string mPath;
};

} // namespace KolviTest
