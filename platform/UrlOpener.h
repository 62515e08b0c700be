#pragma once

#include <string>

namespace Kolvi {

// True for an http or https address that is safe to hand to the browser
// launcher: not empty, no leading "-", no blanks or control characters, ASCII
// only, and a host after the scheme.
bool IsSafeWebUrl(const std::string& url);

// Reads the "URL=" line of an internet shortcut file (a ".url" file); false
// when the file cannot be read or has no such line.
bool ReadUrlShortcut(const std::string& path, std::string& url);

// Opens web addresses in the user's browser. A target is either an address or
// a ".url" shortcut file whose address is checked the same way. Refused
// targets open nothing and answer false.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    bool Open(const std::string& target);

    // The checked address the target resolves to; false when refused.
    static bool ResolveTarget(const std::string& target, std::string& url);

protected:
    // Starts the browser on an address that passed the checks.
    virtual bool Launch(const std::string& url) = 0;
};

} // namespace Kolvi
