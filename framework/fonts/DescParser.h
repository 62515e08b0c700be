#pragma once

#include "framework/fonts/DataElement.h"

#include <map>
#include <string>
#include <vector>

namespace Kolvi {

// Reader of the font descriptor language: commands separated by ";", each a
// list of tokens and parenthesised lists, with named values (defines).
// Subclasses give the commands their meaning in HandleCommand.
class DescParser {
public:
    // Lists may nest this deep; deeper ones are refused so that hostile
    // files cannot exhaust the stack.
    static constexpr int MAX_LIST_DEPTH = 64;
    // A resolved value may hold this many tokens and lists in all, so that
    // defines built from defines cannot grow without bound.
    static constexpr size_t MAX_RESOLVED_ELEMENTS = 1 << 18;

    std::string mErrorText;
    int mCurrentLine = 0; // 1-based line where the command being read began; 0 outside reading
    std::string mCurrentCommand;
    std::map<std::string, DataElement*> mDefines; // upper-cased name -> owned value

    DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    // Records the text; always false.
    virtual bool Error(const std::string& text);
    virtual DataElement* FindDefine(const std::string& name);
    virtual bool HandleCommand(ListDataElement& command);
    virtual ~DescParser();

    // False when the file cannot be opened or a command failed.
    bool LoadDescriptor(const std::string& path);
    // One command; an empty one succeeds.
    bool ParseDescriptorLine(const std::string& text);
    bool ParseToList(const std::string& text, ListDataElement& out, bool inList, int* position);

    static bool IsImmediate(const std::string& token);
    static std::string Unquote(const std::string& token);
    static std::string DataElementToString(const DataElement* element);

    bool DataToString(const DataElement* element, std::string& out);
    bool ResolveList(const ListDataElement* list, ListDataElement& out);
    bool DataToList(const DataElement* element, ListDataElement& out);
    bool DataToStringVector(const DataElement* element, std::vector<std::string>& out);
    bool DataToIntVector(const DataElement* element, std::vector<int>& out);
    bool DataToDoubleVector(const DataElement* element, std::vector<double>& out);

    // Replaces the define of that name (upper-cased) by value, taking it over.
    void SetDefine(const std::string& name, DataElement* value);

private:
    bool ResolveBounded(const ListDataElement* list, ListDataElement& out, int depth, size_t& budget);
    bool ParseList(const std::string& text, ListDataElement& out, bool inList, int* position, int depth);
};

} // namespace Kolvi
