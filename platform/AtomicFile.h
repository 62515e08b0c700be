#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace Kolvi {

// The file operations an atomic replace is built from. The system set works on
// the real file system; tests put in a set that fails one step.
class AtomicFileOps {
public:
    virtual ~AtomicFileOps() = default;

    // Creates a new empty file under a fresh name in the folder of target and
    // opens it for writing; tempPath receives its name. The file gets the
    // permission bits of an existing target, else permissions less the umask;
    // never more than permissions. Null on failure. The system set first
    // removes the temporaries of target that writers which died (killed
    // saves) left behind, never one whose writer still runs, in this process
    // or another: a temporary counts as in use until Rename or Remove of the
    // same set has been called for it.
    virtual FILE* CreateTemp(const std::string& target, unsigned permissions, std::string& tempPath) = 0;
    virtual bool Write(FILE* file, const void* data, size_t size) = 0;
    virtual bool Flush(FILE* file) = 0;
    // Asks the system to put the file's bytes on the disk.
    virtual bool Sync(FILE* file) = 0;
    // Closes the file in every case; false when closing reported an error.
    virtual bool Close(FILE* file) = 0;
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Puts the folder's entries (a rename) on the disk.
    virtual bool SyncFolder(const std::string& folder) = 0;
    virtual void Remove(const std::string& path) = 0;
};

// The characters a temporary's name adds to its target's: the system set
// names it "." + the target's name + "." + six characters. A folder needs
// room for that in a path beside the name itself.
constexpr size_t kReplaceTempNameExtra = 8;

// The operations used when a writer is given none: the installed platform's
// unless set (null puts the platform's back). Set it while no save runs.
void SetAtomicFileOps(AtomicFileOps* ops);
AtomicFileOps& GetAtomicFileOps();
// What SetAtomicFileOps put in place, or null.
AtomicFileOps* GetSetAtomicFileOps();

// Replaces a file whole or not at all: the bytes go to a temporary file in the
// same folder, every write is checked, and only after a flush, a sync and a
// clean close is the temporary renamed over the target and the folder synced.
// On any failure before the rename the temporary is removed and the old file
// stays as it was.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(
        const std::string& path, unsigned permissions = 0666, AtomicFileOps* ops = nullptr);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once the temporary could not be created or any write failed.
    bool IsGood() const { return !mFailed; }
    // Appends bytes; false (and every later write false) after a failure.
    bool Write(const void* data, size_t size);
    // Finishes the replace; false when the target was not replaced, or when
    // the folder could not be synced after the rename (the new file is then in
    // place but may not survive a power cut). Without a commit the destructor
    // removes the temporary.
    bool Commit();

private:
    void Abandon();

    AtomicFileOps& mOps;
    std::string mPath;
    std::string mTempPath;
    FILE* mFile = nullptr;
    bool mFailed = false;
    bool mDone = false;
};

// One-call form of AtomicFileWriter.
bool ReplaceFile(const std::string& path, const std::string& bytes, unsigned permissions = 0666,
    AtomicFileOps* ops = nullptr);

} // namespace Kolvi
