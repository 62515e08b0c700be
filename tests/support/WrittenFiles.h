#pragma once

#include <set>
#include <string>
#include <vector>

namespace KolviTest {

// The files put in place in the folders watched, in order, from the moment
// the object is made: a file replaced whole counts when it is renamed into
// place, one written in place when it is closed. Each write counts once.
class WrittenFiles {
public:
    explicit WrittenFiles(const std::vector<std::string>& folders);
    ~WrittenFiles();
    WrittenFiles(const WrittenFiles&) = delete;
    WrittenFiles& operator=(const WrittenFiles&) = delete;

    // How many of the folders are watched.
    int Watches() const { return mWatches; }
    // The names of the files written so far that are among names.
    std::vector<std::string> Seen(const std::set<std::string>& names);

private:
    int mFd;
    int mWatches = 0;
    std::vector<std::string> mSeen;
    std::set<std::string> mJustRenamed;
};

} // namespace KolviTest
