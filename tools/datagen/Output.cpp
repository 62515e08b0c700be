/*
 * Writes generated files under one root folder so that a half-written one does not appear under
 * its final name. WriteBytes and WritePng each hand WriteFile a function that fills and closes a
 * temporary; WriteFile makes the folder beforehand and renames the temporary afterwards. A
 * recorded error makes WriteFile refuse further work, while RemoveStale does not look at it. File
 * operations go through AtomicFileOps, except for creating folders, checking for a stale file and
 * writing the PNG data.
 */
#include "tools/datagen/Output.h"

#include "framework/imagefiles/ImageLib.h"
#include "platform/AtomicFile.h"
#include "platform/posix/PosixAtomicFileOps.h"
#include "tools/datagen/Canvas.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Kolvi::Datagen {

namespace {

// The system's operations without the per-file syncs: a data set is made
// again from source whenever it is lost, and hundreds of syncs would cost
// seconds.
class UnsyncedFileOps : public AtomicFileOps {
public:
    FILE* CreateTemp(const std::string& target, unsigned permissions, std::string& tempPath) override
    {
        return System().CreateTemp(target, permissions, tempPath);
    }
    bool Write(FILE* file, const void* data, size_t size) override { return System().Write(file, data, size); }
    bool Flush(FILE* file) override { return System().Flush(file); }
    bool Sync(FILE*) override { return true; }
    bool Close(FILE* file) override { return System().Close(file); }
    bool Rename(const std::string& from, const std::string& to) override { return System().Rename(from, to); }
    bool SyncFolder(const std::string&) override { return true; }
    void Remove(const std::string& path) override { System().Remove(path); }

private:
    static AtomicFileOps& System() { return SystemAtomicFileOps(); }
};

AtomicFileOps& DefaultOps()
{
    static UnsyncedFileOps ops;
    return ops;
}

std::string ErrnoText()
{
    return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
}

} // namespace

// Trailing slashes go, so "out//" becomes "out", but a lone "/" stays. A given ops is held by
// reference and must outlive the tree.
OutputTree::OutputTree(std::string root, AtomicFileOps* ops)
    : mRoot(std::move(root))
    , mOps(ops != nullptr ? *ops : DefaultOps())
{
    while (mRoot.size() > 1 && mRoot.back() == '/')
        mRoot.pop_back();
}

void OutputTree::RemoveStale(const std::string& relative)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(mRoot + "/" + relative, error))
        mOps.Remove(mRoot + "/" + relative);
}

// Keeps the first message only. An empty one would leave Failed() false, so callers need to pass
// some text.
bool OutputTree::Fail(const std::string& message)
{
    if (mError.empty())
        mError = message;
    return false;
}

bool OutputTree::MakeFolders(const std::string& relative)
{
    const size_t slash = relative.rfind('/');
    std::string folder = mRoot;
    if (slash != std::string::npos) {
        folder += '/';
        folder.append(relative, 0, slash);
    }
    if (mFolders.count(folder) != 0)
        return true;
    std::error_code error;
    // Makes the parents too and reports no error for folders that exist. For "data/sound/a.ogg"
    // the folder is data/sound under the root; a name without a slash needs just the root.
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
        return Fail("cannot create the folder " + folder + (error ? ": " + error.message() : std::string()));
    mFolders.insert(folder);
    return true;
}

bool OutputTree::WriteFile(const std::string& relative, const std::function<bool(FILE*, const std::string&)>& fill)
{
    if (Failed() || !MakeFolders(relative))
        return false;
    const std::string path = mRoot + "/" + relative;
    std::string temp;
    // Cleared so that ErrnoText does not report an error left from earlier work.
    errno = 0;
    FILE* file = mOps.CreateTemp(path, 0666, temp);
    if (file == nullptr)
        return Fail("cannot create a file beside " + path + ErrnoText());
    if (!fill(file, temp) || !mOps.Rename(temp, path)) {
        mOps.Remove(temp);
        return Fail("cannot write " + path + ErrnoText());
    }
    ++mFileCount;
    return true;
}

bool OutputTree::WriteBytes(const std::string& relative, const std::string& bytes)
{
    return WriteFile(relative, [this, &bytes](FILE* file, const std::string&) {
        bool good = bytes.empty() || mOps.Write(file, bytes.data(), bytes.size());
        // Flush and Close stand left of the &&, so both run even after a failed write and the file
        // does not stay open.
        good = mOps.Flush(file) && good;
        return mOps.Close(file) && good;
    });
}

bool OutputTree::WritePng(const std::string& relative, const Canvas& canvas)
{
    return WriteFile(relative + ".png", [this, &canvas](FILE* file, const std::string& temp) {
        mOps.Close(file); // the image library writes the temporary by name
        ImageLib::Image image;
        image.mWidth = canvas.mWidth;
        image.mHeight = canvas.mHeight;
        // No copy is made: the cast only fits the canvas's pointer to a non-const field.
        image.mPixels = const_cast<uint32_t*>(canvas.mPixels.data());
        const bool written = ImageLib::WritePNG(temp, &image);
        image.mPixels = nullptr; // borrowed
        return written;
    });
}

} // namespace Kolvi::Datagen
