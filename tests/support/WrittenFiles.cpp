/*
 * Turns inotify events from the watched folders into a growing list of file names. The descriptor
 * does not block, so Seen drains what the kernel has queued and returns at once.
 */
#include "support/WrittenFiles.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace KolviTest {

WrittenFiles::WrittenFiles(const std::vector<std::string>& folders)
    : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    for (const std::string& folder : folders)
        mWatches += inotify_add_watch(mFd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) >= 0 ? 1 : 0;
}

WrittenFiles::~WrittenFiles()
{
    if (mFd >= 0)
        close(mFd);
}

std::vector<std::string> WrittenFiles::Seen(const std::set<std::string>& names)
{
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = mFd >= 0 ? read(mFd, buffer, sizeof(buffer)) : -1;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name = event->len > 0 ? event->name : "";
            // A file replaced whole may be closed after its rename: the
            // close under the new name is the same write.
            const bool renamed = mJustRenamed.erase(name) != 0;
            if ((event->mask & IN_MOVED_TO) != 0)
                mJustRenamed.insert(name);
            // The event is consumed either way: a name not asked for now cannot be had from a
            // later call with other names.
            if (names.count(name) != 0 && !(renamed && (event->mask & IN_CLOSE_WRITE) != 0))
                mSeen.push_back(name);
            // Records vary in length; len counts the name with its null padding, and is 0 without
            // a name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return mSeen;
}

} // namespace KolviTest
