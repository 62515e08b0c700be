#pragma once

#include "framework/resources/XMLSection.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kolvi {

enum XMLItemKind : int {
    XML_ITEM_NONE = 0,
    XML_ITEM_START = 1,
    XML_ITEM_END = 2,
    XML_ITEM_TEXT = 3,
    XML_ITEM_INSTRUCTION = 4,
};

// One item handed back by XMLParser::ReadNext.
struct XMLItem {
    int mKind = XML_ITEM_NONE;
    // The open elements when the item began: for a start tag the parent's
    // path, for an end tag still ending with the element being closed.
    XMLSection mSection;
    // Element name, text, or the instruction's target; entity-decoded.
    std::string mValue;
    // For an instruction: everything after the target, without the "?>".
    std::string mInstruction;
    std::map<std::string, std::string> mAttributes;

    void Clear(const XMLSection& section);
};

// A small pull parser for the manifest's XML-like text. It is not a
// conforming XML parser: no declarations, CDATA or character references,
// only a few named entities, and its own rules for quotes and blanks.
class XMLParser {
public:
    // Elements may nest this deep; a deeper one is refused ("Elements Nested
    // Too Deep"), so that a hostile file cannot hold the memory of millions
    // of open elements.
    static constexpr size_t MAX_DEPTH = 10000;

    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    bool Open(const std::string& fileName);
    // Reads the next item. False at the end of the input (no error) or on an
    // error (HasFailed, ErrorText); after an error the caller should stop.
    bool ReadNext(XMLItem& item);

    void RecordError(const std::string& text);

    bool HasFailed() const { return mHasFailed; }
    std::string ErrorText() const { return mErrorText; }
    std::string FileName() const { return mFileName; }
    int CurrentLine() const { return mLineNum; }

protected:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::string mFileName;
    std::string mErrorText;
    int mLineNum = 0;
    std::unique_ptr<std::FILE, FileCloser> mFile;
    bool mHasFailed = false;
    // Characters handed back to the reader, taken from the back first.
    std::vector<char> mPushBack;
    // The open elements, names as read (not decoded).
    XMLSection mSection;

    void Reset();
    // Next character, or -1 at the end of the input.
    int ReadChar();
};

// Replaces the named entities lt, amp, gt, quot, apos, nbsp and cr; any other
// "&name;" becomes a lone "&", and an "&" with no ";" after it stays.
std::string DecodeXMLEntities(const std::string& text);

} // namespace Kolvi
