/*
 * Looks hosts up by their exact text in a map under a mutex; an unknown host leaves address
 * untouched, and adding one again replaces its address.
 */
#include "platform/fake/FakeNameResolver.h"

namespace Kolvi {

void FakeNameResolver::Add(const std::string& host, uint32_t address)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mNames[host] = address;
}

bool FakeNameResolver::Resolve(const std::string& host, uint32_t& address)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mNames.find(host);
    if (found == mNames.end())
        return false;
    address = found->second;
    return true;
}

} // namespace Kolvi
