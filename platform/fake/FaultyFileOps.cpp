/*
 * Passes file steps on to the system's operations but makes one chosen call report failure. FailAt
 * picks the call and restarts the counts; each step asks Fails first, while Remove is neither
 * counted nor failed.
 */
#include "platform/fake/FaultyFileOps.h"

#include "platform/posix/PosixAtomicFileOps.h"

namespace Kolvi {

void FaultyFileOps::FailAt(Step step, int occurrence)
{
    mFailStep = step;
    mFailOccurrence = occurrence;
    mCalls.fill(0);
}

bool FaultyFileOps::Fails(Step step)
{
    // Counting comes before comparing, so with occurrence 2 the first call passes, the second
    // fails and the third passes again.
    ++mCalls[step];
    return step == mFailStep && mCalls[step] == mFailOccurrence;
}

FILE* FaultyFileOps::CreateTemp(const std::string& target, unsigned permissions, std::string& tempPath)
{
    if (Fails(STEP_CREATE))
        return nullptr;
    return SystemAtomicFileOps().CreateTemp(target, permissions, tempPath);
}

bool FaultyFileOps::Write(FILE* file, const void* data, size_t size)
{
    if (Fails(STEP_WRITE)) {
        SystemAtomicFileOps().Write(file, data, size / 2);
        return false;
    }
    return SystemAtomicFileOps().Write(file, data, size);
}

bool FaultyFileOps::Flush(FILE* file)
{
    return !Fails(STEP_FLUSH) && SystemAtomicFileOps().Flush(file);
}

bool FaultyFileOps::Sync(FILE* file)
{
    return !Fails(STEP_SYNC) && SystemAtomicFileOps().Sync(file);
}

bool FaultyFileOps::Close(FILE* file)
{
    // Asked before the real close, so the call is counted whatever that returns, and the file is
    // closed even when failure is reported.
    const bool fails = Fails(STEP_CLOSE);
    return SystemAtomicFileOps().Close(file) && !fails;
}

bool FaultyFileOps::Rename(const std::string& from, const std::string& to)
{
    return !Fails(STEP_RENAME) && SystemAtomicFileOps().Rename(from, to);
}

bool FaultyFileOps::SyncFolder(const std::string& folder)
{
    return !Fails(STEP_SYNC_FOLDER) && SystemAtomicFileOps().SyncFolder(folder);
}

void FaultyFileOps::Remove(const std::string& path)
{
    SystemAtomicFileOps().Remove(path);
}

} // namespace Kolvi
