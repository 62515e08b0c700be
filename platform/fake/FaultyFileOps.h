#pragma once

#include "platform/AtomicFile.h"

#include <array>

namespace Kolvi {

// The system's file operations with one step made to fail: the chosen call of
// that step (counted from 1) reports failure. A failing write first writes
// half of its bytes, as a full disk would; a failing close still closes.
class FaultyFileOps : public AtomicFileOps {
public:
    enum Step {
        STEP_CREATE,
        STEP_WRITE,
        STEP_FLUSH,
        STEP_SYNC,
        STEP_CLOSE,
        STEP_RENAME,
        STEP_SYNC_FOLDER,
        STEP_COUNT
    };

    // Makes the occurrence-th call of step fail; occurrence 0 fails none.
    void FailAt(Step step, int occurrence = 1);
    // Calls of a step since the last FailAt.
    int Calls(Step step) const { return mCalls[step]; }

    FILE* CreateTemp(const std::string& target, unsigned permissions, std::string& tempPath) override;
    bool Write(FILE* file, const void* data, size_t size) override;
    bool Flush(FILE* file) override;
    bool Sync(FILE* file) override;
    bool Close(FILE* file) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool SyncFolder(const std::string& folder) override;
    void Remove(const std::string& path) override;

private:
    // Counts the call; true when it is the one to fail.
    bool Fails(Step step);

    Step mFailStep = STEP_COUNT;
    int mFailOccurrence = 0;
    std::array<int, STEP_COUNT> mCalls {};
};

} // namespace Kolvi
