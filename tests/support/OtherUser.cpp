#include "support/OtherUser.h"

#include <filesystem>
#include <grp.h>
#include <unistd.h>

namespace KolviTest {

bool GiveToOtherUser(const std::string& folder)
{
    if (geteuid() != 0)
        return true;
    namespace fs = std::filesystem;
    std::error_code error;
    bool ok = lchown(folder.c_str(), kOtherUser, kOtherUser) == 0;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        ok = lchown(it->path().c_str(), kOtherUser, kOtherUser) == 0 && ok;
    return ok && !error;
}

bool BecomeOtherUser()
{
    if (geteuid() != 0)
        return true;
    return setgroups(0, nullptr) == 0 && setresgid(kOtherUser, kOtherUser, kOtherUser) == 0
        && setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
}

std::vector<std::string> AsOtherUser(const std::string& program)
{
    if (geteuid() != 0)
        return { program };
    const std::string id = std::to_string(kOtherUser);
    return { "/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--", program };
}

} // namespace KolviTest
