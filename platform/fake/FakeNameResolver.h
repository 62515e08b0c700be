#pragma once

#include "platform/Sockets.h"

#include <map>
#include <mutex>
#include <string>

namespace Kolvi {

// Names from a table; every other name is unknown.
class FakeNameResolver : public NameResolver {
public:
    void Add(const std::string& host, uint32_t address);
    bool Resolve(const std::string& host, uint32_t& address) override;

private:
    std::mutex mMutex;
    std::map<std::string, uint32_t> mNames;
};

} // namespace Kolvi
