/*
 * Carries the crash windows' inputs from one process to another as small files in a folder, and
 * holds the default values of the windows' settings. One table pairs each file name with a pointer
 * to the member behind it. Writing, reading and removing walk that same table, so an entry added
 * there reaches all three. Texts travel as raw bytes, flags as one character and the field map as
 * length-prefixed records.
 */
#include "framework/diagnostics/CrashWindowInputs.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace Kolvi {

bool gAllowReportSubmit = true;
std::string gReportHost;
std::string gCrashMessage = "An unexpected error has occured!";
std::string gSubmitPrompt = "Please help out by providing as much information as you can about this crash.";
std::string gConnectFailedText = "Failed to connect to server.";

namespace {

// One file per input: its text, a flag "0" or "1", or the field map.
struct Entry {
    const char* mName;
    // Exactly one of these three pointers is set per entry. The reader and writer test the text,
    // then the flag, and otherwise take the field map.
    std::string* mText = nullptr;
    bool* mFlag = nullptr;
    std::map<std::string, std::string>* mFields = nullptr;
};

// The entries point into in, which must outlive them. It is not const because the reader fills the
// members through these pointers.
std::vector<Entry> Entries(CrashWindowInputs& in)
{
    return { { "title", &in.mTitle }, { "report", &in.mReport }, { "clipboard", &in.mClipboardText },
        { "allow-submit", nullptr, &in.mAllowReportSubmit }, { "report-host", &in.mReportHost },
        { "crash-message", &in.mCrashMessage }, { "submit-prompt", &in.mSubmitPrompt },
        { "connect-failed", &in.mConnectFailedText }, { "has-app", nullptr, &in.mHasApp },
        { "product-name", &in.mProductName }, { "product-version", &in.mProductVersion },
        { "fields", nullptr, nullptr, &in.mFields }, { "demo-file", &in.mDemoFile },
        { "upload-demo", nullptr, &in.mUploadDemo } };
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    // Truncating matters when the file exists: a shorter text would otherwise keep the old one's
    // tail. A newly created file is open to its owner alone.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done; a call broken off by a
    // signal is repeated.
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += static_cast<size_t>(put);
    }
    // close stands first so that the descriptor is released after a short write too.
    return close(fd) == 0 && done == bytes.size();
}

bool ReadWhole(const std::string& path, std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// The field map as records "<length>:<name><length>:<value>".
std::string EncodeFields(const std::map<std::string, std::string>& fields)
{
    std::string text;
    // Lengths count bytes, so names and values may themselves hold colons or digits: "map" with
    // the value "a:b" becomes "3:map3:a:b".
    for (const auto& [name, value] : fields)
        text += std::to_string(name.size()) + ":" + name + std::to_string(value.size()) + ":" + value;
    return text;
}

// Reads one "<length>:<bytes>" at pos and leaves pos just behind it, ready for the next. On false
// pos may already have moved.
bool DecodePart(const std::string& text, size_t& pos, std::string& part)
{
    size_t length = 0;
    size_t digits = 0;
    // Ten digits give at most 9999999999, which a 64-bit size_t holds. An eleventh digit then
    // stands where the colon must be, and the part fails.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 10) {
        length = length * 10 + static_cast<size_t>(text[pos++] - '0');
        ++digits;
    }
    if (digits == 0 || pos >= text.size() || text[pos] != ':')
        return false;
    ++pos;
    // Compared with what is left, since pos + length could wrap; pos is at most text.size() here.
    if (length > text.size() - pos)
        return false;
    part = text.substr(pos, length);
    pos += length;
    return true;
}

// Empty text gives an empty map and true. On false, the pairs decoded before the bad one stay in
// fields.
bool DecodeFields(const std::string& text, std::map<std::string, std::string>& fields)
{
    fields.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        std::string name;
        std::string value;
        if (!DecodePart(text, pos, name) || !DecodePart(text, pos, value))
            return false;
        fields[name] = value;
    }
    return true;
}

bool DecodeFlag(const std::string& text, bool& flag)
{
    if (text != "0" && text != "1")
        return false;
    flag = text == "1";
    return true;
}

} // namespace

bool WriteCrashWindowInputs(const std::string& folder, const CrashWindowInputs& inputs)
{
    // Entries needs a modifiable object, so the const inputs are copied.
    CrashWindowInputs copy = inputs;
    bool ok = true;
    for (const Entry& entry : Entries(copy)) {
        std::string bytes;
        if (entry.mText != nullptr)
            bytes = *entry.mText;
        else if (entry.mFlag != nullptr)
            bytes.assign(1, *entry.mFlag ? '1' : '0');
        else
            bytes = EncodeFields(*entry.mFields);
        // WriteWhole comes before ok, so the remaining files are still written after one fails.
        ok = WriteWhole(folder + "/" + entry.mName, bytes) && ok;
    }
    return ok;
}

// Stops at the first bad file, with the members read before it already overwritten; after false,
// inputs must not be used as a whole.
bool ReadCrashWindowInputs(const std::string& folder, CrashWindowInputs& inputs)
{
    for (const Entry& entry : Entries(inputs)) {
        std::string bytes;
        if (!ReadWhole(folder + "/" + entry.mName, bytes))
            return false;
        if (entry.mText != nullptr)
            *entry.mText = bytes;
        else if (entry.mFlag != nullptr ? !DecodeFlag(bytes, *entry.mFlag) : !DecodeFields(bytes, *entry.mFields))
            return false;
    }
    return true;
}

void RemoveCrashWindowInputs(const std::string& folder)
{
    // Serves only to get the file names from the table.
    CrashWindowInputs unused;
    for (const Entry& entry : Entries(unused))
        unlink((folder + "/" + entry.mName).c_str());
    unlink((folder + "/" + kCrashWindowShownFile).c_str());
    // rmdir takes only an empty folder, hence the unlinks first; a file of another name keeps the
    // folder in place.
    rmdir(folder.c_str());
}

} // namespace Kolvi
