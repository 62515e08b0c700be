/*
 * Builds the new contents of a file in a temporary and swaps it in by a rename at the end. A
 * writer runs from its constructor through any number of Write calls to one Commit. A failure on
 * the way is kept in mFailed, which makes Commit abandon the temporary, while mDone marks a writer
 * that has ended and takes no more calls.
 */
#include "platform/AtomicFile.h"

#include "platform/Platform.h"
#include "platform/Process.h"

#include <atomic>

namespace Kolvi {

namespace {
std::atomic<AtomicFileOps*> gAtomicFileOps { nullptr };
} // namespace

void SetAtomicFileOps(AtomicFileOps* ops)
{
    gAtomicFileOps.store(ops);
}

AtomicFileOps* GetSetAtomicFileOps()
{
    return gAtomicFileOps.load();
}

AtomicFileOps& GetAtomicFileOps()
{
    AtomicFileOps* ops = gAtomicFileOps.load();
    return ops != nullptr ? *ops : GetPlatform().GetAtomicFileOps();
}

AtomicFileWriter::AtomicFileWriter(const std::string& path, unsigned permissions, AtomicFileOps* ops)
    : mOps(ops != nullptr ? *ops : GetAtomicFileOps())
    , mPath(NativePath(path))
{
    // An empty path creates nothing and leaves the writer failed from the start.
    mFile = mPath.empty() ? nullptr : mOps.CreateTemp(mPath, permissions, mTempPath);
    mFailed = mFile == nullptr;
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!mDone)
        Abandon();
}

bool AtomicFileWriter::Write(const void* data, size_t size)
{
    if (mFailed || mDone)
        return false;
    if (size > 0 && !mOps.Write(mFile, data, size))
        mFailed = true;
    return !mFailed;
}

void AtomicFileWriter::Abandon()
{
    if (mFile != nullptr) {
        mOps.Close(mFile);
        mFile = nullptr;
    }
    if (!mTempPath.empty()) {
        mOps.Remove(mTempPath);
        mTempPath.clear();
    }
    mDone = true;
}

bool AtomicFileWriter::Commit()
{
    if (mDone)
        return false;
    // mFailed is tested first, so a null mFile never reaches Flush or Sync.
    if (mFailed || !mOps.Flush(mFile) || !mOps.Sync(mFile)) {
        Abandon();
        return false;
    }
    FILE* file = mFile;
    // Close ends the file even when it reports an error, so the member is cleared first; otherwise
    // Abandon would close it a second time.
    mFile = nullptr;
    if (!mOps.Close(file) || !mOps.Rename(mTempPath, mPath)) {
        Abandon();
        return false;
    }
    mTempPath.clear();
    mDone = true;
    const std::string folder = FolderOf(mPath);
    // An empty folder name stands for the root when the path starts with "/", and for the working
    // folder otherwise.
    return mOps.SyncFolder(folder.empty() && mPath[0] == '/' ? "/" : folder.empty() ? "." : folder);
}

bool ReplaceFile(const std::string& path, const std::string& bytes, unsigned permissions, AtomicFileOps* ops)
{
    AtomicFileWriter writer(path, permissions, ops);
    writer.Write(bytes.data(), bytes.size());
    return writer.Commit();
}

} // namespace Kolvi
