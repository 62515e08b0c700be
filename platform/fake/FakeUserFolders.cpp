/*
 * Looks user folders up in a test's map and makes them on the real disk unless a failure text is
 * set, which is returned instead.
 */
#include "platform/fake/FakeUserFolders.h"

#include "platform/posix/XdgFolders.h"

namespace Kolvi {

std::string FakeUserFolders::Folder(UserFolderKind kind, const std::string& key)
{
    const auto found = mFolders.find(kind);
    return key.empty() || found == mFolders.end() ? std::string() : found->second;
}

std::string FakeUserFolders::MakeOwnFolder(const std::string& folder, size_t longestName)
{
    return mFailure.empty() ? MakeOwnPosixFolder(folder, longestName) : mFailure;
}

} // namespace Kolvi
