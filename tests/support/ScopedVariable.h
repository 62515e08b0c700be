#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace KolviTest {

// An environment variable set for the object's lifetime, then put back as
// it was (unset when it was unset).
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (mOld)
            setenv(mName, mOld->c_str(), 1);
        else
            unsetenv(mName);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* mName;
    std::optional<std::string> mOld;
};

} // namespace KolviTest
