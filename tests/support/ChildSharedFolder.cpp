/*
 * Whichever object finds the variable unset makes the folder and sets the variable; one that finds
 * it set only takes over the path.
 */
#include "support/ChildSharedFolder.h"

#include <cstdlib>

namespace KolviTest {

ChildSharedFolder::ChildSharedFolder(const char* variable)
    : mVariable(variable)
{
    if (const char* shared = std::getenv(variable)) {
        mPath = shared;
        return;
    }
    mOwn = std::make_unique<TempDir>();
    mPath = mOwn->Path();
    setenv(variable, mPath.c_str(), 1);
}

ChildSharedFolder::~ChildSharedFolder()
{
    if (mOwn)
        unsetenv(mVariable);
}

} // namespace KolviTest
