#pragma once

#include <cstdio>
#include <functional>
#include <set>
#include <string>

namespace Kolvi {

class AtomicFileOps;

namespace Paint {
struct Canvas;
}

namespace Datagen {

using Paint::Canvas;

// The folder a data set is written into. Every file goes to a temporary file
// beside its final name and is renamed into place only once it is complete,
// so a file under its final name is always whole. The first failure is kept
// as a message and every later write is refused, so a run stops early.
class OutputTree {
public:
    // ops null: the system's file operations, without syncing each file (the
    // data can always be made again).
    explicit OutputTree(std::string root, AtomicFileOps* ops = nullptr);
    OutputTree(const OutputTree&) = delete;
    OutputTree& operator=(const OutputTree&) = delete;

    // relative uses "/" separators and names the file exactly.
    bool WriteBytes(const std::string& relative, const std::string& bytes);
    // Appends ".png" to relative.
    bool WritePng(const std::string& relative, const Canvas& canvas);

    // Removes a file that an older generator wrote and this one does not
    // (nothing when it is not there).
    void RemoveStale(const std::string& relative);

    // Records a failure found outside the file system (bad content); false.
    bool Fail(const std::string& message);

    bool Failed() const { return !mError.empty(); }
    const std::string& Error() const { return mError; }
    const std::string& Root() const { return mRoot; }
    // Number of files written so far.
    int FileCount() const { return mFileCount; }

private:
    bool MakeFolders(const std::string& relative);
    // Makes a temporary beside the file, has fill write it (given the open
    // temporary, which fill closes, and its name) and renames it into place.
    bool WriteFile(const std::string& relative, const std::function<bool(FILE*, const std::string&)>& fill);

    std::string mRoot;
    AtomicFileOps& mOps;
    std::set<std::string> mFolders; // folders known to exist
    std::string mError;
    int mFileCount = 0;
};

} // namespace Datagen
} // namespace Kolvi
