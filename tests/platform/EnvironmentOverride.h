#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace KolviTest {

// Sets an environment variable for a test's lifetime and puts the old value
// back afterwards.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const std::string& value)
        : mName(name)
    {
        if (const char* old = getenv(name))
            mOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentOverride()
    {
        if (mOld)
            setenv(mName.c_str(), mOld->c_str(), 1);
        else
            unsetenv(mName.c_str());
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::string mName;
    std::optional<std::string> mOld;
};

} // namespace KolviTest
