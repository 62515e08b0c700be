#include "framework/diagnostics/MapFile.h"

#include "framework/diagnostics/CrashSymbols.h"
#include "framework/util/StringUtil.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace Kolvi {

namespace {

using Key = MapAddressLookup::Key;
using EntryRef = MapAddressLookup::EntryRef;

// A map line is cut to this many characters, its line end left out.
constexpr size_t kMaxLineLength = 4095;
constexpr size_t kLineRecordLength = 20;
constexpr size_t kLineRecordLineLength = 80;
// A name as the report shows it, demangled or not, with its ending zero.
constexpr size_t kNameSize = 4096;

bool operator<(const Key& a, const Key& b)
{
    return a.mSection != b.mSection ? a.mSection < b.mSection : a.mOffset < b.mOffset;
}

Key KeyOf(const MapTables::Key& key)
{
    return { key.first, key.second };
}

bool HexValue(std::string_view text, uint32_t& value)
{
    const IntegerScan scan = ScanInteger(text, IntegerSyntax::Hex);
    if (scan.mEnd != text.size())
        return false;
    value = scan.mValue;
    return true;
}

bool HexField(std::string_view line, size_t from, size_t count, uint32_t& value)
{
    return from <= line.size() && HexValue(line.substr(from, count), value);
}

// Leading blanks, an optional sign, then decimal digits; anything else after
// the number ends it.
int32_t DecimalValue(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < 0x7FFFFFFF)
            value = value * 10 + (text[i] - '0');
    }
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    return static_cast<int32_t>(negative ? -value : value);
}

// What a line keeps of its full length (without the line feed): a carriage
// return at its end left out, then cut.
size_t KeptLength(size_t full, bool endsInReturn)
{
    return std::min(endsInReturn ? full - 1 : full, kMaxLineLength);
}

enum LineKind {
    LINE_OTHER,
    LINE_SYMBOL, // a symbol line: its key and name
    LINE_SOURCE, // a "Line numbers" block head: its source file
    LINE_RECORDS, // four line records of the current block
};

struct MapLine {
    LineKind mKind = LINE_OTHER;
    Key mKey;
    std::string_view mText;
};

bool ReadSymbolLine(std::string_view line, MapLine& out)
{
    if (line.size() <= 22 || line[5] != ':')
        return false;
    if (!HexField(line, 1, 4, out.mKey.mSection) || !HexField(line, 6, 8, out.mKey.mOffset))
        return false;
    if (line[20] != ' ')
        return false;
    const size_t end = line.find(' ', 21);
    if (end == std::string_view::npos)
        return false;
    out.mText = line.substr(21, end - 21);
    out.mKind = LINE_SYMBOL;
    return true;
}

// Line records count only inside a block with a source file (inBlock).
MapLine ParseMapLine(std::string_view line, bool inBlock)
{
    MapLine parsed;
    if (ReadSymbolLine(line, parsed))
        return parsed;
    if (line.substr(0, 12) == "Line numbers") {
        const size_t open = line.find('(');
        const size_t from = open == std::string_view::npos ? 0 : open + 1;
        const size_t close = line.rfind(')');
        const size_t to = close == std::string_view::npos || close < from ? line.size() : close;
        parsed.mKind = LINE_SOURCE;
        parsed.mText = line.substr(from, to - from);
    } else if (inBlock && line.size() == kLineRecordLineLength) {
        parsed.mKind = LINE_RECORDS;
    }
    return parsed;
}

// The k-th of the four line records of a records line.
bool LineRecordAt(std::string_view line, size_t k, Key& key, int32_t& number)
{
    const size_t at = kLineRecordLength * k;
    if (!HexField(line, at + 7, 4, key.mSection) || !HexField(line, at + 12, 8, key.mOffset))
        return false;
    number = DecimalValue(line.substr(at, 6));
    return true;
}

// The lines of an open map file as ReadMapTables reads them, each with the
// offset in the file where it starts. Allocates nothing.
class MapFileLines {
public:
    MapFileLines(int fd, char* chunk, size_t chunkSize)
        : mFd(fd)
        , mChunk(chunk)
        , mChunkSize(chunkSize)
    {
    }

    bool Next(std::string_view& line, uint64_t& start)
    {
        start = mChunkStart + mAt;
        size_t kept = 0;
        size_t full = 0;
        char last = 0;
        for (;;) {
            if (mAt == mFilled && !Refill()) {
                if (full == 0)
                    return false;
                break;
            }
            const char* from = mChunk + mAt;
            const size_t available = mFilled - mAt;
            const auto* feed = static_cast<const char*>(std::memchr(from, '\n', available));
            const size_t take = feed != nullptr ? static_cast<size_t>(feed - from) : available;
            const size_t copy = std::min(take, kMaxLineLength - kept);
            std::memcpy(mLine + kept, from, copy);
            kept += copy;
            full += take;
            if (take > 0)
                last = from[take - 1];
            mAt += take;
            if (feed != nullptr) {
                ++mAt;
                break;
            }
        }
        line = std::string_view(mLine, std::min(kept, KeptLength(full, last == '\r')));
        return true;
    }

private:
    bool Refill()
    {
        mChunkStart += mFilled;
        mAt = 0;
        mFilled = 0;
        ssize_t got = 0;
        do {
            got = read(mFd, mChunk, mChunkSize);
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            return false;
        mFilled = static_cast<size_t>(got);
        return true;
    }

    int mFd;
    char* mChunk;
    size_t mChunkSize;
    size_t mFilled = 0;
    size_t mAt = 0;
    uint64_t mChunkStart = 0;
    char mLine[kMaxLineLength];
};

// The line of the map file that starts at start, as MapFileLines gives it,
// read into buffer (kMaxLineLength + 1 bytes).
bool ReadLineAt(int fd, uint64_t start, char* buffer, std::string_view& line)
{
    ssize_t got = 0;
    do {
        got = pread(fd, buffer, kMaxLineLength + 1, static_cast<off_t>(start));
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return false;
    const auto* feed = static_cast<const char*>(std::memchr(buffer, '\n', static_cast<size_t>(got)));
    const size_t full = feed != nullptr ? static_cast<size_t>(feed - buffer) : static_cast<size_t>(got);
    line = std::string_view(buffer, KeptLength(full, full > 0 && buffer[full - 1] == '\r'));
    return true;
}

// Text up to its first zero, cut to fit size with an ending zero.
void CopyText(std::string_view text, char* out, size_t size)
{
    size_t i = 0;
    for (; i < text.size() && text[i] != 0 && i + 1 < size; ++i)
        out[i] = text[i];
    out[i] = 0;
}

// The entries of a table next to the address: only those can be the
// least not below it and the greatest below it.
template <typename Table, typename RefOf>
void OfferNeighbours(const Table& table, const Key& address, MapAddressLookup::EntryMatch& match, RefOf refOf)
{
    const auto above = table.lower_bound({ address.mSection, address.mOffset });
    if (above != table.end())
        match.Offer(address, KeyOf(above->first), refOf(above->second));
    if (above != table.begin()) {
        const auto below = std::prev(above);
        match.Offer(address, KeyOf(below->first), refOf(below->second));
    }
}

struct StringOut {
    std::string& mText;
    void Append(const char* text, size_t length) { mText.append(text, length); }
};

} // namespace

bool HexStringToInt(int32_t& value, const std::string& text)
{
    uint32_t scanned = 0;
    if (!HexValue(text, scanned))
        return false;
    value = static_cast<int32_t>(scanned);
    return true;
}

void ReadMapTables(std::istream& in, MapTables& tables)
{
    std::string source;
    std::string line;
    while (std::getline(in, line)) {
        line.resize(KeptLength(line.size(), !line.empty() && line.back() == '\r'));
        const MapLine parsed = ParseMapLine(line, !source.empty());
        if (parsed.mKind == LINE_SYMBOL) {
            tables.mSymbols[{ parsed.mKey.mSection, parsed.mKey.mOffset }] = std::string(parsed.mText);
        } else if (parsed.mKind == LINE_SOURCE) {
            source = std::string(parsed.mText);
        } else if (parsed.mKind == LINE_RECORDS) {
            for (size_t k = 0; k < 4; ++k) {
                Key key;
                int32_t number = 0;
                if (LineRecordAt(line, k, key, number))
                    tables.mLines[{ key.mSection, key.mOffset }] = { source, number };
            }
        }
    }
}

void ResolveLogicalAddresses(std::string& report, const MapTables& tables)
{
    const auto lookup = std::make_unique<MapAddressLookup>();
    lookup->FindInTables(report.data(), report.size(), tables);
    std::string resolved;
    lookup->Rewrite(report, resolved);
    report = std::move(resolved);
}

void ResolveMapFileSymbols(std::string& report)
{
    const auto lookup = std::make_unique<MapAddressLookup>();
    if (!lookup->FindInMapFile(report.data(), report.size()))
        return;
    std::string resolved;
    lookup->Rewrite(report, resolved);
    report = std::move(resolved);
}

void MapAddressLookup::EntryMatch::Offer(const Key& address, const Key& key, const EntryRef& ref)
{
    // A later entry with an equal key replaces the earlier one.
    if (!(key < address)) {
        if (!mHasAbove || !(mAbove < key)) {
            mHasAbove = true;
            mAbove = key;
            mAboveRef = ref;
        }
    } else if (!mHasBelow || !(key < mBelow)) {
        mHasBelow = true;
        mBelow = key;
        mBelowRef = ref;
    }
}

bool MapAddressLookup::EntryMatch::Result(const Key& address, Key& key, EntryRef& ref) const
{
    // The first entry not below the address, or the one before it when that
    // is not an exact hit; only an entry of the same section counts. An
    // address below the section's first entry falls into nothing.
    if (!mHasAbove)
        return false;
    const bool above = mAbove.mOffset == address.mOffset || !mHasBelow;
    key = above ? mAbove : mBelow;
    ref = above ? mAboveRef : mBelowRef;
    return key.mSection == address.mSection && key.mOffset <= address.mOffset;
}

MapAddressLookup::~MapAddressLookup()
{
    Close();
}

void MapAddressLookup::Close()
{
    if (mFd >= 0)
        close(mFd);
    mFd = -1;
}

void MapAddressLookup::Collect(const char* report, size_t length)
{
    mAddressCount = 0;
    mPositionCount = 0;
    const std::string_view text(report, length);
    for (size_t j = 4; j < length && mPositionCount < kMaxAddresses; ++j) {
        Key key;
        if (text[j] != ':' || !HexField(text, j - 4, 4, key.mSection) || !HexField(text, j + 1, 8, key.mOffset))
            continue;
        size_t index = 0;
        while (index < mAddressCount
            && (mAddresses[index].mKey.mSection != key.mSection || mAddresses[index].mKey.mOffset != key.mOffset))
            ++index;
        if (index == mAddressCount) {
            if (mAddressCount == kMaxDistinct)
                continue;
            mAddresses[mAddressCount++] = { key, EntryMatch(), EntryMatch() };
        }
        mPositions[mPositionCount++] = { j, static_cast<uint32_t>(index) };
    }
}

bool MapAddressLookup::FindInMapFile(const char* report, size_t length)
{
    Close();
    mAddressCount = 0;
    mPositionCount = 0;
    // A crash before the program installed its platform (a fault in a static
    // constructor) has no files axis to look with: its report keeps the
    // logical addresses, as it stays in its file without crash windows.
    Platform* platform = GetInstalledPlatform();
    char name[256];
    if (platform == nullptr || !platform->GetFiles().FindFileEndingIn(".", ".map", name, sizeof(name)))
        return false;
    return FindInFile(name, report, length);
}

bool MapAddressLookup::FindInFile(const char* path, const char* report, size_t length)
{
    Close();
    mAddressCount = 0;
    mPositionCount = 0;
    mFd = open(path, O_RDONLY | O_CLOEXEC);
    if (mFd < 0)
        return false;
    Collect(report, length);
    if (mAddressCount > 0)
        ReadMapFile();
    return true;
}

void MapAddressLookup::ReadMapFile()
{
    MapFileLines lines(mFd, mChunk, sizeof(mChunk));
    std::string_view line;
    uint64_t start = 0;
    bool inBlock = false;
    uint64_t blockStart = 0;
    while (lines.Next(line, start)) {
        const MapLine parsed = ParseMapLine(line, inBlock);
        if (parsed.mKind == LINE_SYMBOL) {
            for (size_t i = 0; i < mAddressCount; ++i)
                mAddresses[i].mSymbol.Offer(mAddresses[i].mKey, parsed.mKey, { nullptr, start, 0 });
        } else if (parsed.mKind == LINE_SOURCE) {
            inBlock = !parsed.mText.empty();
            blockStart = start;
        } else if (parsed.mKind == LINE_RECORDS) {
            for (size_t k = 0; k < 4; ++k) {
                Key key;
                int32_t number = 0;
                if (!LineRecordAt(line, k, key, number))
                    continue;
                for (size_t i = 0; i < mAddressCount; ++i)
                    mAddresses[i].mLine.Offer(mAddresses[i].mKey, key, { nullptr, blockStart, number });
            }
        }
    }
}

void MapAddressLookup::FindInTables(const char* report, size_t length, const MapTables& tables)
{
    Close();
    Collect(report, length);
    for (size_t i = 0; i < mAddressCount; ++i) {
        Address& address = mAddresses[i];
        OfferNeighbours(tables.mSymbols, address.mKey, address.mSymbol,
            [](const std::string& name) { return EntryRef { &name, 0, 0 }; });
        OfferNeighbours(tables.mLines, address.mKey, address.mLine,
            [](const std::pair<std::string, int32_t>& line) { return EntryRef { &line.first, 0, line.second }; });
    }
}

bool MapAddressLookup::SymbolName(const EntryRef& ref, char* name, size_t nameSize) const
{
    if (ref.mText != nullptr) {
        CopyText(*ref.mText, name, nameSize);
        return true;
    }
    char line[kMaxLineLength + 1];
    std::string_view text;
    MapLine parsed;
    if (!ReadLineAt(mFd, ref.mLineStart, line, text) || !ReadSymbolLine(text, parsed))
        return false;
    CopyText(parsed.mText, name, nameSize);
    return true;
}

bool MapAddressLookup::SourceName(const EntryRef& ref, char* line, std::string_view& source) const
{
    if (ref.mText != nullptr) {
        source = *ref.mText;
        return true;
    }
    std::string_view text;
    if (!ReadLineAt(mFd, ref.mLineStart, line, text))
        return false;
    const MapLine parsed = ParseMapLine(text, false);
    source = parsed.mText;
    return parsed.mKind == LINE_SOURCE;
}

template <typename Out>
void MapAddressLookup::RewriteInto(const char* report, size_t length, bool demangle, Out& out) const
{
    size_t copied = 0;
    // Text inserted for one address is never scanned again: a name that
    // holds an address itself would otherwise be rewritten without end.
    size_t next = 0;
    for (size_t p = 0; p < mPositionCount; ++p) {
        const size_t j = mPositions[p].mColon;
        const Address& address = mAddresses[mPositions[p].mAddress];
        Key key;
        EntryRef ref;
        char mangled[kNameSize];
        if (j < next || !address.mSymbol.Result(address.mKey, key, ref) || !SymbolName(ref, mangled, sizeof(mangled)))
            continue;
        char name[kNameSize];
        if (demangle)
            DemangleInto(mangled, name, sizeof(name));
        else
            CopyText(mangled, name, sizeof(name));
        out.Append(report + copied, j - 4 - copied);
        out.Append(name, std::strlen(name));
        CrashTextBuffer<64> number;
        const uint32_t displacement = address.mKey.mOffset - key.mOffset;
        if (displacement != 0) {
            number.AppendFormat("+0x%X", displacement);
            out.Append(number.Data(), number.Size());
        }
        Key lineKey;
        EntryRef lineRef;
        char line[kMaxLineLength + 1];
        std::string_view source;
        if (address.mLine.Result(address.mKey, lineKey, lineRef) && SourceName(lineRef, line, source)) {
            out.Append("\r\n    ", 6);
            out.Append(source.data(), source.size());
            number.Clear();
            number.AppendFormat(" line %d +0x%X", lineRef.mNumber, address.mKey.mOffset - lineKey.mOffset);
            out.Append(number.Data(), number.Size());
        }
        copied = std::min(length, j + 9);
        // The next address starts after it at the earliest.
        next = j + 13;
    }
    out.Append(report + copied, length - copied);
}

void MapAddressLookup::Rewrite(const char* report, size_t length, bool demangle, CrashText& out) const
{
    RewriteInto(report, length, demangle, out);
}

void MapAddressLookup::Rewrite(const std::string& report, std::string& out) const
{
    out.clear();
    StringOut sink { out };
    RewriteInto(report.data(), report.size(), true, sink);
}

} // namespace Kolvi
