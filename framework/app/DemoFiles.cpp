/*
 * Finds the numbered demo files that belong to a prefix and can remove the one with the lowest
 * number. The prefix is split into a folder to list and a base name, and each regular file that
 * matches adds to a count and to the running highest and lowest. Deleting waits until the listing
 * is done, and the highest number is returned as it was listed.
 */
#include "framework/app/DemoFiles.h"

#include "framework/util/PathUtil.h"
#include "platform/Files.h"
#include "platform/Process.h"

#include <climits>
#include <vector>

namespace Kolvi {

namespace {

constexpr int kMaxDigits = 9; // keeps every number, and number + 1, in an int
const char* const kDemoExtension = ".dmo";

// The number in a name of the form base, digits, ".dmo"; -1 for any other.
int DemoNumberOf(const std::string& name, const std::string& base)
{
    const std::string extension = kDemoExtension;
    // At least one character must stand between base and extension: for base "kolviapp",
    // "kolviapp.dmo" gives -1 and "kolviapp7.dmo" gives 7.
    if (name.size() <= base.size() + extension.size() || name.compare(0, base.size(), base) != 0
        || name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return -1;
    const std::string digits = name.substr(base.size(), name.size() - base.size() - extension.size());
    if (digits.size() > static_cast<size_t>(kMaxDigits))
        return -1;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

} // namespace

int ScanDemoFileNumbers(const std::string& prefix, int keepCount, bool deleteOldest)
{
    const std::string folder = GetDirectoryPart(prefix, false);
    const std::string base = GetFileName(prefix);
    const std::string diskFolder = folder.empty() ? std::string(".") : NativePath(folder);

    int count = 0;
    int highest = 0;
    int lowest = INT_MAX;
    std::string lowestName;
    std::vector<FolderEntry> entries;
    // A listing cut short by an error counts the files read before it.
    GetFiles().ListFolder(diskFolder, entries);
    for (const FolderEntry& entry : entries) {
        if (entry.mKind != FileStatus::KIND_REGULAR)
            continue;
        const int number = DemoNumberOf(entry.mName, base);
        if (number < 0)
            continue;
        ++count;
        if (number > highest)
            highest = number;
        if (number < lowest) {
            lowest = number;
            lowestName = entry.mName;
        }
    }

    // The test for count > 0 matters when keepCount is 0 or less, as lowestName is then still
    // empty. With keepCount 3 and files 4, 5 and 6, file 4 goes and 6 is returned.
    if (deleteOldest && count > 0 && count >= keepCount)
        GetFiles().RemoveFile(diskFolder + "/" + lowestName);
    return highest;
}

} // namespace Kolvi
