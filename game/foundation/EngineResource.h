#pragma once

#include "game/foundation/DataRecords.h"
#include "game/foundation/FileLayer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

// The one buffer through which the main data file, the text table and the
// layout tables are read in turn; it lives while a CEngineResource does. It
// keeps the last layout table read, so asking again for the same table reads
// no file.
extern FileBuffer* gResourceFile;

// The main data file's header and text table, and the reader of the layout
// tables beside it. Loads through gResourceFile are serialised by a lock, so
// the loading thread and the main thread may both load layout tables.
class CEngineResource {
public:
    // Reads the main data file and, when that worked, its text table; reports
    // nothing (see HasHeader).
    explicit CEngineResource(const char* dataPath);
    virtual ~CEngineResource();
    CEngineResource(const CEngineResource&) = delete;
    CEngineResource& operator=(const CEngineResource&) = delete;

    // Reads the header of the data file; a file shorter than the magic and the
    // header is refused.
    bool LoadHeader();
    // Reads mDataDir + baseName + ".ddt"; a table whose count is negative or
    // promises more entries than the file holds is refused.
    bool LoadTextTable(const char* baseName);
    // The text of the first entry whose key equals key exactly; null when none.
    const char* GetText(const char* key) const;
    // Reads mDataDir + tableName + ".ddi" (or reuses it when it was the last
    // table read) and gives its first entry and the count, at most 401; null
    // on failure (count unchanged). The entries stay valid only until the next
    // load through gResourceFile: copy them at once, or use the copying form.
    const LayoutEntry* LoadLayoutTable(const char* tableName, int32_t& count);
    // The same, the entries copied while the lock is held.
    bool LoadLayoutTable(const char* tableName, std::vector<LayoutEntry>& entries);

    // Whether the header was read.
    bool HasHeader() const { return mHasHeader; }

    DataFileHeader mHeader; // all zero when reading it failed
    std::vector<TextEntry> mTexts; // in file order
    char mDataPath[64] = {};
    char mDataDir[64] = {}; // mDataPath up to its last separator

private:
    // mDataDir + name + extension into gResourceFile's name; false (and
    // FILE_ERROR_OPEN) when the path is too long.
    bool NameResourceFile(const char* name, const char* extension, std::string& path);

    bool mHasHeader = false;
};

} // namespace Kolvi
