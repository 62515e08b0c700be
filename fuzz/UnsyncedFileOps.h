/*
 * Passes file operations on to the system's own, except the two syncs, which report success at
 * once so that a caller goes on as if the data had reached the disk. Temporary files and renames
 * still happen for real; what is given up is only the promise that a file outlasts a system crash.
 */
#pragma once

#include "platform/AtomicFile.h"
#include "platform/posix/PosixAtomicFileOps.h"

// The system's operations without the syncs, which would slow every run to
// the disk's pace.
class UnsyncedFileOps : public Kolvi::AtomicFileOps {
public:
    FILE* CreateTemp(const std::string& target, unsigned permissions, std::string& tempPath) override
    {
        return Kolvi::SystemAtomicFileOps().CreateTemp(target, permissions, tempPath);
    }
    bool Write(FILE* file, const void* data, size_t size) override
    {
        return Kolvi::SystemAtomicFileOps().Write(file, data, size);
    }
    bool Flush(FILE* file) override { return Kolvi::SystemAtomicFileOps().Flush(file); }
    bool Sync(FILE*) override { return true; }
    bool Close(FILE* file) override { return Kolvi::SystemAtomicFileOps().Close(file); }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return Kolvi::SystemAtomicFileOps().Rename(from, to);
    }
    bool SyncFolder(const std::string&) override { return true; }
    void Remove(const std::string& path) override { Kolvi::SystemAtomicFileOps().Remove(path); }
};
