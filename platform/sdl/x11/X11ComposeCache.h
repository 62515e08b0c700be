#pragma once

// Keeping Xlib's parsed Compose table from one start to the next.

#include <string>

namespace Kolvi {

// While it lives, Xlib keeps the locale's parsed Compose table in a folder
// of the user's own and maps it from there on later starts.
//
// SDL opens an X input method when its video starts, so that dead keys and
// the Compose key make accented letters; Xlib then parses the locale's
// Compose file (half a megabyte for UTF-8 locales), a large share of the
// video start. Given a cache folder (XCOMPOSECACHE), Xlib writes the parsed
// table there once, checked against the file it came from. Xlib keeps no
// cache for root.
class ComposeCacheGuard {
public:
    // folder: where the table is kept (made the user's own where it is
    // missing, as the program's other folders are); empty, or a folder that
    // cannot be written: the guard does nothing.
    explicit ComposeCacheGuard(const std::string& folder);
    ~ComposeCacheGuard();
    ComposeCacheGuard(const ComposeCacheGuard&) = delete;
    ComposeCacheGuard& operator=(const ComposeCacheGuard&) = delete;

    bool Active() const { return mActive; }

private:
    bool mActive = false;
};

// The folder for the guard, or empty when there is none to give: the user
// chose one (XCOMPOSECACHE), Xlib would not use it (root), or the program
// has no cache folder it may write (yet). Arguments: XCOMPOSECACHE (null
// when unset), the program's cache folder (WritableUserFileFolder of
// platform/UserFilePaths.h) and whether the user is root.
// The table is kept in "compose" below the program's cache folder.
std::string ComposeCacheFolder(const char* composeCache, const std::string& programCache, bool root);

// ComposeCacheFolder for this process.
std::string ProcessComposeCacheFolder();

} // namespace Kolvi
