/*
 * Builds the game's main data file and its internet shortcuts and writes both through an output
 * tree. The header is filled from the data set's constants and encoded before anything is written,
 * so an encoding error leaves no main file from this call.
 */
#include "tools/datagen/MainFiles.h"

#include "game/foundation/DataWriters.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/Output.h"

#include <cstring>

namespace Kolvi::Datagen {

DataFileHeader MainHeader()
{
    DataFileHeader header;
    header.mWidth = kScreenWidth;
    header.mHeight = kScreenHeight;
    // Each copy stops one byte short of its field: a longer text is cut, and the last byte keeps
    // the value the header was constructed with.
    std::strncpy(header.mProductName, kProductName, sizeof(header.mProductName) - 1);
    std::strncpy(header.mSubtitle, kSubtitle, sizeof(header.mSubtitle) - 1);
    std::strncpy(header.mKeyPrefix, kKeyPrefix, sizeof(header.mKeyPrefix) - 1);
    std::strncpy(header.mTextTableName, kTextTableName, sizeof(header.mTextTableName) - 1);
    return header;
}

bool WriteMainDataFile(OutputTree& out)
{
    std::string bytes, error;
    if (!EncodeDataFile(MainHeader(), bytes, &error))
        return out.Fail("the main data file: " + error);
    return out.WriteBytes(kDataFile, bytes);
}

const std::vector<std::string>& UrlFileNames()
{
    static const std::vector<std::string> names = { "website.url", "tellafriend.url", "subscribe.url",
        "moregames.url" };
    return names;
}

// The page is the name up to its first dot, so "website.url" gives "website"; a name without a dot
// is used whole.
std::string UrlFileText(const std::string& name)
{
    // example.org is reserved for examples: the buttons open nothing real.
    const std::string page = name.substr(0, name.find('.'));
    return "[InternetShortcut]\r\nURL=https://example.org/vorns/" + page + "\r\n";
}

bool WriteUrlFiles(OutputTree& out)
{
    for (const std::string& name : UrlFileNames())
        if (!out.WriteBytes(name, UrlFileText(name)))
            return false;
    return true;
}

} // namespace Kolvi::Datagen
