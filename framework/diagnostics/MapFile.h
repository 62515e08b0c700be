#pragma once

#include "framework/diagnostics/CrashText.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace Kolvi {

// Every character a hexadecimal digit (either case), most significant first;
// an empty text gives true and 0. Any other character gives false.
bool HexStringToInt(int32_t& value, const std::string& text);

// The two tables of a map file, keyed by (section, offset).
struct MapTables {
    using Key = std::pair<uint32_t, uint32_t>;
    std::map<Key, std::string> mSymbols;
    std::map<Key, std::pair<std::string, int32_t>> mLines;
};

// Reads map text line by line: symbol lines, "Line numbers" block heads and
// their 80-character lines of four line records. Lines that do not parse are
// skipped; a later line with an equal key replaces the earlier one.
void ReadMapTables(std::istream& in, MapTables& tables);

// Replaces every section:offset text of the report by the symbol it falls
// into ("name+0xN") and, where the line table knows it, a second line
// "    file line N +0xM". Each address is rewritten once: the scan goes on
// after the inserted text, never inside it. Of a report with more addresses
// than MapAddressLookup takes, the later ones stay as they are.
void ResolveLogicalAddresses(std::string& report, const MapTables& tables);

// The same with the first regular "*.map" file the platform's files axis
// finds in the current folder; the report is left as it is when there is
// none, it does not open, or no platform is installed.
void ResolveMapFileSymbols(std::string& report);

// What the two calls above do, in parts a crash handler can take: finding
// the map's entries for a report's addresses, and rewriting the report with
// them. Looking up in the map file and rewriting with the names as the map
// spells them asks nothing of the heap, whose lock the faulting thread may
// hold: the file is read once, line by line, keeping only the best entries
// for the report's addresses and where in the file they stand, and their
// texts are read back from it as the report is rewritten. At most
// kMaxAddresses addresses (kMaxDistinct different ones) are looked up; the
// others stay as they are. About 250 KB: a static object, or one on the
// heap.
class MapAddressLookup {
public:
    static constexpr size_t kMaxAddresses = 4096;
    static constexpr size_t kMaxDistinct = 1024;

    // A key of the tables, and where an entry's text is: in the tables, or
    // in a line of the map file.
    struct Key {
        uint32_t mSection = 0;
        uint32_t mOffset = 0;
    };
    struct EntryRef {
        const std::string* mText = nullptr;
        uint64_t mLineStart = 0;
        int32_t mNumber = 0; // a line record's line number
    };
    // The entry an address falls into, by the map's rule, from the entries
    // offered to it one by one in the map's order.
    class EntryMatch {
    public:
        void Offer(const Key& address, const Key& key, const EntryRef& ref);
        bool Result(const Key& address, Key& key, EntryRef& ref) const;

    private:
        bool mHasAbove = false; // the least key not below the address
        bool mHasBelow = false; // the greatest key below it
        Key mAbove;
        Key mBelow;
        EntryRef mAboveRef;
        EntryRef mBelowRef;
    };

    MapAddressLookup() = default;
    ~MapAddressLookup();
    MapAddressLookup(const MapAddressLookup&) = delete;
    MapAddressLookup& operator=(const MapAddressLookup&) = delete;

    // The report's addresses looked up in the current folder's map file, as
    // ResolveMapFileSymbols finds it; false, with nothing found, when it
    // finds none. The file stays open for Rewrite until Close.
    bool FindInMapFile(const char* report, size_t length);
    // The same in the map file at path; false, with nothing found, when it
    // does not open.
    bool FindInFile(const char* path, const char* report, size_t length);
    // The same in tables, which must outlive the rewriting.
    void FindInTables(const char* report, size_t length, const MapTables& tables);
    // The report that was looked up, rewritten into out: with the names as
    // the map spells them (no heap) or demangled.
    void Rewrite(const char* report, size_t length, bool demangle, CrashText& out) const;
    void Rewrite(const std::string& report, std::string& out) const;
    void Close();

private:
    struct Address {
        Key mKey;
        EntryMatch mSymbol;
        EntryMatch mLine;
    };
    struct Position {
        size_t mColon; // of the section:offset text in the report
        uint32_t mAddress; // index into mAddresses
    };

    void Collect(const char* report, size_t length);
    void ReadMapFile();
    template <typename Out> void RewriteInto(const char* report, size_t length, bool demangle, Out& out) const;
    bool SymbolName(const EntryRef& ref, char* name, size_t nameSize) const;
    bool SourceName(const EntryRef& ref, char* line, std::string_view& source) const;

    Address mAddresses[kMaxDistinct];
    size_t mAddressCount = 0;
    Position mPositions[kMaxAddresses];
    size_t mPositionCount = 0;
    int mFd = -1;
    // What the map file is read through.
    char mChunk[32 * 1024];
};

} // namespace Kolvi
